// GLSL programs through real OpenGL (Mesa behind SDL's offscreen driver).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine_state.h"
#include "gfx/opengl/gl.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/gfx/shader.h"
#include "shader_support.h"

using namespace qel;
using gfx::Shader;

namespace {

// Each test gets a hidden 16 by 16 OpenGL window and context with the engine's GL entry points
// loaded; engine_state, a member, is built before SetUp and destroyed after TearDown.
class ShaderGL : public ::testing::Test {
	test::Engine_State engine_state;

protected:
	void SetUp() override
	{
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
		window = SDL_CreateWindow("shader", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
		ASSERT_NE(window, nullptr) << SDL_GetError();
		context = SDL_GL_CreateContext(window);
		ASSERT_NE(context, nullptr) << SDL_GetError();
		// Loaded only after the context exists; the returned list must be empty.
		ASSERT_TRUE(gfx::internal::load_gl_entry_points().empty());
		quarn::opengl = true;
		Shader::static_start();
		test::count_gl_calls();
	}

	void TearDown() override
	{
		EXPECT_TRUE(Shader::loaded_shaders.empty());
		// A GL error any test leaves behind fails here, checked before the entry points are
		// cleared.
		EXPECT_EQ(gfx::glGetError_ptr(), static_cast<GLenum>(GL_NO_ERROR));
		gfx::internal::clear_gl_entry_points();
		SDL_GL_DeleteContext(context);
		SDL_DestroyWindow(window);
		SDL_Quit();
	}

	Shader *make(const char *vertex = test::vertex_text, const char *fragment = test::fragment_text)
	{
		return new Shader(Shader::load_opengl_vertex_shader(vertex, Shader::PRECISION_HIGH),
			Shader::load_opengl_fragment_shader(fragment, Shader::PRECISION_LOW), true, true);
	}

	// Builds and deletes a shader from the two texts and returns the util::Error message, or an
	// empty string.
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

	SDL_Window *window = nullptr;
	SDL_GLContext context = nullptr;
};

} // namespace

TEST_F(ShaderGL, StagesGetTheHeader)
{
	// The header is the same line for either stage flag and either precision.
	EXPECT_EQ(Shader::add_opengl_header(true, Shader::PRECISION_HIGH, "x"), "#version 120\nx");
	EXPECT_EQ(Shader::add_opengl_header(false, Shader::PRECISION_LOW, "x"), "#version 120\nx");
	Shader::OpenGL_Shader *stage = Shader::load_opengl_fragment_shader("void main() {}", Shader::PRECISION_LOW);
	EXPECT_EQ(stage->type, static_cast<GLenum>(GL_FRAGMENT_SHADER));
	// Loading keeps the source with its header; the GL stage stays 0 until a Shader compiles it.
	EXPECT_EQ(stage->shader, 0u);
	EXPECT_EQ(stage->source, "#version 120\nvoid main() {}");
	delete stage;
}

TEST_F(ShaderGL, CompileAndLinkErrorsCarryTheLog)
{
	// The missing semicolon fails compiling the vertex stage; the message starts with the stage's
	// prefix and carries more after it.
	std::string vertex = error_of("void main() { gl_Position = vec4(1.0) }\n", test::fragment_text);
	EXPECT_EQ(vertex.rfind("Vertex shader error: ", 0), 0u) << vertex;
	EXPECT_GT(vertex.size(), strlen("Vertex shader error: "));

	std::string fragment = error_of(test::vertex_text, "void main() { gl_FragColor = nothing; }\n");
	EXPECT_EQ(fragment.rfind("Fragment shader error: ", 0), 0u) << fragment;
	EXPECT_GT(fragment.size(), strlen("Fragment shader error: "));

	// Both stages compile; the call to a function without a body does not link.
	std::string link = error_of(test::vertex_text, "void missing();\nvoid main() { missing(); gl_FragColor = vec4(1.0); }\n");
	EXPECT_EQ(link.rfind("Shader link error: ", 0), 0u) << link;
	EXPECT_GT(link.size(), strlen("Shader link error: "));

	// Failed builds register nothing.
	EXPECT_TRUE(Shader::loaded_shaders.empty());
	// No stage or program is left behind.
	PFNGLISSHADERPROC is_shader = test::gl_entry<PFNGLISSHADERPROC>("glIsShader");
	PFNGLISPROGRAMPROC is_program = test::gl_entry<PFNGLISPROGRAMPROC>("glIsProgram");
	// Names 1 to 15 are checked one by one: none is still a shader or a program after the three
	// failures.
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

TEST_F(ShaderGL, UniformLocationsAreLookedUpOnce)
{
	Shader *s = make();
	s->use();
	s->set_float("missing", 1.0f);
	// A name with no location is cached as -1 too: two sets, one lookup.
	s->set_float("missing", 2.0f);
	EXPECT_EQ(test::gl_calls.uniform_lookups, 1);
	s->set_float("amount", 0.5f);
	s->set_float("amount", 0.25f);
	EXPECT_EQ(test::gl_calls.uniform_lookups, 2);
	EXPECT_EQ(s->get_uniform_location("missing"), -1);
	EXPECT_GE(s->get_uniform_location("amount"), 0);
	// get_uniform_location reads the same cache, so no lookup is added.
	EXPECT_EQ(test::gl_calls.uniform_lookups, 2);
	EXPECT_EQ(test::uniform_floats(s->get_opengl_shader(), "amount", 1)[0], 0.25f);

	// A rebuilt program has names of its own.
	s->release(true);
	EXPECT_EQ(s->get_opengl_shader(), 0u);
	s->reload(true);
	EXPECT_NE(s->get_opengl_shader(), 0u);
	s->get_uniform_location("amount");
	// After release and reload the cache starts over: one new lookup for "amount".
	EXPECT_EQ(test::gl_calls.uniform_lookups, 3);
	delete s;
}

TEST_F(ShaderGL, AttributesArePointedOnlyWhenTheirArrayMoves)
{
	Shader *s = make();
	Shader *other = make();
	s->use();
	// Twelve floats per vertex, so the stride is 48 bytes.
	float vertices[3 * 12] = {};
	s->set_opengl_attributes(vertices, vertices + 3, vertices + 6, vertices + 8);
	EXPECT_EQ(test::gl_calls.attribute_pointers, 4);
	s->set_opengl_attributes(vertices, vertices + 3, vertices + 6, vertices + 8);
	// The same four pointers again make no GL calls.
	EXPECT_EQ(test::gl_calls.attribute_pointers, 4);
	float moved[3 * 12] = {};
	s->set_opengl_attributes(moved, vertices + 3, vertices + 6, vertices + 8);
	// Only the first array moved, so one attribute is pointed again: 4 + 1.
	EXPECT_EQ(test::gl_calls.attribute_pointers, 5);

	PFNGLGETVERTEXATTRIBIVPROC get_attrib = test::gl_entry<PFNGLGETVERTEXATTRIBIVPROC>("glGetVertexAttribiv");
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
	// After another shader was in use, all four are pointed again: 5 + 4 = 9.
	EXPECT_EQ(test::gl_calls.attribute_pointers, 9);
	delete other;
	delete s;
}

TEST_F(ShaderGL, SharedStagesBelongToOneOwner)
{
	Shader::OpenGL_Shader *vertex = Shader::load_opengl_vertex_shader(test::vertex_text, Shader::PRECISION_HIGH);
	Shader *owner = new Shader(vertex, Shader::load_opengl_fragment_shader(test::fragment_text, Shader::PRECISION_LOW),
		true, true);
	Shader *sharer = new Shader(vertex, Shader::load_opengl_fragment_shader(
		"void main() { gl_FragColor = vec4(1.0); }\n", Shader::PRECISION_LOW), false, true);
	Shader *third = make();
	// loaded_shaders keeps the shaders in the order they were made.
	EXPECT_EQ(Shader::loaded_shaders, (std::vector<Shader *>{owner, sharer, third}));
	GLuint stage = vertex->shader;
	ASSERT_NE(stage, 0u);

	// The sharer releases only what it owns.
	sharer->release(true);
	EXPECT_EQ(vertex->shader, stage);
	sharer->reload(true);
	// The sharer's program is rebuilt over the vertex stage the owner still holds.
	EXPECT_NE(sharer->get_opengl_shader(), 0u);

	// A full release and reload of every shader, in order.
	Shader::release_all(true);
	// The full release frees the shared stage too and clears quarn::current_shader.
	EXPECT_EQ(vertex->shader, 0u);
	EXPECT_EQ(quarn::current_shader, nullptr);
	Shader::reload_all(true);
	EXPECT_NE(vertex->shader, 0u);
	EXPECT_NE(sharer->get_opengl_shader(), 0u);

	delete sharer;
	EXPECT_EQ(Shader::loaded_shaders, (std::vector<Shader *>{owner, third}));
	// The sharer's delete leaves the stage alive for its owner.
	EXPECT_NE(vertex->shader, 0u);
	delete owner;
	delete third;
}
