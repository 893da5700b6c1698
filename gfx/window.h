#ifndef QEL_GFX_WINDOW_H
#define QEL_GFX_WINDOW_H

#include <string>

#include <SDL2/SDL.h>

#include "qel/core/types.h"

namespace qel {
namespace gfx {
namespace internal {

// SDL_GetCurrentDisplayMode of qel::quarn::adapter; the display is ignored.
int My_SDL_GetCurrentDisplayMode(int display, SDL_DisplayMode *mode);

// Where and how the window opens: everything its creation decides from the
// game's size, the configuration, the options and the display.
struct Window_Request {
	int w, h;                      // the game's screen
	int window_w, window_h;        // the wanted window, with the configuration applied
	bool fullscreen;               // with the configuration and the option applied
	bool configured_size;          // false: the game's size, whatever the options say
	int scale;                     // "+scale", 0 when absent
	bool width_given, height_given; // "+width" and "+height", which win over the scale
	int option_w, option_h;
	util::Size<int> minimum_window_size;
	bool first_window;             // neither up nor restarting
	bool hide_window;
	bool opengl;
	int adapter;
	util::Size<int> desktop;       // the adapter's desktop mode
	SDL_Rect bounds;               // the adapter's display
	bool current_mode_known;
	util::Size<int> current_mode;
};

struct Window_Geometry {
	int x, y, w, h;
	Uint32 flags;
	bool fullscreen;
	int scale;       // "+scale" grown until the window reaches the minimum size
	int asked_scale; // "+scale" as given
};

Window_Geometry window_geometry(const Window_Request &request);

// The window and the OpenGL context or Direct3D device behind it, for the
// video start and restarts; window_w and window_h end as the window's size.
// Without configured_size the window takes the game's size, whatever the
// configuration and the options ask.
void create_window(int w, int h, bool force_integer_scaling, int &window_w, int &window_h, bool configured_size);

// A valued option: true, and its decimal value (atoi of the argument after
// it) in value, unless the option is absent or stands last.
bool int_option(const std::string &name, int &value);
// The window's minimum and maximum sizes, where their width is above 0.
void apply_window_limits();
// The press-and-hold property as last asked for, on a new window.
void reapply_press_and_hold();

} // namespace internal
} // namespace gfx
} // namespace qel

#endif
