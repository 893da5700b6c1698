// GLSL programs through real OpenGL (Mesa behind SDL's offscreen driver).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "gfx/opengl/gl.h"
#include "qel/gfx/image.h"
#include "qel/gfx/shader.h"

using namespace qel;
using gfx::Shader;

namespace {

const char *vertex_text =
	"uniform mat4 modelview;\n"
	"uniform mat4 proj;\n"
	"attribute vec3 in_position;\n"
	"attribute vec3 in_normal;\n"
	"attribute vec2 in_texcoord;\n"
	"attribute vec4 in_colour;\n"
	"varying vec2 texcoord;\n"
	"varying vec4 colour;\n"
	"void main() {\n"
	"	texcoord = in_texcoord;\n"
	"	colour = in_colour * vec4(in_normal, 1.0);\n"
	"	gl_Position = proj * modelview * vec4(in_position, 1.0);\n"
	"}\n";

const char *fragment_text =
	"uniform sampler2D tex;\n"
	"uniform vec4 tint;\n"
	"uniform float amount;\n"
	"uniform int steps;\n"
	"uniform bool use_tex;\n"
	"uniform vec2 pair[2];\n"
	"uniform mat4 bones[2];\n"
	"varying vec2 texcoord;\n"
	"varying vec4 colour;\n"
	"void main() {\n"
	"	vec4 c = use_tex ? texture2D(tex, texcoord) : colour;\n"
	"	gl_FragColor = c * tint * amount * float(steps) + vec4(pair[0], pair[1]) + bones[0][0] + bones[1][1];\n"
	"}\n";

// Counts the calls of a few entry points while passing them on.
int uniform_lookups = 0, program_uses = 0, attribute_pointers = 0;
PFNGLGETUNIFORMLOCATIONPROC real_get_uniform_location;
PFNGLUSEPROGRAMPROC real_use_program;
PFNGLVERTEXATTRIBPOINTERPROC real_vertex_attrib_pointer;

GLint APIENTRY counting_get_uniform_location(GLuint program, const GLchar *name)
{
	uniform_lookups++;
	return real_get_uniform_location(program, name);
}

void APIENTRY counting_use_program(GLuint program)
{
	program_uses++;
	real_use_program(program);
}

void APIENTRY counting_vertex_attrib_pointer(GLuint index, GLint size, GLenum type, GLboolean normalised,
	GLsizei stride, const void *pointer)
{
	attribute_pointers++;
	real_vertex_attrib_pointer(index, size, type, normalised, stride, pointer);
}

template <typename F> F gl(const char *name)
{
	return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

class Shader_GL : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
		window = SDL_CreateWindow("shader", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
		ASSERT_NE(window, nullptr) << SDL_GetError();
		context = SDL_GL_CreateContext(window);
		ASSERT_NE(context, nullptr) << SDL_GetError();
		ASSERT_TRUE(gfx::internal::load_gl_entry_points().empty());
		quarn::opengl = true;
		Shader::static_start();
		real_get_uniform_location = gfx::glGetUniformLocation_ptr;
		gfx::glGetUniformLocation_ptr = counting_get_uniform_location;
		real_use_program = gfx::glUseProgram_ptr;
		gfx::glUseProgram_ptr = counting_use_program;
		real_vertex_attrib_pointer = gfx::glVertexAttribPointer_ptr;
		gfx::glVertexAttribPointer_ptr = counting_vertex_attrib_pointer;
	}

	void TearDown() override
	{
		EXPECT_TRUE(Shader::loaded_shaders.empty());
		EXPECT_EQ(gfx::glGetError_ptr(), static_cast<GLenum>(GL_NO_ERROR));
		gfx::internal::clear_gl_entry_points();
		SDL_GL_DeleteContext(context);
		SDL_DestroyWindow(window);
		SDL_Quit();
	}

	Shader *make(const char *vertex = vertex_text, const char *fragment = fragment_text)
	{
		return new Shader(Shader::load_opengl_vertex_shader(vertex, Shader::PRECISION_HIGH),
			Shader::load_opengl_fragment_shader(fragment, Shader::PRECISION_LOW), true, true);
	}

	std::string error_of(const char *vertex, const char *fragment)
	{
		try {
			delete make(vertex, fragment);
		}
		catch (util::Error &e) {
			return e.error_message;
		}
		return "";
	}

	std::vector<float> uniform_floats(Shader *s, const char *name, int n)
	{
		std::vector<float> values(n);
		gl<PFNGLGETUNIFORMFVPROC>("glGetUniformfv")(s->get_opengl_shader(),
			real_get_uniform_location(s->get_opengl_shader(), name), values.data());
		return values;
	}

	GLint get_integer(GLenum what)
	{
		GLint value = -1;
		gl<decltype(&glGetIntegerv)>("glGetIntegerv")(what, &value);
		return value;
	}

	int uniform_int(Shader *s, const char *name)
	{
		GLint value = -1;
		gl<PFNGLGETUNIFORMIVPROC>("glGetUniformiv")(s->get_opengl_shader(),
			real_get_uniform_location(s->get_opengl_shader(), name), &value);
		return value;
	}

	SDL_Window *window = nullptr;
	SDL_GLContext context = nullptr;
};

} // namespace

