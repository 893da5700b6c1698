/*
 * Clears the current target through the loaded entry points and swaps the window. Colour bytes
 * scale by 1/255, so 128 gives about 0.502, and depth uses whichever depth-clear pointer the
 * loader set.
 */
#include "gfx/opengl/present.h"

#include "gfx/context.h"
#include "gfx/opengl/gl.h"

namespace qel {
namespace gfx {
namespace opengl {

void clear(SDL_Color colour)
{
	glClearColor_ptr(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
	glClear_ptr(GL_COLOR_BUFFER_BIT);
}

void clear_depth(float value)
{
	if (glClearDepthf_ptr) {
		glClearDepthf_ptr(value);
	}
	else {
		glClearDepth_ptr(value);
	}
	glClear_ptr(GL_DEPTH_BUFFER_BIT);
}

void clear_stencil(int value)
{
	glClearStencil_ptr(value);
	glClear_ptr(GL_STENCIL_BUFFER_BIT);
}

void flip()
{
	SDL_GL_SwapWindow(internal::gfx_context.window);
}

} // namespace opengl
} // namespace gfx
} // namespace qel
