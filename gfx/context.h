#ifndef QEL_GFX_CONTEXT_H
#define QEL_GFX_CONTEXT_H

#include <deque>
#include <string>

#include <SDL2/SDL.h>
#include <glm/glm.hpp>

#include "d3d9/d3d9.h"
#include "qel/core/types.h"

// The rendering core's module state, shared by the engine's own modules.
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

namespace internal {


extern GFX_Context gfx_context;

// The graphics keys, read from the root of qel::quarn::quarn_json: the key's
// value, or the default, which is added when the key is missing; the
// variable is bound to the key.
bool config_bool(const std::string &path, bool *variable, bool default_value, bool readonly);
int config_int(const std::string &path, int *variable, int default_value, bool readonly);
// Module state of the rendering core, each defined once and shared by all its files.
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