TEST_F(Shader_GL, StagesGetTheHeader)
{
	EXPECT_EQ(Shader::add_opengl_header(true, Shader::PRECISION_HIGH, "x"), "#version 120\nx");
	EXPECT_EQ(Shader::add_opengl_header(false, Shader::PRECISION_LOW, "x"), "#version 120\nx");
	Shader::OpenGL_Shader *stage = Shader::load_opengl_fragment_shader("void main() {}", Shader::PRECISION_LOW);
	EXPECT_EQ(stage->type, static_cast<GLenum>(GL_FRAGMENT_SHADER));
	EXPECT_EQ(stage->shader, 0u);
	EXPECT_EQ(stage->source, "#version 120\nvoid main() {}");
	delete stage;
}

TEST_F(Shader_GL, CompileAndLinkErrorsCarryTheLog)
{
	std::string vertex = error_of("void main() { gl_Position = vec4(1.0) }\n", fragment_text);
	EXPECT_EQ(vertex.rfind("Vertex shader error: ", 0), 0u) << vertex;
	EXPECT_GT(vertex.size(), strlen("Vertex shader error: "));

	std::string fragment = error_of(vertex_text, "void main() { gl_FragColor = nothing; }\n");
	EXPECT_EQ(fragment.rfind("Fragment shader error: ", 0), 0u) << fragment;
	EXPECT_GT(fragment.size(), strlen("Fragment shader error: "));

	// Both stages compile; the call to a function without a body does not link.
	std::string link = error_of(vertex_text, "void missing();\nvoid main() { missing(); gl_FragColor = vec4(1.0); }\n");
	EXPECT_EQ(link.rfind("Shader link error: ", 0), 0u) << link;
	EXPECT_GT(link.size(), strlen("Shader link error: "));

	EXPECT_TRUE(Shader::loaded_shaders.empty());
	// No stage or program is left behind.
	PFNGLISSHADERPROC is_shader = gl<PFNGLISSHADERPROC>("glIsShader");
	PFNGLISPROGRAMPROC is_program = gl<PFNGLISPROGRAMPROC>("glIsProgram");
	for (GLuint name = 1; name < 16; name++) {
		EXPECT_FALSE(is_shader(name)) << name;
		EXPECT_FALSE(is_program(name)) << name;
	}
	EXPECT_EQ(gfx::glGetError_ptr(), static_cast<GLenum>(GL_NO_ERROR));

	// compile_opengl_shader on its own.
	GLuint shader = Shader::compile_opengl_fragment_shader("#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n");
	EXPECT_TRUE(is_shader(shader));
	gfx::glDeleteShader_ptr(shader);
}

