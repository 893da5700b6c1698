// Clearing, the frame's GUI drawing, presentation and what happens around
// it: screenshots, display-mode changes, the screen shake and the frame rate.
#include "qel/gfx/present.h"

#include <cstdio>
#include <cstdlib>

#include "gfx/context.h"
#include "gfx/d3d9/present.h"
#include "gfx/opengl/present.h"
#include "gfx/present.h"
#include "gfx/screen.h"
#include "qel/assets/font.h"
#include "qel/assets/model.h"
#include "qel/assets/sprite.h"
#include "qel/assets/tilemap.h"
#include "qel/core/mt19937ar.h"
#include "qel/core/quarn.h"
#include "qel/gfx/gfx.h"
#include "qel/gfx/cursor.h"
#include "qel/gfx/image.h"
#include "qel/gfx/notifications.h"
#include "qel/gfx/render_state.h"
#include "qel/gfx/screen.h"
#include "qel/ui/gui.h"

#include <glm/gtc/matrix_transform.hpp>

namespace qel {
namespace gfx {

using internal::gfx_context;

namespace {

// Screenshot numbers run from 0 to 999999, the six digits of the file name.
const int max_screenshots = 1000000;

// Draws the bars outside the scaled screen; while null, clear leaves them plain black.
void (*black_bars_callback)(Black_Bar_Type, int, int, int, int) = nullptr;
// Tick at which the current run of counted frames began.
Uint32 fps_start = 0;
float screen_shake_amount = 0.0f;
void (*gui_pre_draw_hook)(gui::GUI *) = nullptr;

void pre_draw(gui::GUI *g)
{
	if (gui_pre_draw_hook) {
		gui_pre_draw_hook(g);
	}
}

void clear_target(SDL_Color colour)
{
	if (quarn::opengl) {
		opengl::clear(colour);
	}
	else {
		d3d9::clear(colour);
	}
}

void restore_screen_scissor()
{
	// get_scissor returns pointers into the stored screen scissor, which disable_scissor does not
	// change.
	int *x, *y, *w, *h;
	get_scissor(&x, &y, &w, &h);
	real_set_scissor(*x, *y, *w, *h);
}

// Draws with a projection over the whole unscaled window, then restores the saved matrices and the
// screen viewport. Example: a 1920×1080 window with x offset 240 gets left bar (0,0,240,1080) and
// right bar (1680,0,240,1080). Pillar bars take precedence over letterbox bars.
void call_black_bars()
{
	glm::mat4 mv, p;
	get_matrices(mv, p);
	set_default_projection(quarn::real_screen_size, util::Point<int>{0, 0}, 1.0f);
	update_projection();
	int ww = quarn::real_screen_size.w, wh = quarn::real_screen_size.h;
	int ox = quarn::screen_offset.x, oy = quarn::screen_offset.y;
	if (ox > 0) {
		black_bars_callback(BLACK_BAR_LEFT, 0, 0, ox, wh);
		black_bars_callback(BLACK_BAR_RIGHT, ww - ox, 0, ox, wh);
	}
	else if (oy > 0) {
		black_bars_callback(BLACK_BAR_TOP, 0, 0, ww, oy);
		black_bars_callback(BLACK_BAR_BOTTOM, 0, wh - oy, ww, oy);
	}
	internal::set_screen_viewport();
	set_matrices(mv, p);
	update_projection();
}

void take_screenshot()
{
	// The request is cleared first, so a failure does not retry on every frame.
	quarn::take_screenshot = false;
	const char *profile = getenv("USERPROFILE");
	const char *folder = profile && profile[0] ? profile : getenv("HOME");
	if (!folder) {
		return;
	}
	std::string path = internal::next_screenshot_path(folder);
	if (path.empty()) {
		return;
	}
	int w, h;
	// Freed with delete[] below whether or not saving works.
	unsigned char *pixels = Image::read_backbuffer(true, &w, &h);
	if (!pixels) {
		return;
	}
	if (Image::save_png(path, pixels, util::Size<int>{w, h}, true)) {
		add_notification("Screenshot saved in home directory!");
	}
	delete[] pixels;
}

void restart_for(util::Size<int> size)
{
	// pointers point into args, which must stay alive until restart returns; the original argv is
	// put back afterwards.
	std::vector<std::string> args = internal::restart_arguments(quarn::argc, quarn::argv, size);
	std::vector<char *> pointers;
	for (std::string &a : args) {
		pointers.push_back(&a[0]);
	}
	pointers.push_back(nullptr);
	int old_argc = quarn::argc;
	char **old_argv = quarn::argv;
	quarn::argc = int(args.size());
	quarn::argv = pointers.data();
	restart(internal::scaled_w, internal::scaled_h, internal::force_integer_scaling, size.w, size.h);
	quarn::argc = old_argc;
	quarn::argv = old_argv;
}

void check_display_mode()
{
	// Only a focused fullscreen window that is not already restarting reacts to mode changes.
	if (!gfx_context.fullscreen || gfx_context.restarting || !gfx_context.window ||
		!(SDL_GetWindowFlags(gfx_context.window) & SDL_WINDOW_INPUT_FOCUS)) {
		return;
	}
	SDL_DisplayMode mode;
	if (SDL_GetCurrentDisplayMode(quarn::adapter, &mode) != 0) {
		return;
	}
	util::Size<int> m = {mode.w, mode.h};
	util::Size<int> &last = internal::last_screen_mode;
	// A width of 0 means no mode has been seen yet, so the first call only records it.
	if (last.w > 0 && (last.w != m.w || last.h != m.h)) {
		util::Size<int> n = m;
		util::Size<int> real = quarn::real_screen_size;
		// On an orientation flip, such as a mode of 1080×1920 with a real size of 1280×720, the
		// real size is kept rotated as 720×1280 when 1280×720 is a supported mode.
		if ((m.w > m.h) != (real.w > real.h)) {
			for (const util::Size<int> &supported : get_supported_video_modes()) {
				if (supported.w == real.w && supported.h == real.h) {
					n = util::Size<int>{real.h, real.w};
					break;
				}
			}
		}
		if (n.w != real.w || n.h != real.h) {
			restart_for(n);
		}
	}
	last = m;
}

// The rate in white, thickened, with a black core.
void draw_fps()
{
	glm::mat4 mv, p;
	get_matrices(mv, p);
	set_default_projection(quarn::screen_size, quarn::screen_offset, quarn::scale);
	update_projection();
	std::string text = std::to_string(internal::fps);
	// Sixteen white copies at offsets 0..3 thicken the text, and black copies at rows 1 and 2 form
	// the core.
	for (int x = 0; x < 4; x++) {
		for (int y = 0; y < 4; y++) {
			quarn::font->draw(quarn::white, text, util::Point<float>{float(x), float(y)}, true, false, true, false);
		}
	}
	for (int x = 0; x < 4; x++) {
		for (int y = 1; y < 3; y++) {
			quarn::font->draw(quarn::black, text, util::Point<float>{float(x), float(y)}, true, false, true, false);
		}
	}
	set_matrices(mv, p);
	update_projection();
}

void present()
{
	if (quarn::opengl) {
		opengl::flip();
	}
	else {
		d3d9::flip();
	}
}

} // namespace

namespace internal {

std::string next_screenshot_path(const std::string &folder)
{
	// Returns the first name that cannot be opened for reading, or an empty string once all
	// million exist.
	for (int i = 0; i < max_screenshots; i++) {
		char name[1000];
		snprintf(name, sizeof(name), "%s/quarn-screenshot-%06d.png", folder.c_str(), i);
		FILE *f = fopen(name, "rb");
		if (!f) {
			return name;
		}
		fclose(f);
	}
	return "";
}

std::vector<std::string> restart_arguments(int argc, char **argv, util::Size<int> size)
{
	std::vector<std::string> args;
	// Drops any earlier +width or +height with its value. Example: "game +width 800" with size
	// 1920×1080 becomes "game +width 1920 +height 1080 +fullscreen".
	for (int i = 0; i < argc && argv[i]; i++) {
		std::string a = argv[i];
		if (a == "+width" || a == "+height") {
			i++; // its value, when there is one
			continue;
		}
		args.push_back(a);
	}
	args.insert(args.end(), {"+width", std::to_string(size.w), "+height", std::to_string(size.h), "+fullscreen"});
	return args;
}

void count_frame(Uint32 now)
{
	// The first frame of a window sets its start tick.
	if (total_frames == 0) {
		fps_start = now;
	}
	total_frames++;
	if (total_frames > 100) {
		// A window of frames within one millisecond has no rate to show.
		Uint32 elapsed = now - fps_start;
		if (elapsed > 0) {
			// The rate is set once 101 frames have been counted. Example: 101 frames over 1684 ms
			// give int(59.98) = 59.
			fps = int(total_frames / (elapsed / 1000.0));
		}
		total_frames = 0;
		fps_start = now;
	}
}

int get_fps()
{
	return fps;
}

void set_gui_pre_draw_hook(void (*hook)(gui::GUI *gui))
{
	gui_pre_draw_hook = hook;
}

} // namespace internal

void clear(SDL_Color colour)
{
	// On the back buffer the whole window is cleared black first, with bars drawn if a callback is
	// set. Then only the screen viewport gets the colour. A target image gets the colour alone.
	if (!gfx_context.target_image) {
		internal::disable_scissor();
		// Direct3D clears only inside the viewport.
		internal::set_window_viewport();
		clear_target(quarn::black);
		if (black_bars_callback && gfx_context.inited) {
			call_black_bars();
		}
		internal::set_screen_viewport();
		restore_screen_scissor();
	}
	clear_target(colour);
}

void clear_depth_buffer(float value)
{
	bool back_buffer = !gfx_context.target_image;
	// Like clear, on the back buffer the depth clear covers the whole window, then the screen
	// viewport and scissor return.
	if (back_buffer) {
		internal::disable_scissor();
		internal::set_window_viewport();
	}
	if (quarn::opengl) {
		opengl::clear_depth(value);
	}
	else {
		d3d9::clear_depth(value);
	}
	if (back_buffer) {
		internal::set_screen_viewport();
		restore_screen_scissor();
	}
}

void clear_stencil_buffer(int value)
{
	// Without a created stencil buffer there is nothing to clear.
	if (!internal::create_stencil_buffer) {
		return;
	}
	if (quarn::opengl) {
		opengl::clear_stencil(value);
	}
	else {
		d3d9::clear_stencil(value);
	}
}

void clear_buffers()
{
	clear(quarn::black);
	// Depth writes are turned on first so the depth clear is not masked out.
	enable_depth_write(true);
	clear_depth_buffer(1.0f);
	clear_stencil_buffer(0);
}

void draw_guis()
{
	std::vector<gui::GUI *> &guis = quarn::guis;
	if (guis.empty()) {
		return;
	}
	gui::GUI *top = guis.back();
	// A fullscreen top screen hides the rest, so it is the only one drawn.
	if (top && top->is_fullscreen()) {
		pre_draw(top);
		top->draw_back();
		top->draw();
		top->draw_fore();
		return;
	}
	// Drawing may add or remove screens: the stack is read again each time;
	// null entries are skipped.
	auto at = [&](size_t i) { return i < guis.size() ? guis[i] : nullptr; };
	for (size_t i = 0; i < guis.size(); i++) {
		if (at(i)) {
			pre_draw(at(i));
		}
		if (at(i)) {
			at(i)->draw_back();
		}
		if (at(i)) {
			at(i)->draw();
		}
		if (at(i)) {
			at(i)->draw_fore();
		}
	}
}

void flip()
{
	// The screenshot reads the back buffer before present swaps it away; the frame rate is drawn
	// last, on top of everything.
	if (quarn::take_screenshot) {
		take_screenshot();
	}
	check_display_mode();
	if (!gfx_context.restarting && internal::show_fps && quarn::font && (quarn::opengl || !gfx_context.d3d_lost)) {
		draw_fps();
	}
	present();
	// Shaking after present moves the matrices that the next frame is drawn with.
	apply_screen_shake();
	internal::count_frame(quarn::get_ticks());
	set_custom_mouse_cursor();
	if (!quarn::opengl) {
		d3d9::restore_depth_stencil_surface();
	}
}

void screen_shake(float amount, Uint32 duration)
{
	screen_shake_amount = amount;
	// The shake lasts until this tick; a later call replaces both the amount and the end.
	internal::screen_shake_end = quarn::get_ticks() + duration;
}

void apply_screen_shake()
{
	Uint32 now = quarn::get_ticks();
	if (now < internal::screen_shake_end) {
		// The unshaken matrices are saved once at the start. Each frame translates from them, so
		// offsets never add up.
		if (!quarn::using_screen_shake) {
			quarn::using_screen_shake = true;
			internal::screen_shake_mv = internal::modelview;
			internal::screen_shake_p = internal::proj;
		}
		// Offsets lie in [-amount, amount]: with amount 4, a draw of 1500 gives (1.5 - 1) × 4 = 2.
		float dx = float((util::rand(0, 2000) / 1000.0 - 1.0) * screen_shake_amount);
		float dy = float((util::rand(0, 2000) / 1000.0 - 1.0) * screen_shake_amount);
		quarn::screen_shake_save = util::Point<float>{dx, dy};
		internal::modelview = glm::translate(internal::screen_shake_mv, glm::vec3(dx, dy, 0.0f));
		internal::proj = internal::screen_shake_p;
	}
	else if (quarn::using_screen_shake) {
		quarn::using_screen_shake = false;
		// When the shake ends, the saved matrices come back once; later calls return without
		// touching the projection.
		internal::modelview = internal::screen_shake_mv;
		internal::proj = internal::screen_shake_p;
	}
	else {
		return;
	}
	update_projection();
}

void update_animations()
{
	// Tilemaps, then sprites, then models advance their animations once per call.
	Tilemap::update_all();
	Sprite::update_all();
	Model::update_all();
}

void register_lost_device_callbacks(void (*lost)(), void (*found)())
{
	// Stores the callbacks for the device-loss handling elsewhere; either may be null.
	internal::lost_device_callback = lost;
	internal::found_device_callback = found;
}

void get_lost_device_callbacks(void (**lost)(), void (**found)())
{
	*lost = internal::lost_device_callback;
	*found = internal::found_device_callback;
}

void register_black_bars_callback(void (*callback)(Black_Bar_Type type, int x, int y, int w, int h))
{
	// Passing null turns bar drawing off again.
	black_bars_callback = callback;
}

} // namespace gfx
} // namespace qel
