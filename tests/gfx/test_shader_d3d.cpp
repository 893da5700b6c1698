// Direct3D shader pairs on the stand-in device, read from HLSL shader files.
#include <cstdint>

#include "d3d9_fixture.h"
#include "gfx/context.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/core/zok.h"
#include "qel/gfx/gfx.h"
#include "qel/gfx/image.h"
#include "qel/gfx/shader.h"
#include "zok_writer.h"

using namespace qel;
using gfx::Shader;

namespace {

struct Variable {
	std::string name;
	char set;
	uint8_t index;
	uint32_t registers;
};

std::string le32(uint32_t v)
{
	std::string out;
	for (int shift = 0; shift < 32; shift += 8) {
		out += static_cast<char>((v >> shift) & 0xFF);
	}
	return out;
}

std::string shader_file(const std::vector<Variable> &variables, const std::string &bytecode)
{
	std::string out(1, static_cast<char>(variables.size()));
	for (const Variable &v : variables) {
		out += static_cast<char>(v.name.size());
		out += v.name;
		out += v.set;
		out += static_cast<char>(v.index);
		out += le32(v.registers);
	}
	return out + bytecode;
}

const std::string vs_code = le32(0xFFFE0200) + le32(D3DSIO_END);
const std::string ps_code = le32(0xFFFF0200) + le32(D3DSIO_END);

// Shader files served from an archive in memory.
class Shader_D3D : public D3D9_Test {
protected:
	void SetUp() override
	{
		D3D9_Test::SetUp();
		quarn::opengl = false;
		quarn::d3d_device = device;
		gfx::internal::gfx_context.d3d_lost = false;
		Shader::static_start();
	}

	void TearDown() override
	{
		EXPECT_TRUE(Shader::loaded_shaders.empty());
		delete quarn::zok;
		quarn::zok = nullptr;
		quarn::d3d_device = nullptr;
		D3D9_Test::TearDown();
	}

	void serve(const std::vector<test::Zok_Member> &files)
	{
		std::vector<test::Zok_Member> members;
		for (const test::Zok_Member &m : files) {
			members.push_back({"gfx/shaders/hlsl/" + m.name + ".shader", m.bytes});
		}
		archive = test::make_zok(members);
		quarn::zok = new util::ZOK(reinterpret_cast<unsigned char *>(&archive[0]), static_cast<int>(archive.size()));
	}

	Shader *pair(const std::string &vertex, const std::string &fragment)
	{
		return new Shader(Shader::load_d3d_vertex_shader(vertex), Shader::load_d3d_fragment_shader(fragment), true, true);
	}

	std::string archive;
};

std::string error_of(void (*f)())
{
	try {
		f();
	}
	catch (util::Error &e) {
		return e.error_message;
	}
	return "";
}

} // namespace

TEST_F(Shader_D3D, TheFileIsAVariableTableThenBytecode)
{
	std::string name_with_zero = std::string("po", 2) + '\0' + "s";
	serve({
		{"table", shader_file({{"proj", 'c', 4, 4}, {name_with_zero, 'i', 2, 1}, {"flag", 'b', 7, 1},
			{"proj", 'c', 8, 3}, {"odd", 'x', 1, 0x80000000u}}, vs_code)},
		{"empty", shader_file({}, ps_code)},
	});
	Shader::D3D_Vertex_Shader *table = Shader::load_d3d_vertex_shader("table");
	ASSERT_EQ(table->variables.size(), 4u);
	EXPECT_EQ(table->variables["proj"].register_index, 8) << "the last record of a name wins";
	EXPECT_EQ(table->variables["proj"].register_set, 'c');
	EXPECT_EQ(table->register_counts["proj"], 3);
	EXPECT_EQ(table->variables["pos"].register_set, 'i') << "zero bytes are dropped from names";
	EXPECT_EQ(table->variables["pos"].register_index, 2);
	EXPECT_EQ(table->variables["flag"].register_index, 7);
	EXPECT_EQ(table->register_counts["odd"], INT32_MAX);
	EXPECT_EQ(std::string(table->bytecode.begin(), table->bytecode.end()), vs_code);
	EXPECT_EQ(table->shader, nullptr);
	delete table;

	Shader::D3D_Fragment_Shader *empty = Shader::load_d3d_fragment_shader("empty");
	EXPECT_TRUE(empty->variables.empty());
	EXPECT_EQ(std::string(empty->bytecode.begin(), empty->bytecode.end()), ps_code);
	delete empty;
}

