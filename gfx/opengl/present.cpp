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

void flip()
{
	SDL_GL_SwapWindow(internal::gfx_context.window);
}

} // namespace opengl
} // namespace gfx
} // namespace qel
