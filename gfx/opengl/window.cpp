// The OpenGL context behind the window.
#include "gfx/opengl/window.h"

#include <string>
#include <vector>

#include "core/util.h"
#include "gfx/context.h"
#include "gfx/opengl/gl.h"
#include "gfx/opengl/present.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"

namespace qel {
namespace gfx {
namespace opengl {

using internal::gfx_context;

void create_context(util::Size<int> &drawable)
{
	gfx_context.opengl_context = SDL_GL_CreateContext(gfx_context.window);
	if (!gfx_context.opengl_context) {
		// SDL's error text is copied before any later call can replace it.
		std::string why = SDL_GetError();
		util::errormsg("Failed to create OpenGL context! (%s)\n", why.c_str());
		throw util::Error("Failed to create OpenGL context! (" + why + ")");
	}
	// Nothing may call an entry point that is not there.
	std::vector<std::string> missing = internal::load_gl_entry_points();
	for (const std::string &name : missing) {
		util::debugmsg("%s_ptr=%p\n", name.c_str(), static_cast<void *>(nullptr));
	}
	if (!missing.empty()) {
		throw util::Error("OpenGL entry point missing: " + missing[0]);
	}
	// The error-check hook gets glGetError only once it is known to be loaded.
	util::internal::set_gl_get_error(glGetError_ptr);

	// Presents one black frame before anything else is drawn.
	clear(quarn::black);
	flip();
	SDL_GL_SetSwapInterval(internal::vsync ? 1 : 0);
	// The drawable size is in pixels and can differ from the window size on high-DPI displays.
	SDL_GL_GetDrawableSize(gfx_context.window, &drawable.w, &drawable.h);

	// Premultiplied alpha; clockwise faces are the front ones.
	glEnable_ptr(GL_BLEND);
	// Source colour is taken as is because it is already multiplied by its alpha.
	glBlendFunc_ptr(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
	glEnable_ptr(GL_CULL_FACE);
	glFrontFace_ptr(GL_CW);
	glCullFace_ptr(GL_BACK);
}

void destroy_context()
{
	if (!gfx_context.opengl_context) {
		return;
	}
	SDL_GL_DeleteContext(gfx_context.opengl_context);
	gfx_context.opengl_context = nullptr;
	util::internal::set_gl_get_error(nullptr);
	// Entry points are cleared with the context so nothing calls into a deleted context.
	internal::clear_gl_entry_points();
}

} // namespace opengl
} // namespace gfx
} // namespace qel
