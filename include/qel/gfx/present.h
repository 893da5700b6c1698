#ifndef QEL_GFX_PRESENT_H
#define QEL_GFX_PRESENT_H

#include <SDL2/SDL.h>

namespace qel {
namespace gfx {

// Clears the current target to the colour.
void clear(SDL_Color colour);
// Presents the frame.
void flip();

} // namespace gfx
} // namespace qel

#endif
