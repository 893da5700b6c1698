#ifndef QEL_GFX_PRIVATE_PIXELS_H
#define QEL_GFX_PRIVATE_PIXELS_H

#include "qel/core/types.h"

namespace qel {
namespace gfx {
namespace internal {

// One colour channel times alpha / 255, as every reader computes it.
unsigned char premultiply(unsigned char c, unsigned char a);
// Widens the bounds of the pixels that are not fully transparent by (x, y);
// a coordinate of -1 counts as unset.
void widen_bounds(util::Point<int> &top_left, util::Point<int> &bottom_right, int x, int y);

} // namespace internal
} // namespace gfx
} // namespace qel

#endif