TEST_F(Shader_GL, UniformLocationsAreLookedUpOnce)
{
	Shader *s = make();
	s->use();
	s->set_float("missing", 1.0f);
	s->set_float("missing", 2.0f);
	EXPECT_EQ(uniform_lookups, 1);
	s->set_float("amount", 0.5f);
	s->set_float("amount", 0.25f);
	EXPECT_EQ(uniform_lookups, 2);
	EXPECT_EQ(s->get_uniform_location("missing"), -1);
	EXPECT_GE(s->get_uniform_location("amount"), 0);
	EXPECT_EQ(uniform_lookups, 2);
	EXPECT_EQ(uniform_floats(s, "amount", 1)[0], 0.25f);

	// A rebuilt program has names of its own.
	s->release(true);
	EXPECT_EQ(s->get_opengl_shader(), 0u);
	s->reload(true);
	EXPECT_NE(s->get_opengl_shader(), 0u);
	s->get_uniform_location("amount");
	EXPECT_EQ(uniform_lookups, 3);
	delete s;
}

TEST_F(Shader_GL, EverySetterReachesItsUniform)
{
	Shader *s = make();
	s->use();
	s->set_int("steps", 7);
	EXPECT_EQ(uniform_int(s, "steps"), 7);
	s->set_bool("use_tex", true);
	EXPECT_EQ(uniform_int(s, "use_tex"), 1);
	EXPECT_TRUE(s->set_colour("tint", SDL_Color{255, 0, 51, 102}));
	EXPECT_EQ(uniform_floats(s, "tint", 4), (std::vector<float>{1.0f, 0.0f, 0.2f, 0.4f}));
	EXPECT_FALSE(s->set_colour("missing", SDL_Color{1, 2, 3, 4}));

	const float pairs[4] = {1, 2, 3, 4};
	EXPECT_TRUE(s->set_float_vector("pair", 2, pairs, 2));
	EXPECT_EQ(uniform_floats(s, "pair[1]", 2), (std::vector<float>{3, 4}));
	EXPECT_FALSE(s->set_float_vector("pair", 5, pairs, 1));
	EXPECT_FALSE(s->set_float_vector("pair", 0, pairs, 1));
	EXPECT_FALSE(s->set_float_vector("missing", 2, pairs, 1));

	glm::mat4 m(1.0f);
	m[3][0] = 5.0f; // column 3, row 0: a translation
	s->set_matrix("modelview", m);
	EXPECT_EQ(uniform_floats(s, "modelview", 16)[12], 5.0f);

	glm::mat4 bones[2] = {glm::mat4(2.0f), glm::mat4(3.0f)};
	s->set_matrix_array("bones", 2, bones);
	EXPECT_EQ(uniform_floats(s, "bones[1]", 16)[5], 3.0f);
	EXPECT_EQ(uniform_floats(s, "bones[0]", 16)[0], 2.0f);
	delete s;
}

TEST_F(Shader_GL, UseIssuesNoCallForTheCurrentShader)
{
	Shader *a = make();
	Shader *b = make();
	a->use();
	a->use();
	EXPECT_EQ(program_uses, 1);
	EXPECT_EQ(Shader::last_shader, a);
	EXPECT_EQ(static_cast<GLuint>(get_integer(GL_CURRENT_PROGRAM)), a->get_opengl_shader());
	b->use();
	EXPECT_EQ(program_uses, 2);
	EXPECT_EQ(Shader::last_shader, b);

	// Releasing the shader in use unbinds it first.
	b->release(true);
	EXPECT_EQ(Shader::last_shader, nullptr);
	b->reload(true);
	delete a;
	delete b;
}

TEST_F(Shader_GL, TexturesAreBoundToTheirUnits)
{
	Shader *s = make();
	s->use();
	gfx::Image image(util::Size<int>{4, 4});
	GLuint other = 0;
	gfx::glGenTextures_ptr(1, &other);
	gfx::glActiveTexture_ptr(GL_TEXTURE2);
	gfx::glBindTexture_ptr(GL_TEXTURE_2D, other);

	s->set_texture("tex", &image, 2);
	ASSERT_EQ(Shader::bound_images.size(), 3u);
	EXPECT_EQ(Shader::bound_images[0], std::make_pair(std::string(), static_cast<gfx::Image *>(nullptr)));
	EXPECT_EQ(Shader::bound_images[1], std::make_pair(std::string(), static_cast<gfx::Image *>(nullptr)));
	EXPECT_EQ(Shader::bound_images[2], std::make_pair(std::string("tex"), &image));
	gfx::glActiveTexture_ptr(GL_TEXTURE2);
	EXPECT_EQ(static_cast<GLuint>(get_integer(GL_TEXTURE_BINDING_2D)), image.get_opengl_texture());
	EXPECT_EQ(uniform_int(s, "tex"), 2);

	s->set_texture("tex", &image, 0);
	EXPECT_EQ(Shader::opengl_texture0, image.get_opengl_texture());
	EXPECT_EQ(uniform_int(s, "tex"), 0);

	// Another shader in use clears what this one bound.
	Shader *next = make();
	gfx::glActiveTexture_ptr(GL_TEXTURE2);
	gfx::glBindTexture_ptr(GL_TEXTURE_2D, other);
	next->use();
	EXPECT_TRUE(Shader::bound_images.empty());
	gfx::glActiveTexture_ptr(GL_TEXTURE2);
	EXPECT_EQ(get_integer(GL_TEXTURE_BINDING_2D), 0);
	EXPECT_EQ(Shader::get_bound_images().size(), 0u);

	gfx::glDeleteTextures_ptr(1, &other);
	delete next;
	delete s;
}

