// The rendering context and the module state of the rendering core, apart
// from its life cycle so that readers of the state need not pull it in.
#include "gfx/context.h"

namespace qel {
namespace gfx {
namespace internal {

GFX_Context gfx_context;

IDirect3D9 *d3d = nullptr;
D3DPRESENT_PARAMETERS d3d_pp;
bool d3d_in_scene = false;
int d3d_count = 0, d3d_device_count = 0, d3d_device_depth_count = 0;
bool create_depth_buffer = false, create_stencil_buffer = false;
bool use_custom_cursor = false;
bool handled_lost = false;
float min_aspect_ratio = 0.0f, max_aspect_ratio = 0.0f;
util::Size<int> minimum_window_size, maximum_window_size;
util::Size<int> last_gui_size, last_screen_mode;
void (*lost_device_callback)() = nullptr;
void (*found_device_callback)() = nullptr;
bool mouse_cursor_shown = false, blending_enabled = false;
int press_and_hold_state = -1;
bool two_sided_stencil = false, depth_write_enabled = false;
bool vsync = false, show_fps = false, force_integer_scaling = false;
int scaled_w = -1, scaled_h = -1;
int configured_window_w = 0, configured_window_h = 0;
int total_frames = 0, fps = 0;
std::deque<std::string> notifications;
Uint32 notification_start_time = 0, fancy_draw_start = 0;
Uint32 screen_shake_end = 0;
glm::mat4 modelview(1.0f), proj(1.0f), default_modelview(1.0f), default_proj(1.0f);
glm::mat4 screen_shake_mv(1.0f), screen_shake_p(1.0f);

} // namespace internal
} // namespace gfx
} // namespace qel
