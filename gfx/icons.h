#ifndef QEL_GFX_PRIVATE_ICONS_H
#define QEL_GFX_PRIVATE_ICONS_H

namespace qel {
namespace gfx {
namespace internal {

// The window's small and big icons, made at start and at every restart.
void set_window_icon();
// Gone with the window.
void destroy_window_icons();

} // namespace internal
} // namespace gfx
} // namespace qel

#endif
