#ifndef QEL_GFX_CURSOR_H
#define QEL_GFX_CURSOR_H

namespace qel {
namespace gfx {

// The custom mouse cursor from "ui/mouse_cursor.png".
void create_mouse_cursors();
void delete_mouse_cursors();
// Whether the pointer should be visible; applied by flip and
// set_custom_mouse_cursor.
void show_mouse_cursor(bool shown);
// Visibility and the custom cursor, now.
void set_custom_mouse_cursor();

} // namespace gfx
} // namespace qel

#endif
