#ifndef QEL_GFX_GFX_H
#define QEL_GFX_GFX_H

#include <string>
#include <vector>

#include "qel/core/types.h"

namespace qel {
namespace gfx {

// Life cycle: static_start, start, any number of restarts, end (safe to
// call again), static_end.
bool static_start();
// w, h: the game's screen; window_w, window_h: the wanted window, -1 when
// not given. False only when the TrueType engine cannot start.
bool start(int w, int h, bool force_integer_scaling, int window_w, int window_h);
bool restart(int w, int h, bool force_integer_scaling, int window_w, int window_h);
void end();
void static_end();
void reload_fonts();
// The Direct3D device is lost: nothing in video memory can be made.
bool is_d3d_lost();

// Display modes of the adapter, turned like the screen, without duplicates.
std::vector<util::Size<int>> get_supported_video_modes();
util::Size<int> get_desktop_resolution();
// Remembered for every start and restart; applied at once while the video is up.
void set_minimum_window_size(util::Size<int> size);
void set_maximum_window_size(util::Size<int> size);
// Applied now, not remembered.
void real_set_minimum_window_size(util::Size<int> size);
void real_set_maximum_window_size(util::Size<int> size);
// The tablet's press-and-hold gesture on the window; answers success.
bool enable_press_and_hold(bool enable);

} // namespace gfx
} // namespace qel

#endif
