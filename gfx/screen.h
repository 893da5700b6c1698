#ifndef QEL_GFX_SCREEN_PRIVATE_H
#define QEL_GFX_SCREEN_PRIVATE_H

#include "qel/core/types.h"

class Cairn_Event;

namespace qel {
namespace gfx {
namespace internal {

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
