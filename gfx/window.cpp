// The window and the rendering device behind it, and the window's queries
// and settings.
#include "gfx/window.h"

#include <algorithm>
#include <utility>

#include "gfx/context.h"
#include "gfx/d3d9/window.h"
#include "gfx/opengl/window.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"
#include "qel/gfx/gfx.h"
#include "win32/window.h"

namespace qel {
namespace gfx {

using internal::gfx_context;

namespace {

const char *const press_and_hold_property = "MicrosoftTabletPenServiceProperty";

// Answers {0, 0} when SDL cannot read the adapter's desktop mode, so callers see a non-positive
// size rather than an error.
util::Size<int> desktop_size(int adapter)
{
	SDL_DisplayMode mode;
	if (SDL_GetDesktopDisplayMode(adapter, &mode) != 0) {
		return util::Size<int>{0, 0};
	}
	return util::Size<int>{mode.w, mode.h};
}

} // namespace

namespace internal {

bool int_option(const std::string &name, int &value)
{
	int i = util::check_args(quarn::argc, quarn::argv, name);
	// A negative index is treated as the option being absent; the option must also have an
	// argument after it to read.
	if (i < 0 || i + 1 >= quarn::argc) {
		return false;
	}
	// atoi gives 0 for a non-numeric argument, and the option still counts as given.
	value = atoi(quarn::argv[i + 1]);
	return true;
}

int My_SDL_GetCurrentDisplayMode(int, SDL_DisplayMode *mode)
{
	return SDL_GetCurrentDisplayMode(quarn::adapter, mode);
}

// Works only from the request and never touches SDL or globals, so the geometry for a given set of
// inputs can be worked out on its own.
Window_Geometry window_geometry(const Window_Request &r)
{
	Window_Geometry g = {};
	g.fullscreen = r.fullscreen;
	int w = r.window_w;
	int h = r.window_h;
	if (r.configured_size) {
		// Example: a 320x180 game at "+scale 2" with an 800x600 minimum gives 640x360, then
		// 960x540, then 1280x720. The loop stops at scale 4, and asked_scale stays 2.
		if (r.scale > 0 && r.w > 0 && r.h > 0) {
			g.asked_scale = g.scale = r.scale;
			w = r.w * g.scale;
			h = r.h * g.scale;
			while (w < r.minimum_window_size.w || h < r.minimum_window_size.h) {
				g.scale++;
				w += r.w;
				h += r.h;
			}
		}
		// An explicit "+width" or "+height" replaces only its own side of the scaled size.
		if (r.width_given) {
			w = r.option_w;
		}
		if (r.height_given) {
			h = r.option_h;
		}
	}
	// Negative window sizes together with a non-positive game size leave nothing to open a window
	// at, so the window goes fullscreen.
	if (w < 0 && h < 0 && r.w <= 0 && r.h <= 0) {
		g.fullscreen = true;
	}
	// A windowed request with either side non-positive falls back to the game's size.
	if (!g.fullscreen && (w <= 0 || h <= 0)) {
		w = r.w;
		h = r.h;
	}

	g.flags = g.fullscreen ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_RESIZABLE;
	if (r.opengl) {
		g.flags |= SDL_WINDOW_OPENGL;
	}
	if (r.hide_window) {
		g.flags |= SDL_WINDOW_HIDDEN;
	}

	// A quarter of the free space higher than centred; a window taller than
	// the desktop starts at its top.
	int offset = 0;
	// Example: on a 1080-high desktop with a 720-high window, (1080 - 720) / 2 = 180, and 180 *
	// 0.75 gives 135. The integer division runs before the multiplication.
	if (h > 0) {
		offset = std::max(0, static_cast<int>(((r.desktop.h - h) / 2) * 0.75));
	}

	// Only the first fullscreen window is turned to the current mode's orientation. For example,
	// 720x1280 against a 1920x1080 mode becomes 1280x720.
	if (r.first_window && g.fullscreen && r.current_mode_known &&
		(r.current_mode.w > r.current_mode.h) != (w > h)) {
		std::swap(w, h);
	}

	if (g.fullscreen) {
		g.x = r.bounds.x;
		g.y = r.bounds.y;
		if (w <= 0 || h <= 0) {
			w = r.desktop.w;
			h = r.desktop.h;
		}
	}
	else {
		// Centred across the adapter's display; only y uses the offset, measured from the
		// display's top.
		g.x = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(r.adapter));
		g.y = r.bounds.y + offset;
	}
	g.w = w;
	g.h = h;
	return g;
}

void create_window(int w, int h, bool force_integer_scaling, int &window_w, int &window_h, bool configured_size)
{
	GFX_Context &c = gfx_context;
	quarn::opengl = util::bool_arg(true, quarn::argc, quarn::argv, "opengl");

	c.fullscreen = config_bool("quarn>gfx>fullscreen", &c.fullscreen, false, true);
	vsync = config_bool("quarn>gfx>vsync", &vsync, true, true);
	show_fps = config_bool("quarn>gfx>show_fps", &show_fps, false, false);
	if (configured_size) {
		configured_window_w = config_int("quarn>gfx>width", &configured_window_w, window_w, false);
		configured_window_h = config_int("quarn>gfx>height", &configured_window_h, window_h, false);
		// The configured size defaults to the caller's window_w and window_h when the
		// configuration has none.
		window_w = configured_window_w;
		window_h = configured_window_h;
	}

	quarn::using_screen_shake = false;
	screen_shake_end = quarn::get_ticks();

	c.fullscreen = util::bool_arg(c.fullscreen, quarn::argc, quarn::argv, "fullscreen");
	vsync = util::bool_arg(vsync, quarn::argc, quarn::argv, "vsync");
	show_fps = util::bool_arg(show_fps, quarn::argc, quarn::argv, "fps");

	c.fullscreen_window = false;
	internal::force_integer_scaling = force_integer_scaling;
	scaled_w = w;
	scaled_h = h;

	Window_Request request = {};
	request.w = w;
	request.h = h;
	request.window_w = window_w;
	request.window_h = window_h;
	request.fullscreen = c.fullscreen;
	request.configured_size = configured_size;
	// The request is zero-initialised, so a missing "+scale" leaves 0 and window_geometry skips
	// scaling.
	int_option("+scale", request.scale);
	request.width_given = int_option("+width", request.option_w);
	request.height_given = int_option("+height", request.option_h);
	request.minimum_window_size = minimum_window_size;
	// Restarts and later windows keep the size they are given, without the orientation swap.
	request.first_window = !c.inited && !c.restarting;
	request.hide_window = quarn::hide_window;
	request.opengl = quarn::opengl;
	request.adapter = quarn::adapter;
	request.desktop = desktop_size(quarn::adapter);
	// Zeroed bounds place a fullscreen window at 0, 0 when SDL cannot read the display.
	if (SDL_GetDisplayBounds(quarn::adapter, &request.bounds) != 0) {
		request.bounds = SDL_Rect{0, 0, 0, 0};
	}
	SDL_DisplayMode mode;
	// When the current mode cannot be read, current_mode_known stays false and the orientation
	// swap is skipped.
	if (My_SDL_GetCurrentDisplayMode(quarn::adapter, &mode) == 0) {
		request.current_mode_known = true;
		request.current_mode = util::Size<int>{mode.w, mode.h};
	}

	Window_Geometry g = window_geometry(request);
	if (g.scale != g.asked_scale) {
		util::infomsg("Changing scale to %d (%d too small!)\n", g.scale, g.asked_scale);
	}
	// window_geometry may have forced fullscreen on, so the context takes its answer.
	c.fullscreen = g.fullscreen;
	window_w = g.w;
	window_h = g.h;

	c.window = SDL_CreateWindow(quarn::window_title.c_str(), g.x, g.y, g.w, g.h, g.flags);
	if (!c.window) {
		// SDL's own message is carried into the exception so the cause is reported.
		throw util::Error(std::string("SDL_CreateWindow failed (") + SDL_GetError() + ")");
	}
	c.hwnd = c.window;
	platform::paint_window(c.hwnd, quarn::black, window_w, window_h);
	c.window_id = SDL_GetWindowID(c.window);

	util::Size<int> drawable = {window_w, window_h};
	if (quarn::opengl) {
		opengl::create_context(drawable);
	}
	else {
		d3d9::create_device(drawable);
	}
	// Recorded only after the OpenGL context or Direct3D device has been created for the window.
	quarn::real_screen_size = drawable;
}

void apply_window_limits()
{
	if (minimum_window_size.w > 0) {
		SDL_SetWindowMinimumSize(gfx_context.window, minimum_window_size.w, minimum_window_size.h);
	}
	if (maximum_window_size.w > 0) {
		SDL_SetWindowMaximumSize(gfx_context.window, maximum_window_size.w, maximum_window_size.h);
	}
}

} // namespace internal

std::vector<util::Size<int>> get_supported_video_modes()
{
	// Stays -1 when neither the fullscreen screen size nor the current mode is known, and then no
	// mode is turned.
	util::Size<int> reference = {-1, -1};
	SDL_DisplayMode mode;
	if ((gfx_context.inited || gfx_context.restarting) && gfx_context.fullscreen) {
		reference = quarn::real_screen_size;
	}
	else if (internal::My_SDL_GetCurrentDisplayMode(quarn::adapter, &mode) == 0) {
		reference = util::Size<int>{mode.w, mode.h};
	}
	std::vector<util::Size<int>> modes;
	int count = SDL_GetNumDisplayModes(quarn::adapter);
	for (int i = 0; i < count; i++) {
		if (SDL_GetDisplayMode(quarn::adapter, i, &mode) != 0) {
			continue;
		}
		util::Size<int> size = {mode.w, mode.h};
		bool landscape = size.w > size.h, portrait = size.w < size.h;
		// Each mode is turned to the reference's orientation; square modes and square references
		// never trigger a swap. For example, 1920x1080 against a 1080x1920 reference becomes
		// 1080x1920.
		if (reference.w > 0 && ((landscape && reference.w < reference.h) || (portrait && reference.w > reference.h))) {
			std::swap(size.w, size.h);
		}
		// The list is kept in the order first seen. A swap can make two modes equal, so the second
		// copy is dropped.
		bool seen = std::any_of(modes.begin(), modes.end(),
			[&](const util::Size<int> &m) { return m.w == size.w && m.h == size.h; });
		if (!seen) {
			modes.push_back(size);
		}
	}
	return modes;
}

util::Size<int> get_desktop_resolution()
{
	return desktop_size(quarn::adapter);
}

void set_minimum_window_size(util::Size<int> size)
{
	if (gfx_context.inited) {
		real_set_minimum_window_size(size);
	}
	// Stored in every case, so create_window and apply_window_limits use the size for a window
	// made later.
	internal::minimum_window_size = size;
}

void set_maximum_window_size(util::Size<int> size)
{
	if (gfx_context.inited) {
		real_set_maximum_window_size(size);
	}
	internal::maximum_window_size = size;
}

void real_set_minimum_window_size(util::Size<int> size)
{
	SDL_SetWindowMinimumSize(gfx_context.window, size.w, size.h);
}

void real_set_maximum_window_size(util::Size<int> size)
{
	SDL_SetWindowMaximumSize(gfx_context.window, size.w, size.h);
}

bool enable_press_and_hold(bool enable)
{
	// Recorded before any platform call, so a restart reapplies the request even when this call
	// fails.
	internal::press_and_hold_state = enable ? 1 : 0;
	if (!platform::add_global_atom(press_and_hold_property)) {
		return false;
	}
	// Enabling press-and-hold removes the property, and disabling it sets the property to 1.
	if (enable) {
		return platform::remove_window_property(gfx_context.hwnd, press_and_hold_property);
	}
	return platform::set_window_property(gfx_context.hwnd, press_and_hold_property, 1);
}

namespace internal {

// At a restart: the property as it was asked for; a state never set stays so.
void reapply_press_and_hold()
{
	if (press_and_hold_state < 0 || !platform::add_global_atom(press_and_hold_property)) {
		return;
	}
	if (press_and_hold_state == 1) {
		platform::remove_window_property(gfx_context.hwnd, press_and_hold_property);
	}
	else {
		// Any state other than 1 is normalised to 0, meaning disabled.
		press_and_hold_state = 0;
		platform::set_window_property(gfx_context.hwnd, press_and_hold_property, 1);
	}
}

} // namespace internal

} // namespace gfx
} // namespace qel
