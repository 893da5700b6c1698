#ifndef QEL_GFX_OPENGL_PRESENT_H
#define QEL_GFX_OPENGL_PRESENT_H

#include <SDL2/SDL.h>

namespace qel {
namespace gfx {
namespace opengl {

void clear(SDL_Color colour);
void flip();

} // namespace opengl
} // namespace gfx
} // namespace qel

#endif
