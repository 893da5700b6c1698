#ifndef QEL_GFX_OPENGL_PRESENT_H
#define QEL_GFX_OPENGL_PRESENT_H

#include <SDL2/SDL.h>

namespace qel {
namespace gfx {
namespace opengl {

// The current target, within the scissor when it is on.
void clear(SDL_Color colour);
void clear_depth(float value);
void clear_stencil(int value);
void flip();

} // namespace opengl
} // namespace gfx
} // namespace qel

#endif