TEST_F(Shader_D3D, MissingOrCutFilesAreErrors)
{
	std::string whole = shader_file({{"proj", 'c', 4, 4}, {"tint", 'c', 0, 1}}, "");
	std::vector<test::Zok_Member> files;
	// Every cut inside the table: the count, a name, the set, the index, the count bytes.
	for (size_t cut = 0; cut < whole.size(); cut++) {
		files.push_back({"cut" + std::to_string(cut), whole.substr(0, cut)});
	}
	serve(files);
	for (size_t cut = 0; cut < whole.size(); cut++) {
		std::string message;
		try {
			delete Shader::load_d3d_vertex_shader("cut" + std::to_string(cut));
		}
		catch (util::LoadError &e) {
			message = e.error_message;
		}
		EXPECT_EQ(message, "Load error: HLSL shader 'cut" + std::to_string(cut) + "' is cut short.") << cut;
	}
	EXPECT_EQ(error_of([] { delete Shader::load_d3d_fragment_shader("nowhere"); }),
		"File not found: HLSL shader 'nowhere' not found.");
}

TEST_F(Shader_D3D, BytecodeIsCheckedByTheDevice)
{
	serve({
		{"vs", shader_file({}, vs_code)},
		{"ps", shader_file({}, ps_code)},
		{"short", shader_file({}, std::string("\x00\x02\xFE", 3))},
		{"none", shader_file({}, "")},
	});
	EXPECT_EQ(error_of([] { delete new Shader(Shader::load_d3d_vertex_shader("ps"), Shader::load_d3d_fragment_shader("ps"), true, true); }),
		"Load error: Error creating vertex shader (precompiled)!");
	EXPECT_EQ(error_of([] { delete new Shader(Shader::load_d3d_vertex_shader("vs"), Shader::load_d3d_fragment_shader("vs"), true, true); }),
		"Load error: Error creating fragment shader (precompiled)!");
	EXPECT_EQ(error_of([] { delete new Shader(Shader::load_d3d_vertex_shader("short"), Shader::load_d3d_fragment_shader("ps"), true, true); }),
		"Load error: Error creating vertex shader (precompiled)!");
	EXPECT_EQ(error_of([] { delete new Shader(Shader::load_d3d_vertex_shader("vs"), Shader::load_d3d_fragment_shader("none"), true, true); }),
		"Load error: Error creating fragment shader (precompiled)!");
	EXPECT_EQ(Shader::d3d_vertex_shader_count, 0);
	EXPECT_EQ(Shader::d3d_fragment_shader_count, 0);
	EXPECT_EQ(d3d9::live_objects().size(), 3u) << "only the device's own objects";
}

TEST_F(Shader_D3D, TheBuiltInShaderFilesLoadOnTheDevice)
{
	// From the data folder beside the tests, where the build writes them.
	Shader::D3D_Vertex_Shader *vertex = Shader::load_d3d_vertex_shader("qel_default_vertex");
	EXPECT_EQ(vertex->variables["modelview"].register_index, 0);
	EXPECT_EQ(vertex->variables["proj"].register_index, 4);
	EXPECT_EQ(vertex->register_counts["proj"], 4);
	Shader *plain = new Shader(vertex, Shader::load_d3d_fragment_shader("qel_default_fragment"), true, true);
	Shader *textured = new Shader(vertex, Shader::load_d3d_fragment_shader("qel_default_textured_fragment"), false, true);
	Shader *model = new Shader(vertex, Shader::load_d3d_fragment_shader("qel_model_fragment"), false, true);
	EXPECT_EQ(Shader::d3d_vertex_shader_count, 1);
	EXPECT_EQ(Shader::d3d_fragment_shader_count, 3);
	delete model;
	delete textured;
	delete plain;
	EXPECT_EQ(Shader::d3d_vertex_shader_count, 0);
	EXPECT_EQ(Shader::d3d_fragment_shader_count, 0);
}

