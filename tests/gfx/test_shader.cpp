// The cases of shaders that both back ends have, on each of them: GLSL
// programs through real OpenGL, HLSL shader files on the Direct3D stand-in.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "back_ends.h"
#include "qel/core/quarn.h"
#include "qel/gfx/image.h"
#include "qel/gfx/shader.h"
#include "shader_support.h"

using namespace qel;
using gfx::Shader;
using test::shader_file;

namespace {

// Runs each test once per back end; SetUp sets the screen size and Shader's statics, then either
// starts the GL call counters or serves the two Direct3D files that make() loads by name.
class Shaders : public test::Back_End_Test {
protected:
	void SetUp() override
	{
		Back_End_Test::SetUp();
		// A fatal failure in the base SetUp ends this one too, so nothing below runs on a fixture
		// whose setup did not finish.
		if (HasFatalFailure()) {
			return;
		}
		quarn::real_screen_size = {64, 32};
		Shader::static_start();
		if (opengl()) {
			test::count_gl_calls();
			return;
		}
		// The Direct3D pair's variables and their registers.
		files.reset(new test::Shader_Files({
			{"v", shader_file({{"amount", 'c', 10, 1}, {"steps", 'i', 3, 1}, {"flag", 'b', 5, 1}, {"both", 'c', 20, 1},
				{"m3", 'c', 30, 3}, {"m6", 'c', 40, 6}, {"bones", 'c', 50, 6}, {"vec", 'i', 60, 2}, {"odd", 'x', 70, 1}},
				test::vs_code)},
			{"f", shader_file({{"tint", 'c', 2, 1}, {"both", 'c', 9, 1}, {"steps", 'c', 4, 1}, {"tex", 's', 3, 1}},
				test::ps_code)},
		}));
	}

	// Every test must delete each shader it made, or loaded_shaders is not empty here; the served
	// files are dropped before the base fixture tears down.
	void TearDown() override
	{
		EXPECT_TRUE(Shader::loaded_shaders.empty());
		files.reset();
		Back_End_Test::TearDown();
	}

	// Builds one shader from a vertex and a fragment stage of whichever back end runs; the caller
	// owns it and must delete it before TearDown.
	Shader *make()
	{
		if (opengl()) {
			return new Shader(Shader::load_opengl_vertex_shader(test::vertex_text, Shader::PRECISION_HIGH),
				Shader::load_opengl_fragment_shader(test::fragment_text, Shader::PRECISION_LOW), true, true);
		}
		return new Shader(Shader::load_d3d_vertex_shader("v"), Shader::load_d3d_fragment_shader("f"), true, true);
	}

