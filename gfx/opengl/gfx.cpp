// The OpenGL side of the video start: context attributes and the built-in
// GLSL shaders.
#include "gfx/opengl/gfx.h"

#include <memory>
#include <string>

#include <SDL2/SDL.h>

#include "gfx/context.h"
#include "qel/core/error.h"
#include "qel/core/libutil.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"
#include "qel/gfx/shader.h"

namespace qel {
namespace gfx {
namespace opengl {

namespace {

// The built-in GLSL texts, for the files that are missing. The model's
// vertex stage is the default one with a normal among its attributes.
std::string vertex_source(const char *extra_attributes)
{
	// The extra text is spliced in right after in_position, so vertex_source("") gives the default
	// stage and the model stage adds in_normal at that spot; every other line is the same in both.
	return std::string(
		"uniform mat4 modelview;\n"
		"uniform mat4 proj;\n"
		"attribute vec3 in_position;\n") +
		extra_attributes +
		"attribute vec2 in_texcoord;\n"
		"attribute vec4 in_colour;\n"
		"varying vec2 texcoord;\n"
		"varying vec4 colour;\n"
		"void main()\n"
		"{\n"
		"	texcoord = in_texcoord;\n"
		"	colour = in_colour;\n"
		"	gl_Position = proj * modelview * vec4(in_position, 1.0);\n"
		"}\n";
}

const char *const default_fragment_source =
	"varying vec4 colour;\n"
	"void main()\n"
	"{\n"
	"	gl_FragColor = colour;\n"
	"}\n";

// Texels whose product with the vertex colour has alpha exactly 0.0 are discarded, so they write
// neither colour nor depth.
const char *const default_textured_fragment_source =
	"uniform sampler2D tex;\n"
	"varying vec2 texcoord;\n"
	"varying vec4 colour;\n"
	"void main()\n"
	"{\n"
	"	vec4 c = texture2D(tex, texcoord) * colour;\n"
	"	if (c.a == 0.0) {\n"
	"		discard;\n"
	"	}\n"
	"	gl_FragColor = c;\n"
	"}\n";

// The texture over the vertex colour by its alpha, opaque, tinted.
const char *const model_fragment_source =
	"uniform sampler2D tex;\n"
	"uniform vec4 tint;\n"
	"varying vec2 texcoord;\n"
	"varying vec4 colour;\n"
	"void main()\n"
	"{\n"
	"	vec4 pix = texture2D(tex, texcoord);\n"
	"	vec4 result = vec4(pix.rgb + colour.rgb * (1.0 - pix.a), 1.0);\n"
	"	gl_FragColor = result * tint;\n"
	"}\n";

std::string glsl_source(const std::string &file, const std::string &built_in)
{
	// Any util::Error from load_text, not only a missing file, falls back to built_in; exceptions
	// of other types pass out to the caller.
	try {
		return util::load_text(file);
	}
	catch (util::Error &) {
		return built_in;
	}
}

} // namespace

// SDL reads these attributes when it makes the next OpenGL context, so this must run before that
// window and context are created.
void set_attributes()
{
	SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 1);
	SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, internal::create_depth_buffer ? 24 : 0);
	SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, internal::create_stencil_buffer ? 8 : 0);
	SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, quarn::multisampling ? 1 : 0);
	// With multisampling off, both buffers and samples are 0; with it on, quarn::aa_samples is
	// passed as is, so 4 asks for 4 samples.
	SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, quarn::multisampling ? quarn::aa_samples : 0);
}

// The default vertex stage is shared: the default shader owns it.
void build_shaders()
{
	// All five texts are resolved before any stage is loaded: indices 0 and 1 feed the default
	// shader, 2 the textured fragment stage, and 3 and 4 the model shader.
	std::string sources[5] = {
		glsl_source("gfx/shaders/glsl/default_vertex.txt", vertex_source("")),
		glsl_source("gfx/shaders/glsl/default_fragment.txt", default_fragment_source),
		glsl_source("gfx/shaders/glsl/default_textured_fragment.txt", default_textured_fragment_source),
		glsl_source("gfx/shaders/glsl/model_vertex.txt", vertex_source("attribute vec3 in_normal;\n")),
		glsl_source("gfx/shaders/glsl/model_fragment.txt", model_fragment_source),
	};
	// Each stage sits in a unique_ptr until a Shader takes it, so if a later load throws, the
	// stages loaded before it are deleted.
	std::unique_ptr<Shader::OpenGL_Shader> vertex(Shader::load_opengl_vertex_shader(sources[0], Shader::PRECISION_HIGH));
	std::unique_ptr<Shader::OpenGL_Shader> fragment(Shader::load_opengl_fragment_shader(sources[1], Shader::PRECISION_LOW));
	std::unique_ptr<Shader::OpenGL_Shader> textured(Shader::load_opengl_fragment_shader(sources[2], Shader::PRECISION_HIGH));
	std::unique_ptr<Shader::OpenGL_Shader> model_vertex(Shader::load_opengl_vertex_shader(sources[3], Shader::PRECISION_LOW));
	std::unique_ptr<Shader::OpenGL_Shader> model_fragment(Shader::load_opengl_fragment_shader(sources[4], Shader::PRECISION_LOW));
	// The raw pointer is taken before release(), which nulls vertex, so the textured shader can be
	// given the same vertex stage the default shader now holds.
	Shader::OpenGL_Shader *shared = vertex.get();
	quarn::default_shader = new Shader(vertex.release(), fragment.release(), true, true);
	// The context keeps its own pointer beside quarn::default_shader; both name the same object.
	internal::gfx_context.default_shader = quarn::default_shader;
	internal::gfx_context.textured_shader = new Shader(shared, textured.release(), false, true);
	quarn::model_shader = new Shader(model_vertex.release(), model_fragment.release(), true, true);
}

} // namespace opengl
} // namespace gfx
} // namespace qel
