#ifndef QEL_GFX_SCREEN_H
#define QEL_GFX_SCREEN_H

#include "qel/core/types.h"

namespace qel {
namespace gfx {

// Fits the game's screen into a window of that drawable size.
void set_screen_size(util::Size<int> size);
// Binds the current shader and uploads "modelview" and "proj".
void update_projection();

} // namespace gfx
} // namespace qel

#endif