	std::unique_ptr<test::Shader_Files> files;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BackEnds, Shaders, ::testing::Values(test::Back_End::opengl, test::Back_End::direct3d),
	test::back_end_name);

TEST_P(Shaders, UseSwitchesOnlyOnAChangeAndReleaseGivesTheShaderUp)
{
	Shader *a = make();
	Shader *b = make();
	a->use();
	// The second use() of the shader already current must not rebind, so program_uses stays at 1
	// below.
	a->use();
	EXPECT_EQ(Shader::last_shader, a);
	IDirect3DVertexShader9 *first = nullptr;
	if (opengl()) {
		EXPECT_EQ(test::gl_calls.program_uses, 1);
		EXPECT_EQ(static_cast<GLuint>(test::gl_integer(GL_CURRENT_PROGRAM)), a->get_opengl_shader());
	}
	else {
		first = device->vertex_shader();
	}
	b->use();
	EXPECT_EQ(Shader::last_shader, b);
	if (opengl()) {
		EXPECT_EQ(test::gl_calls.program_uses, 2);

		// Releasing the shader in use unbinds it first.
		b->release(true);
		EXPECT_EQ(Shader::last_shader, nullptr);
		b->reload(true);
	}
	else {
		EXPECT_NE(device->vertex_shader(), first);

		// A plain reset keeps the device objects; a full release gives them up.
		Shader::release_all(false);
		// Each shader created its own device vertex shader from "v", so two exist for two shaders.
		EXPECT_EQ(Shader::d3d_vertex_shader_count, 2);
		Shader::release_all(true);
		EXPECT_EQ(Shader::d3d_vertex_shader_count, 0);
		EXPECT_EQ(Shader::d3d_fragment_shader_count, 0);
		EXPECT_EQ(Shader::last_shader, nullptr);
		// reload_all follows the same flag: the false form leaves what the full release freed, and
		// the true form creates both again.
		Shader::reload_all(false);
		EXPECT_EQ(Shader::d3d_vertex_shader_count, 0);
		Shader::reload_all(true);
		EXPECT_EQ(Shader::d3d_vertex_shader_count, 2);
		a->use();
	}
	delete a;
	delete b;
	EXPECT_EQ(Shader::d3d_vertex_shader_count, 0);
}

TEST_P(Shaders, EverySetterReachesItsVariable)
{
	Shader *s = make();
	s->use();
	// Each byte is divided by 255: 255, 0, 51, 102 become 1.0, 0.0, 0.2, 0.4, as both back ends
	// read back below.
	EXPECT_TRUE(s->set_colour("tint", SDL_Color{255, 0, 51, 102}));
	const float values[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
	// Counts out of range; a name no stage has is refused by OpenGL only.
	const char *vector = opengl() ? "pair" : "vec";
	// The second argument is components per element and the last is the element count: 3 and 3 are
	// taken below, while 5 and 0 are refused.
	EXPECT_FALSE(s->set_float_vector(vector, 5, values, 1));
	EXPECT_FALSE(s->set_float_vector(vector, 0, values, 1));
	EXPECT_EQ(s->set_float_vector("missing", 2, values, 1), !opengl());
	glm::mat4 m(1.0f);
	m[3][0] = 5.0f; // column 3, row 0: a translation
	glm::mat4 bones[2] = {glm::mat4(2.0f), glm::mat4(3.0f)};

	if (opengl()) {
		GLuint program = s->get_opengl_shader();
		EXPECT_EQ(test::uniform_floats(program, "tint", 4), (std::vector<float>{1.0f, 0.0f, 0.2f, 0.4f}));
		EXPECT_FALSE(s->set_colour("missing", SDL_Color{1, 2, 3, 4}));
		s->set_int("steps", 7);
		EXPECT_EQ(test::uniform_int(program, "steps"), 7);
		s->set_bool("use_tex", true);
		EXPECT_EQ(test::uniform_int(program, "use_tex"), 1);

		EXPECT_TRUE(s->set_float_vector("pair", 2, values, 2));
		EXPECT_EQ(test::uniform_floats(program, "pair[1]", 2), (std::vector<float>{3, 4}));

		s->set_matrix("modelview", m);
		// The 16 floats read back column by column, so index 12 is column 3, row 0, the
		// translation set above.
		EXPECT_EQ(test::uniform_floats(program, "modelview", 16)[12], 5.0f);
		s->set_matrix_array("bones", 2, bones);
		EXPECT_EQ(test::uniform_floats(program, "bones[1]", 16)[5], 3.0f);
		EXPECT_EQ(test::uniform_floats(program, "bones[0]", 16)[0], 2.0f);
		delete s;
		return;
	}

	ASSERT_NE(device->vertex_shader(), nullptr);
	ASSERT_NE(device->pixel_shader(), nullptr);
	const d3d9::Registers &vf = device->vertex_constants();
	const d3d9::Registers &pf = device->pixel_constants();
	// Four floats per register: register r, component k is f[r * 4 + k], so vreg(10, 1) reads
	// f[41].
	auto vreg = [&](int r, int k) { return vf.f[r * 4 + k]; };
	auto preg = [&](int r, int k) { return pf.f[r * 4 + k]; };
	EXPECT_EQ(preg(2, 0), 1.0f);
	EXPECT_EQ(preg(2, 3), 0.4f);
	// Registers nobody writes keep -99.
	std::vector<float> unwritten(80 * 4, -99.0f);
	ASSERT_EQ(device->SetVertexShaderConstantF(0, unwritten.data(), 80), D3D_OK);
	ASSERT_EQ(device->SetPixelShaderConstantF(0, unwritten.data(), 16), D3D_OK);

	s->set_float("amount", 2.5f);
	EXPECT_EQ(vreg(10, 0), 2.5f);
	EXPECT_EQ(vreg(10, 1), 0.0f);
	s->set_float("steps", 3.75f); // an int register in the vertex stage, a float one in the fragment stage
	ASSERT_GE(device->vertex_constants().i.size(), 16u);
	// Integer registers also hold four values each, so register 3 starts at i[12]; 3.75 is stored
	// there as 3.
	EXPECT_EQ(device->vertex_constants().i[12], 3);
	EXPECT_EQ(preg(4, 0), 3.75f);
	s->set_bool("flag", true);
	ASSERT_GE(device->vertex_constants().b.size(), 6u);
	EXPECT_EQ(device->vertex_constants().b[5], 1);
	s->set_int("amount", 7);
	// Writing an int or a bool to a float register stores 7.0 and 1.0 in its first component.
	EXPECT_EQ(vreg(10, 0), 7.0f);
	s->set_bool("amount", true);
	EXPECT_EQ(vreg(10, 0), 1.0f);
	s->set_float("odd", 9.0f);
	EXPECT_EQ(vreg(70, 0), -99.0f) << "an unknown register set is ignored";

	EXPECT_TRUE(s->set_colour("both", SDL_Color{255, 255, 255, 255}));
	EXPECT_EQ(vreg(20, 0), 1.0f) << "both stages";
	EXPECT_EQ(preg(9, 0), 1.0f) << "both stages";

	// Short vectors are padded to a register each; never past the count.
	EXPECT_TRUE(s->set_float_vector("vec", 3, values, 3));
	// "vec" has two registers: elements 1,2,3 and 4,5,6 fill registers 60 and 61, and the third
	// element, which would go to 62, is dropped.
	EXPECT_EQ(vreg(60, 0), 1.0f);
	EXPECT_EQ(vreg(60, 2), 3.0f);
	EXPECT_EQ(vreg(61, 0), 4.0f);
	EXPECT_EQ(vreg(62, 0), -99.0f);

	// Matrices go in rows, at most four registers, never past the count.
	s->set_matrix("m3", m);
	// "m3" has three registers, 30 to 32: row 0 ends with the translation 5 in component 3, and
	// row 2 holds the identity's 1 at component 2.
	EXPECT_EQ(vreg(30, 3), 5.0f);
	EXPECT_EQ(vreg(32, 2), 1.0f);
	EXPECT_EQ(vreg(33, 3), -99.0f) << "three registers";
	s->set_matrix("m6", m);
	// "m6" has six registers but a 4 by 4 matrix uses four, 40 to 43, so 44 stays untouched.
	EXPECT_EQ(vreg(43, 3), 1.0f);
	EXPECT_EQ(vreg(44, 0), -99.0f) << "four registers";
	s->set_matrix_array("bones", 2, bones);
	// "bones" has six registers: bone 0 fills 50 to 53 and bone 1 starts at 54, so 55 holds its
	// second row with diagonal 3.0; its last two rows would need 56 and 57.
	EXPECT_EQ(vreg(50, 0), 2.0f);
	EXPECT_EQ(vreg(55, 1), 3.0f);
	EXPECT_EQ(vreg(56, 0), -99.0f) << "clamped to the register count";
	delete s;
}

TEST_P(Shaders, TexturesAreBoundToTheirUnits)
{
	Shader *s = make();
	s->use();
	gfx::Image image(util::Size<int>{4, 4});
	if (!opengl()) {
		IDirect3DTexture9 *texture = image.internal_data->video_texture;
		ASSERT_NE(texture, nullptr);

		// "tex" is in sampler register 3 of the "f" table, so stage 3 is used even though unit 0
		// is passed.
		s->set_texture("tex", &image, 0);
		EXPECT_EQ(device->texture(3), texture) << "the stage of the variable's register";
		// bound_images is sized by the unit argument, not the register: unit 0 makes it one entry
		// long.
		EXPECT_EQ(Shader::bound_images.size(), 1u);
		s->set_texture("other", &image, 1);
		EXPECT_EQ(device->texture(1), nullptr) << "a name the fragment stage lacks";

		// Nothing reaches the device while it is lost.
		gfx::internal::gfx_context.d3d_lost = true;
		s->set_texture("tex", nullptr, 3);
		EXPECT_EQ(device->texture(3), texture);
		gfx::internal::gfx_context.d3d_lost = false;
		s->set_texture("tex", nullptr, 3);
		EXPECT_EQ(device->texture(3), nullptr);
		EXPECT_EQ(Shader::bound_images.size(), 4u);
		delete s;
		return;
	}

	GLuint other = 0;
	gfx::glGenTextures_ptr(1, &other);
	gfx::glActiveTexture_ptr(GL_TEXTURE2);
	gfx::glBindTexture_ptr(GL_TEXTURE_2D, other);

	s->set_texture("tex", &image, 2);
	ASSERT_EQ(Shader::bound_images.size(), 3u);
	EXPECT_EQ(Shader::bound_images[0], std::make_pair(std::string(), static_cast<gfx::Image *>(nullptr)));
	EXPECT_EQ(Shader::bound_images[1], std::make_pair(std::string(), static_cast<gfx::Image *>(nullptr)));
	EXPECT_EQ(Shader::bound_images[2], std::make_pair(std::string("tex"), &image));
	// The binding query reports the active unit, so unit 2 is made active again before reading it.
	gfx::glActiveTexture_ptr(GL_TEXTURE2);
	EXPECT_EQ(static_cast<GLuint>(test::gl_integer(GL_TEXTURE_BINDING_2D)), image.get_opengl_texture());
	EXPECT_EQ(test::uniform_int(s->get_opengl_shader(), "tex"), 2);

	s->set_texture("tex", &image, 0);
	EXPECT_EQ(Shader::opengl_texture0, image.get_opengl_texture());
	EXPECT_EQ(test::uniform_int(s->get_opengl_shader(), "tex"), 0);

	// Another shader in use clears what this one bound.
	Shader *next = make();
	gfx::glActiveTexture_ptr(GL_TEXTURE2);
	// Unit 2 gets the other texture again so that next->use() setting it to 0 can be seen.
	gfx::glBindTexture_ptr(GL_TEXTURE_2D, other);
	next->use();
	EXPECT_TRUE(Shader::bound_images.empty());
	gfx::glActiveTexture_ptr(GL_TEXTURE2);
	EXPECT_EQ(test::gl_integer(GL_TEXTURE_BINDING_2D), 0);
	EXPECT_EQ(Shader::get_bound_images().size(), 0u);

	gfx::glDeleteTextures_ptr(1, &other);
	delete next;
	delete s;
}