TEST_F(Shader_D3D, SettersWriteTheVariablesRegisters)
{
	serve({
		{"v", shader_file({{"amount", 'c', 10, 1}, {"steps", 'i', 3, 1}, {"flag", 'b', 5, 1}, {"both", 'c', 20, 1},
			{"m3", 'c', 30, 3}, {"m6", 'c', 40, 6}, {"bones", 'c', 50, 6}, {"vec", 'i', 60, 2}, {"odd", 'x', 70, 1}},
			vs_code)},
		{"f", shader_file({{"tint", 'c', 2, 1}, {"both", 'c', 9, 1}, {"steps", 'c', 4, 1}}, ps_code)},
	});
	Shader *s = pair("v", "f");
	s->use();
	ASSERT_NE(device->vertex_shader(), nullptr);
	ASSERT_NE(device->pixel_shader(), nullptr);
	const d3d9::Registers &vf = device->vertex_constants();
	const d3d9::Registers &pf = device->pixel_constants();
	// Registers nobody writes keep -99.
	std::vector<float> unwritten(80 * 4, -99.0f);
	ASSERT_EQ(device->SetVertexShaderConstantF(0, unwritten.data(), 80), D3D_OK);
	ASSERT_EQ(device->SetPixelShaderConstantF(0, unwritten.data(), 16), D3D_OK);
	auto vreg = [&](int r, int k) { return vf.f[r * 4 + k]; };
	auto preg = [&](int r, int k) { return pf.f[r * 4 + k]; };

	s->set_float("amount", 2.5f);
	EXPECT_EQ(vreg(10, 0), 2.5f);
	EXPECT_EQ(vreg(10, 1), 0.0f);
	s->set_float("steps", 3.75f); // an int register in the vertex stage, a float one in the fragment stage
	ASSERT_GE(device->vertex_constants().i.size(), 16u);
	EXPECT_EQ(device->vertex_constants().i[12], 3);
	EXPECT_EQ(preg(4, 0), 3.75f);
	s->set_bool("flag", true);
	ASSERT_GE(device->vertex_constants().b.size(), 6u);
	EXPECT_EQ(device->vertex_constants().b[5], 1);
	s->set_int("amount", 7);
	EXPECT_EQ(vreg(10, 0), 7.0f);
	s->set_bool("amount", true);
	EXPECT_EQ(vreg(10, 0), 1.0f);
	s->set_float("odd", 9.0f);
	EXPECT_EQ(vreg(70, 0), -99.0f) << "an unknown register set is ignored";

	EXPECT_TRUE(s->set_colour("tint", SDL_Color{255, 0, 51, 102}));
	EXPECT_EQ(preg(2, 0), 1.0f);
	EXPECT_EQ(preg(2, 3), 0.4f);
	EXPECT_TRUE(s->set_colour("both", SDL_Color{255, 255, 255, 255}));
	EXPECT_EQ(vreg(20, 0), 1.0f) << "both stages";
	EXPECT_EQ(preg(9, 0), 1.0f) << "both stages";

	// Short vectors are padded to a register each; never past the count.
	const float v3[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
	EXPECT_TRUE(s->set_float_vector("vec", 3, v3, 3));
	EXPECT_EQ(vreg(60, 0), 1.0f);
	EXPECT_EQ(vreg(60, 2), 3.0f);
	EXPECT_EQ(vreg(61, 0), 4.0f);
	EXPECT_EQ(vreg(62, 0), -99.0f);
	EXPECT_FALSE(s->set_float_vector("vec", 5, v3, 1));
	EXPECT_FALSE(s->set_float_vector("vec", 0, v3, 1));
	EXPECT_TRUE(s->set_float_vector("missing", 2, v3, 1));

	// Matrices go in rows, at most four registers, never past the count.
	glm::mat4 m(1.0f);
	m[3][0] = 5.0f; // column 3, row 0
	s->set_matrix("m3", m);
	EXPECT_EQ(vreg(30, 3), 5.0f);
	EXPECT_EQ(vreg(32, 2), 1.0f);
	EXPECT_EQ(vreg(33, 3), -99.0f) << "three registers";
	s->set_matrix("m6", m);
	EXPECT_EQ(vreg(43, 3), 1.0f);
	EXPECT_EQ(vreg(44, 0), -99.0f) << "four registers";
	glm::mat4 bones[2] = {glm::mat4(2.0f), glm::mat4(3.0f)};
	s->set_matrix_array("bones", 2, bones);
	EXPECT_EQ(vreg(50, 0), 2.0f);
	EXPECT_EQ(vreg(55, 1), 3.0f);
	EXPECT_EQ(vreg(56, 0), -99.0f) << "clamped to the register count";
	delete s;
}

TEST_F(Shader_D3D, TexturesGoToTheSamplersStage)
{
	serve({{"v", shader_file({}, vs_code)}, {"f", shader_file({{"tex", 's', 3, 1}}, ps_code)}});
	Shader *s = pair("v", "f");
	s->use();
	gfx::Image image(util::Size<int>{4, 4});
	IDirect3DTexture9 *texture = image.internal_data->video_texture;
	ASSERT_NE(texture, nullptr);

	s->set_texture("tex", &image, 0);
	EXPECT_EQ(device->texture(3), texture) << "the stage of the variable's register";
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
}

TEST_F(Shader_D3D, ReleaseAndReloadFollowTheFullFlag)
{
	serve({{"v", shader_file({}, vs_code)}, {"f", shader_file({}, ps_code)}});
	Shader *a = pair("v", "f");
	Shader *b = pair("v", "f");
	a->use();
	EXPECT_EQ(Shader::last_shader, a);
	IDirect3DVertexShader9 *first = device->vertex_shader();
	b->use();
	EXPECT_NE(device->vertex_shader(), first);

	// A plain reset keeps the device objects; a full release gives them up.
	Shader::release_all(false);
	EXPECT_EQ(Shader::d3d_vertex_shader_count, 2);
	Shader::release_all(true);
	EXPECT_EQ(Shader::d3d_vertex_shader_count, 0);
	EXPECT_EQ(Shader::d3d_fragment_shader_count, 0);
	EXPECT_EQ(Shader::last_shader, nullptr);
	Shader::reload_all(false);
	EXPECT_EQ(Shader::d3d_vertex_shader_count, 0);
	Shader::reload_all(true);
	EXPECT_EQ(Shader::d3d_vertex_shader_count, 2);
	a->use();
	delete a;
	delete b;
	EXPECT_EQ(Shader::d3d_vertex_shader_count, 0);
}
