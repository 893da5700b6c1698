#ifndef QEL_GFX_GFX_H
#define QEL_GFX_GFX_H

#include <deque>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <glm/glm.hpp>

#include "d3d9/d3d9.h"
#include "qel/core/types.h"

namespace qel {
namespace gfx {

class Image;
class Shader;

// The one rendering context of the process.
struct GFX_Context {
	bool inited;              // the video is up and usable
	bool fullscreen;          // real (exclusive) fullscreen
	bool fullscreen_window;   // borderless desktop-fullscreen window
	Image *target_image;      // current render target, null for the back buffer
	Image *work_image;        // 4096 by 4096 target for screen transitions
	Image *plasma_image;
	SDL_Window *window;
	Uint32 window_id;
	bool restarting;          // a restart is re-creating the window
	SDL_GLContext opengl_context;
	SDL_mutex *draw_mutex;
	bool mouse_in_window;
	Shader *textured_shader;  // the default vertex part with the textured fragment part
	Shader *default_shader;   // the same as qel::quarn::default_shader
	HWND hwnd;
	bool d3d_lost;
	IDirect3DSurface9 *render_target;        // the back buffer's colour surface
	IDirect3DSurface9 *depth_stencil_buffer; // the back buffer's depth-stencil surface
};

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

namespace internal {

extern GFX_Context gfx_context;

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

// The graphics keys, read from the root of qel::quarn::quarn_json: the key's
// value, or the default, which is added when the key is missing; the
// variable is bound to the key.
bool config_bool(const std::string &path, bool *variable, bool default_value, bool readonly);
int config_int(const std::string &path, int *variable, int default_value, bool readonly);
// A valued option: true, and its decimal value (atoi of the argument after
// it) in value, unless the option is absent or stands last.
bool int_option(const std::string &name, int &value);
// The window's minimum and maximum sizes, where their width is above 0.
void apply_window_limits();
// The press-and-hold property as last asked for, on a new window.
void reapply_press_and_hold();

// Direct3D present parameters for a back buffer of that size.
void fill_d3d_pp(int w, int h);
// The first scene and the initial Direct3D state.
void set_initial_d3d_state();
// The back buffer's depth-stencil surface, when one is wanted; throws.
void d3d_create_depth_buffer();
// Scenes pair: a scene begins only outside one and ends only inside one.
void d3d_begin_scene();
void d3d_end_scene();
// Reset with d3d_pp, after ending the scene (a device resets only outside one).
HRESULT d3d_reset();

// Module state of the rendering core, each defined once for all its Parts.
extern IDirect3D9 *d3d;
extern D3DPRESENT_PARAMETERS d3d_pp;
extern bool d3d_in_scene;
extern int d3d_count, d3d_device_count, d3d_device_depth_count;
extern bool create_depth_buffer, create_stencil_buffer; // taken by start
extern bool use_custom_cursor;
extern bool handled_lost;
extern float min_aspect_ratio, max_aspect_ratio;
extern util::Size<int> minimum_window_size, maximum_window_size;
extern util::Size<int> last_gui_size, last_screen_mode;
extern void (*lost_device_callback)();
extern void (*found_device_callback)();
extern bool mouse_cursor_shown, blending_enabled;
extern int press_and_hold_state; // -1 never set, 1 enabled, 0 disabled
extern bool two_sided_stencil, depth_write_enabled;
extern bool vsync, show_fps, force_integer_scaling;
extern int scaled_w, scaled_h;
extern int configured_window_w, configured_window_h; // bound to "quarn>gfx>width" and "height"
extern int total_frames, fps;
extern std::deque<std::string> notifications;
extern Uint32 notification_start_time, fancy_draw_start;
extern Uint32 screen_shake_end;
extern glm::mat4 modelview, proj, default_modelview, default_proj, screen_shake_mv, screen_shake_p;

} // namespace internal

} // namespace gfx
} // namespace qel

#endif
