#ifndef QEL_CORE_QUARN_H
#define QEL_CORE_QUARN_H

#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "qel/core/types.h"

class IDirect3DDevice9;
class Cairn_Event;

namespace qel {
namespace util { class ZOK; class JSON; }
namespace gfx { class Font; class Shader; }
namespace audio { class MML; }
namespace gui { class GUI; }
namespace input { class Focus_Event; }

// The engine module: its life cycle, and the engine-wide settings that every
// subsystem reads at the moment of use.
namespace quarn {

// Life cycle.
bool static_start(int sdl_flags);
bool static_start_all(int sdl_flags);
bool start();
bool start_all(int w, int h, bool force_integer_scaling, int window_w, int window_h);
void end();
void end_all();
void static_end();
void static_end_all();

// Another thread (the synthesiser's pass counting) asks the process to end:
// SDL_QUIT is pushed, and the main thread calls exit(0) at its next call
// into the engine, through exit_if_requested.
void request_exit();
void exit_if_requested();

// The millisecond clock that timed rules read (frame rate, notifications,
// repeats, transitions): SDL_GetTicks unless a test sets its own; null
// gives SDL_GetTicks back.
Uint32 get_ticks();
void set_tick_function(Uint32 (*ticks)());

// Event handling: the engine's event for an SDL event (type 0: nothing for
// the game), and the queue of events the engine gives back later. Every
// answer points at one shared event, valid until the next call.
Cairn_Event *handle_event(SDL_Event *event);
// The next queued event, handled like a fresh one; null when none is left.
Cairn_Event *pop_pushed_event();
void push_event(Cairn_Event event);
// Once per logic tick: input repeats and hot-plug, then the screen stack.
// False, doing nothing, while quitting or waiting for a fullscreen change.
bool update();

// Command line, set by the program before start-up.
extern int argc;
extern char **argv;
// Points argc and argv at copies of the arguments, kept until the next call.
void set_arguments(const std::vector<std::string> &args);

// Configuration.
extern bool opengl;
extern SDL_Color black, white, magenta, transparent;
extern SDL_Color interface_bg, interface_highlight, interface_text;
extern SDL_Color interface_text_shadow, interface_edit_fg, interface_edit_bg;
extern std::string window_title, organisation_name, game_name;
extern std::string font_name;
extern int font_size;
extern gfx::Font *font;
extern bool create_depth_buffer, create_stencil_buffer;
extern util::Size<int> depth_buffer_size;
extern bool scale_mouse_cursor;
extern util::Point<int> cursor_hotspot;
extern bool hide_window;
extern double music_volume, sfx_volume;
extern int samplerate;
extern int key_l, key_r, key_u, key_d;
extern int fullscreen_key, devsettings_key, screenshot_key;
extern bool take_screenshot;
extern bool convert_directions_to_focus_events;
extern bool mouse_button_repeats;
extern int mouse_button_repeat_max_movement;
extern bool force_tablet;
extern float joystick_activate_threshold, joystick_deactivate_threshold;
extern void (*joystick_disconnect_callback)();
extern int notification_duration, notification_fade_duration;
extern bool logging;
extern int logic_rate;
extern bool use_cwd;
extern bool log_tags;
extern int error_level;
extern int tile_size;
extern int devsettings_num_rows, devsettings_max_width;
extern bool debug;
extern bool linear_filtering;
extern int refresh_rate, adapter;
extern int aa_samples;
extern bool multisampling;
extern float black_bar_percent, z_add;

// Measured or created by the rendering core.
extern util::Size<int> screen_size, real_screen_size;
extern util::Point<int> screen_offset;
extern float scale;
extern SDL_Color palette[256];
extern int palette_size;
extern IDirect3DDevice9 *d3d_device;
extern gfx::Shader *default_shader, *model_shader, *current_shader;
// A screen shake is running (its matrices are saved), and this frame's offset.
extern bool using_screen_shake;
extern util::Point<float> screen_shake_save;

// Run-time objects of one run of the engine.
extern util::ZOK *zok;
extern util::JSON *quarn_json;
extern audio::MML *widget_sfx;
extern audio::MML *music;
extern std::vector<gui::GUI *> guis;
extern Cairn_Event *cairn_event;
extern input::Focus_Event *focus_event;
extern std::vector<Cairn_Event> pushed_events;

// Event-handling state.
extern int timer_event_id;
extern bool quitting, waiting_for_fullscreen_change;
extern Uint32 last_mouse_event;
extern bool joystick_was_connected;
extern bool joy_lb, joy_rb;

extern int zok_extra_bytes_after_exe_data;

} // namespace quarn
} // namespace qel

#endif
