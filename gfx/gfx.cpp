// The rendering core's life cycle: static start, the video start shared by
// start and restart, restart, and shutdown.
#include "qel/gfx/gfx.h"

#include <algorithm>

#include <SDL2/SDL_ttf.h>

#include "core/libutil.h"
#include "gfx/context.h"
#include "gfx/d3d9/gfx.h"
#include "gfx/d3d9/window.h"
#include "gfx/device.h"
#include "gfx/icons.h"
#include "gfx/image.h"
#include "gfx/opengl/gfx.h"
#include "gfx/opengl/window.h"
#include "gfx/window.h"
#include "qel/assets/font.h"
#include "qel/assets/model.h"
#include "qel/assets/pixel_font.h"
#include "qel/assets/sprite.h"
#include "qel/assets/tilemap.h"
#include "qel/assets/ttf.h"
#include "qel/core/error.h"
#include "qel/core/json.h"
#include "qel/core/libutil.h"
#include "qel/core/mt19937ar.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"
#include "qel/gfx/cursor.h"
#include "qel/gfx/image.h"
#include "qel/gfx/palette.h"
#include "qel/gfx/plasma.h"
#include "qel/gfx/present.h"
#include "qel/gfx/primitives.h"
#include "qel/gfx/screen.h"
#include "qel/gfx/shader.h"
#include "qel/gfx/vertex_cache.h"

