#ifndef QEL_UI_GUI_HOOKS_H
#define QEL_UI_GUI_HOOKS_H

namespace qel {
namespace gui {
namespace internal {

// Lets the rendering core lay the screens out for a new screen size.
void install_resize_hook();

} // namespace internal
} // namespace gui
} // namespace qel

#endif
