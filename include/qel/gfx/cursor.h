#ifndef QEL_GFX_CURSOR_H
#define QEL_GFX_CURSOR_H

namespace qel {
namespace gfx {

// The custom mouse cursor from "ui/mouse_cursor.png".
void create_mouse_cursors();
void delete_mouse_cursors();

} // namespace gfx
} // namespace qel

#endif
