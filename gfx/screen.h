#ifndef QEL_GFX_SCREEN_PRIVATE_H
#define QEL_GFX_SCREEN_PRIVATE_H

#include <cstdint>

#include "qel/core/types.h"

class Cairn_Event;

namespace qel {
namespace gfx {
namespace internal {

// Toward zero, as a single-precision value; out-of-range values end at the
// nearest int instead of being undefined, NaN at 0.
int truncated(float value);
// The nearest int to a value counted in 64 bits.
int clamped(int64_t value);

// A mouse event's position from window to logical pixels; true when it
// lies outside the screen.
bool scale_mouse_event(Cairn_Event *event);

// Lays the GUI screens out for a new logical size; set by the GUI module.
void set_gui_resize_hook(void (*hook)(util::Size<int> size));

// The height, in physical pixels, of what is drawn to: the target image or
// the window.
int target_height();
// Scissoring off on the current target.
void disable_scissor();
// The viewport on the screen's rectangle, or on the whole window.
void set_screen_viewport();
void set_window_viewport();

} // namespace internal
} // namespace gfx
} // namespace qel

#endif