TEST_F(Shader_GL, AttributesArePointedOnlyWhenTheirArrayMoves)
{
	Shader *s = make();
	Shader *other = make();
	s->use();
	float vertices[3 * 12] = {};
	s->set_opengl_attributes(vertices, vertices + 3, vertices + 6, vertices + 8);
	EXPECT_EQ(attribute_pointers, 4);
	s->set_opengl_attributes(vertices, vertices + 3, vertices + 6, vertices + 8);
	EXPECT_EQ(attribute_pointers, 4);
	float moved[3 * 12] = {};
	s->set_opengl_attributes(moved, vertices + 3, vertices + 6, vertices + 8);
	EXPECT_EQ(attribute_pointers, 5);

	PFNGLGETVERTEXATTRIBIVPROC get_attrib = gl<PFNGLGETVERTEXATTRIBIVPROC>("glGetVertexAttribiv");
	GLint location = gfx::glGetAttribLocation_ptr(s->get_opengl_shader(), "in_colour");
	ASSERT_GE(location, 0);
	GLint enabled = 0, stride = 0, size = 0;
	get_attrib(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
	get_attrib(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
	get_attrib(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
	EXPECT_EQ(enabled, 1);
	EXPECT_EQ(stride, 48);
	EXPECT_EQ(size, 4);

	// After a switch of shaders every attribute is pointed again.
	other->use();
	s->use();
	s->set_opengl_attributes(moved, vertices + 3, vertices + 6, vertices + 8);
	EXPECT_EQ(attribute_pointers, 9);
	delete other;
	delete s;
}

TEST_F(Shader_GL, SharedStagesBelongToOneOwner)
{
	Shader::OpenGL_Shader *vertex = Shader::load_opengl_vertex_shader(vertex_text, Shader::PRECISION_HIGH);
	Shader *owner = new Shader(vertex, Shader::load_opengl_fragment_shader(fragment_text, Shader::PRECISION_LOW),
		true, true);
	Shader *sharer = new Shader(vertex, Shader::load_opengl_fragment_shader(
		"void main() { gl_FragColor = vec4(1.0); }\n", Shader::PRECISION_LOW), false, true);
	Shader *third = make();
	EXPECT_EQ(Shader::loaded_shaders, (std::vector<Shader *>{owner, sharer, third}));
	GLuint stage = vertex->shader;
	ASSERT_NE(stage, 0u);

	// The sharer releases only what it owns.
	sharer->release(true);
	EXPECT_EQ(vertex->shader, stage);
	sharer->reload(true);
	EXPECT_NE(sharer->get_opengl_shader(), 0u);

	// A full release and reload of every shader, in order.
	Shader::release_all(true);
	EXPECT_EQ(vertex->shader, 0u);
	EXPECT_EQ(quarn::current_shader, nullptr);
	Shader::reload_all(true);
	EXPECT_NE(vertex->shader, 0u);
	EXPECT_NE(sharer->get_opengl_shader(), 0u);

	delete sharer;
	EXPECT_EQ(Shader::loaded_shaders, (std::vector<Shader *>{owner, third}));
	EXPECT_NE(vertex->shader, 0u);
	delete owner;
	delete third;
}
