#ifndef QEL_GFX_PRIVATE_PLASMA_H
#define QEL_GFX_PRIVATE_PLASMA_H

#include <vector>

#include <SDL2/SDL.h>

namespace qel {
namespace gfx {
namespace internal {

const int plasma_width = 128, plasma_height = 64;

// The plasma's 64 rows of 128 values in 0..255, from the seed; the engine's
// generator is seeded from the time afterwards.
std::vector<int> plasma_values(int seed);
// Leaves the surface as it is: its colour is premultiplied already.
void premultiply_surface(SDL_Surface *surface);

} // namespace internal
} // namespace gfx
} // namespace qel

#endif
