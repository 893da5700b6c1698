#ifndef QEL_GFX_PLASMA_H
#define QEL_GFX_PLASMA_H

#include <SDL2/SDL.h>

namespace qel {
namespace gfx {

class Image;

// A new 128 by 64 plasma image.
Image *gen_plasma(int seed, float a, float b, SDL_Color colour);

} // namespace gfx
} // namespace qel

#endif