namespace qel {
namespace gfx {

using internal::gfx_context;

namespace {

// A program the system opens would start behind an exclusive fullscreen window.
void minimise_exclusive_fullscreen()
{
	// Nothing happens in windowed mode or when there is no window.
	if (gfx_context.fullscreen && gfx_context.window) {
		SDL_MinimizeWindow(gfx_context.window);
	}
}

// Whether the sample count took part in the video start.
bool multisampling_asked()
{
	if (!quarn::multisampling) {
		return false;
	}
	// Under OpenGL a requested sample count always counts; under Direct3D only 2 to 16 do, as
	// multisample_type takes.
	return quarn::opengl || (quarn::aa_samples >= 2 && quarn::aa_samples <= 16);
}

void start_video(int w, int h, bool force_integer_scaling, int window_w, int window_h, bool configured_size)
{
	int adapter;
	// An +adapter value that is negative or past the display count falls back to display 0.
	if (internal::int_option("+adapter", adapter)) {
		quarn::adapter = adapter >= 0 && adapter < SDL_GetNumVideoDisplays() ? adapter : 0;
	}
	// OpenGL is the default, unless the "opengl" argument turns it off.
	quarn::opengl = util::bool_arg(true, quarn::argc, quarn::argv, "opengl");

	if (!quarn::opengl) {
		// Under Direct3D the Direct3D object is made before the window.
		d3d9::create_object();
	}

	internal::create_window(w, h, force_integer_scaling, window_w, window_h, configured_size);

	if (quarn::opengl) {
		opengl::build_shaders();
	}
	else {
		d3d9::prepare_device();
		d3d9::build_shaders();
	}

	// The default shader built above becomes current, and the projection is set for it.
	quarn::current_shader = quarn::default_shader;
	quarn::current_shader->use();
	update_projection();

	set_screen_size(quarn::real_screen_size);
	util::infomsg("Window size: %dx%d, scaled size: %dx%d.\n", quarn::real_screen_size.w, quarn::real_screen_size.h,
		quarn::screen_size.w, quarn::screen_size.h);

	// Any plasma from an earlier start is freed, and the pointer is cleared before gen_plasma, so
	// a throw there leaves no dangling pointer.
	delete gfx_context.plasma_image;
	gfx_context.plasma_image = nullptr;
	gfx_context.plasma_image = gen_plasma(util::rand(0, 10000), 1.0f, 0.0f, quarn::white);

	// Its 64 MiB of texture and its depth buffer are made when a screen
	// transition first uses it, not at every start.
	internal::recreate_work_image();

	SDL_DisplayMode mode;
	// On success SDL's current mode replaces the configured or enumerated refresh rate; on failure
	// the rate stays as it was.
	if (SDL_GetCurrentDisplayMode(quarn::adapter, &mode) == 0) {
		quarn::refresh_rate = mode.refresh_rate;
	}
}

// The Direct3D object stays unless asked for; whatever exists goes, so a
// start that failed half way is taken down as well.
void destroy_window(bool release_d3d)
{
	// release_device returns at once without a device, so this teardown also works after a start
	// that stopped half way.
	internal::destroy_window_icons();
	opengl::destroy_context();
	d3d9::release_device();
	if (gfx_context.window) {
		SDL_DestroyWindow(gfx_context.window);
		gfx_context.window = nullptr;
		gfx_context.hwnd = nullptr;
	}
	if (release_d3d) {
		d3d9::release_object();
	}
}

void delete_shader(Shader *&shader)
{
	// Nulling the pointer after the delete means a repeated end_video deletes nothing twice.
	delete shader;
	shader = nullptr;
}

void end_video()
{
	delete gfx_context.plasma_image;
	gfx_context.plasma_image = nullptr;
	delete gfx_context.work_image;
	gfx_context.work_image = nullptr;
	Vertex_Cache::destroy();
	delete_shader(quarn::default_shader);
	delete_shader(gfx_context.textured_shader);
	delete_shader(quarn::model_shader);
	gfx_context.default_shader = nullptr;
	quarn::current_shader = nullptr;
	// true: the Direct3D object goes as well, unlike restart, which keeps it.
	destroy_window(true);
}

// What a failed video start built, so the next
// try begins from nothing.
void undo_video()
{
	end_video();
}

// Tries the wanted window, then the game's size, then (when the sample
// count took part) the game's size without multisampling.
void start_video_with_retries(int w, int h, bool force_integer_scaling, int window_w, int window_h)
{
	try {
		// The first try uses the wanted window size, marked as configured.
		start_video(w, h, force_integer_scaling, window_w, window_h, true);
		return;
	}
	catch (util::Error &e) {
		util::infomsg("start_video failed: " + e.error_message + "\n");
		util::infomsg("Retrying with default w/h...\n");
		undo_video();
	}
	try {
		// The second try passes -1 by -1 with configured_size false, so the game's own size is
		// used.
		start_video(w, h, force_integer_scaling, -1, -1, false);
		return;
	}
	catch (util::Error &e) {
		undo_video();
		// Without multisampling in play, a third try would repeat the second, so the error goes on
		// to the caller.
		if (!multisampling_asked()) {
			throw;
		}
		util::infomsg("start_video failed: " + e.error_message + "\n");
		util::infomsg("Retrying without multisampling...\n");
	}
	// Multisampling stays off until start reads the configuration again.
	quarn::multisampling = false;
	if (quarn::opengl) {
		// OpenGL's attributes are set again so that the new context is asked for without samples.
		opengl::set_attributes();
	}
	try {
		start_video(w, h, force_integer_scaling, -1, -1, false);
	}
	catch (util::Error &) {
		// A third failure is undone too before the rethrow, so nothing is left half built.
		undo_video();
		throw;
	}
}

// The largest power of two within the screen's smaller side, at least 512.
int glyph_sheet_size()
{
	// With a smaller side of 1080, 512 doubles to 1024 and stops, since 1024 > 540; with 720 it
	// stays 512; with 2160 it reaches 2048.
	int smaller = std::min(quarn::screen_size.w, quarn::screen_size.h);
	int size = 512;
	while (size <= smaller / 2) {
		size *= 2;
	}
	return size;
}

void load_fonts()
{
	try {
		// The TTF font comes first, the pixel font is the fallback, and when both fail there is no
		// font and the error is only logged.
		quarn::font = new TTF(quarn::font_name, quarn::font_size, glyph_sheet_size(), false);
	}
	catch (util::Error &) {
		try {
			quarn::font = new Pixel_Font("font");
		}
		catch (util::Error &e) {
			quarn::font = nullptr;
			util::infomsg(e.error_message + "\n");
		}
	}
}

} // namespace

namespace internal {

bool config_bool(const std::string &path, bool *variable, bool default_value, bool readonly)
{
	return quarn::quarn_json->get_root()->get_nested_bool(path, variable, default_value, true, readonly);
}

int config_int(const std::string &path, int *variable, int default_value, bool readonly)
{
	return quarn::quarn_json->get_root()->get_nested_int(path, variable, default_value, true, readonly);
}

} // namespace internal

bool static_start()
{
	// The hook minimises an exclusive fullscreen window before the system opens something.
	util::internal::set_before_open_with_system(minimise_exclusive_fullscreen);
	gfx_context.inited = false;
	gfx_context.restarting = false;
	gfx_context.mouse_in_window = true;
	// The mutex guards the inited and restarting flags in restart and end.
	gfx_context.draw_mutex = SDL_CreateMutex();

	register_lost_device_callbacks(nullptr, nullptr);
	register_black_bars_callback(nullptr);
	internal::minimum_window_size = util::Size<int>{-1, -1};
	internal::maximum_window_size = util::Size<int>{-1, -1};
	internal::last_gui_size = util::Size<int>{-1, -1};
	internal::last_screen_mode = util::Size<int>{-1, -1};
	// Aspect bounds run from 4:3, about 1.333, to 16:9, about 1.778.
	internal::min_aspect_ratio = 4.0f / 3.0f;
	internal::max_aspect_ratio = 16.0f / 9.0f;
	internal::mouse_cursor_shown = true;
	internal::blending_enabled = true;
	internal::press_and_hold_state = -1;
	gfx_context.work_image = nullptr;
	internal::d3d_count = 0;
	internal::d3d_device_count = 0;
	internal::d3d_device_depth_count = 0;
	internal::d3d_in_scene = false;
	internal::handled_lost = false;
	gfx_context.render_target = nullptr;
	gfx_context.depth_stencil_buffer = nullptr;

	Shader::static_start();
	Vertex_Cache::static_start();
	Image::static_start();
	Sprite::static_start();
	Font::static_start();
	Tilemap::static_start();
	Model::static_start();
	static_start_primitives();
	return true;
}

bool start(int w, int h, bool force_integer_scaling, int window_w, int window_h)
{
	// Each setting is read from the configuration, and then a command-line option may replace it.
	quarn::multisampling = internal::config_bool("quarn>gfx>multisampling", &quarn::multisampling, true, false);
	quarn::multisampling = util::bool_arg(quarn::multisampling, quarn::argc, quarn::argv, "multisampling");
	quarn::aa_samples = internal::config_int("quarn>gfx>aa_samples", &quarn::aa_samples, 4, false);
	internal::int_option("+aa-samples", quarn::aa_samples);
	quarn::refresh_rate = internal::config_int("quarn>gfx>refresh_rate", &quarn::refresh_rate, 0, false);
	internal::int_option("+refresh-rate", quarn::refresh_rate);
	// Depth and stencil wishes are copied at start, so later changes to the public flags take
	// effect only at the next start.
	internal::create_depth_buffer = quarn::create_depth_buffer;
	internal::create_stencil_buffer = quarn::create_stencil_buffer;

	// The renderer is chosen again here because set_attributes must run before start_video creates
	// the window.
	quarn::opengl = util::bool_arg(true, quarn::argc, quarn::argv, "opengl");
	if (quarn::opengl) {
		opengl::set_attributes();
	}

	internal::notifications.clear();
	internal::scaled_w = -1;
	internal::scaled_h = -1;
	internal::total_frames = 0;
	internal::fps = 0;
	internal::fancy_draw_start = 0;
	internal::notification_start_time = 0;
	internal::two_sided_stencil = false;
	internal::depth_write_enabled = false;

	// This throws when every try has failed, so the caller never sees a half-built video.
	start_video_with_retries(w, h, force_integer_scaling, window_w, window_h);

	try {
		// A palette that fails to load is only logged, and the palette size keeps its old value.
		quarn::palette_size = load_default_palette();
	}
	catch (util::Error &e) {
		util::infomsg(e.error_message + "\n");
	}

	internal::use_custom_cursor = util::bool_arg(true, quarn::argc, quarn::argv, "custom-cursor");
	if (internal::use_custom_cursor) {
		create_mouse_cursors();
	}
	internal::set_window_icon();
	SDL_PumpEvents();

	// Set after the video start, so each start begins with the device not lost and no target
	// image.
	gfx_context.d3d_lost = false;
	gfx_context.target_image = nullptr;

	// On TTF_Init failure the video stays up, but inited stays false.
	if (TTF_Init() == -1) {
		return false;
	}
	load_fonts();
	gfx_context.inited = true;
	internal::apply_window_limits();
	return true;
}

bool restart(int w, int h, bool force_integer_scaling, int window_w, int window_h)
{
	// Both flags change under draw_mutex, at the beginning and again at the end.
	SDL_LockMutex(gfx_context.draw_mutex);
	gfx_context.restarting = true;
	gfx_context.inited = false;
	SDL_UnlockMutex(gfx_context.draw_mutex);

	util::Size<int> real = quarn::real_screen_size;
	// In fullscreen at 1920x1080, a 1080x1920 window turns the screen and rebuilds the whole
	// video; the same orientation only makes the window again and keeps the Direct3D object.
	if (gfx_context.fullscreen && (window_w > window_h) != (real.w > real.h)) {
		// A turned screen in real fullscreen: the whole video again.
		internal::handle_lost_device(true, true);
		end_video();
		gfx_context.fullscreen = false;
		// No retries here: an error from start_video goes straight to the caller.
		start_video(w, h, force_integer_scaling, window_w, window_h, true);
	}
	else {
		internal::handle_lost_device(true, true);
		destroy_window(false);
		gfx_context.fullscreen = false;
		internal::create_window(w, h, force_integer_scaling, window_w, window_h, true);
	}

	internal::apply_window_limits();
	internal::reapply_press_and_hold();
	// A full, forced rebuild, matching the full release above.
	internal::handle_found_device(true, true);
	internal::set_window_icon();
	SDL_PumpEvents();
	internal::last_screen_mode = util::Size<int>{-1, -1};

	SDL_LockMutex(gfx_context.draw_mutex);
	gfx_context.restarting = false;
	gfx_context.inited = true;
	SDL_UnlockMutex(gfx_context.draw_mutex);
	return true;
}

void end()
{
	// Everything goes under the lock, so the flags and resources change together.
	SDL_LockMutex(gfx_context.draw_mutex);
	gfx_context.inited = false;
	gfx_context.fullscreen = false;
	Tilemap::release_sheets();
	if (internal::use_custom_cursor) {
		delete_mouse_cursors();
	}
	delete quarn::font;
	quarn::font = nullptr;
	TTF_Quit();
	end_video();
	SDL_UnlockMutex(gfx_context.draw_mutex);
	// Cleared so that a later start and release are not skipped by a stale flag.
	internal::handled_lost = false;
}

void static_end()
{
	util::internal::set_before_open_with_system(nullptr);
	// Restores the hook and frees the mutex made in static_start, in the reverse order.
	SDL_DestroyMutex(gfx_context.draw_mutex);
	gfx_context.draw_mutex = nullptr;
}

void reload_fonts()
{
	// The old font is deleted and cleared first, so a failed reload leaves a null font, not a
	// dangling one.
	delete quarn::font;
	quarn::font = nullptr;
	load_fonts();
}

bool is_d3d_lost()
{
	return gfx_context.d3d_lost;
}

} // namespace gfx
} // namespace qel
