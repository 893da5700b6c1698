#ifndef QEL_UI_GUI_HOOKS_H
#define QEL_UI_GUI_HOOKS_H

namespace qel {
namespace gui {
namespace internal {

// Lets the rendering core lay the screens out for a new screen size and
// start their transition clocks before they first draw.
void install_hooks();

} // namespace internal
} // namespace gui
} // namespace qel

#endif
