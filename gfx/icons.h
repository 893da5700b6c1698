#ifndef QEL_GFX_PRIVATE_ICONS_H
#define QEL_GFX_PRIVATE_ICONS_H

#include <SDL2/SDL.h>

#include "qel/core/types.h"
#include "win32/types.h"

namespace qel {
namespace gfx {
namespace internal {

// The window's small and big icons, made at start and at every restart.
void set_window_icon();
// Gone with the window.
void destroy_window_icons();
// The big icon's side for a task bar that high on that system version
// (0 asks for a file that does not exist).
int big_icon_size(int taskbar_height, int major_version);
// The system's major version, which the size rule reads; not 6 here.
extern int system_major_version;
// An icon from RGBA pixels with rows bottom-up: top row first, each pixel
// opaque or fully transparent (black). The caller frees it.
SDL_Surface *win_create_icon(HWND window, const unsigned char *pixels, util::Size<int> size, int hot_x, int hot_y,
	bool is_cursor);

} // namespace internal
} // namespace gfx
} // namespace qel

#endif
