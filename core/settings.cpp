// The engine-wide settings: zero, false, null or empty until start-up fills
// them, except error_level.
#include "qel/core/quarn.h"

namespace qel {
namespace quarn {

// Filled by set_arguments, which points them into its own copies of the strings; argv ends with a
// null entry.
int argc = 0;
char **argv = nullptr;

bool opengl = false;
SDL_Color black, white, magenta, transparent;
SDL_Color interface_bg, interface_highlight, interface_text;
SDL_Color interface_text_shadow, interface_edit_fg, interface_edit_bg;
// An empty game_name makes the log tags use a fixed default name.
std::string window_title, organisation_name, game_name;
std::string font_name;
int font_size = 0;
gfx::Font *font = nullptr;
bool create_depth_buffer = false, create_stencil_buffer = false;
util::Size<int> depth_buffer_size;
bool scale_mouse_cursor = false;
util::Point<int> cursor_hotspot;
bool hide_window = false;
double music_volume = 0.0, sfx_volume = 0.0;
int samplerate = 0;
int key_l = 0, key_r = 0, key_u = 0, key_d = 0;
int fullscreen_key = 0, devsettings_key = 0, screenshot_key = 0;
bool take_screenshot = false;
bool convert_directions_to_focus_events = false;
bool mouse_button_repeats = false;
int mouse_button_repeat_max_movement = 0;
bool force_tablet = false;
float joystick_activate_threshold = 0.0f, joystick_deactivate_threshold = 0.0f;
void (*joystick_disconnect_callback)() = nullptr;
int notification_duration = 0, notification_fade_duration = 0;
// When set, static_start opens log.txt in the appdata folder.
bool logging = false;
int logic_rate = 0;
bool use_cwd = false;
// When false, log lines carry no "name (LEVEL): " prefix.
bool log_tags = false;
// Starts at 1 so that only errors are echoed to stdout. Each level echoes when error_level is
// above its threshold: errors above 0, info above 1, debug above 2, verbose above 3. basic_start
// may replace it from "+error-level N".
int error_level = 1;
int tile_size = 0;
int devsettings_num_rows = 0, devsettings_max_width = 0;
// printGLerror reports nothing unless this is set.
bool debug = false;
bool linear_filtering = false;
int refresh_rate = 0, adapter = 0;
int aa_samples = 0;
bool multisampling = false;
float black_bar_percent = 0.0f, z_add = 0.0f;

util::Size<int> screen_size, real_screen_size;
util::Point<int> screen_offset;
float scale = 0.0f;
SDL_Color palette[256];
int palette_size = 0;
IDirect3DDevice9 *d3d_device = nullptr;
gfx::Shader *default_shader = nullptr, *model_shader = nullptr, *current_shader = nullptr;
bool using_screen_shake = false;
util::Point<float> screen_shake_save = {0.0f, 0.0f};

// When not null, open_file, close_file and free_data all go through this archive instead of the
// filesystem.
util::ZOK *zok = nullptr;
util::JSON *quarn_json = nullptr;
audio::MML *widget_sfx = nullptr;
audio::MML *music = nullptr;
std::vector<gui::GUI *> guis;
Cairn_Event *cairn_event = nullptr;
input::Focus_Event *focus_event = nullptr;

int timer_event_id = 0;
bool quitting = false, waiting_for_fullscreen_change = false;
Uint32 last_mouse_event = 0;
bool joystick_was_connected = false;
bool joy_lb = false, joy_rb = false;

int zok_extra_bytes_after_exe_data = 0;

} // namespace quarn
} // namespace qel
