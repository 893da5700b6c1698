// The engine's event handling: SDL events become engine events, pass the
// engine's own rules and reach the top screen; the screen stack's tick.
#include <algorithm>

#include "engine/events.h"
#include "gfx/context.h"
#include "gfx/screen.h"
#include "qel/core/quarn.h"
#include "qel/gfx/cursor.h"
#include "qel/gfx/device.h"
#include "qel/gfx/present.h"
#include "qel/ui/cairn6.h"
#include "qel/ui/cairn6_sdl.h"
#include "qel/ui/cairn_event.h"
#include "qel/ui/devsettings.h"
#include "qel/ui/gui.h"
#include "qel/ui/input.h"

namespace qel {
namespace quarn {

namespace {

// Without a controller the cursor never hides.
const Uint32 cursor_idle_ms = 10000;

const int button_lb = 9;
const int button_rb = 10;

bool is_devsettings(gui::GUI *g)
{
	return dynamic_cast<gui::DevSettings_GUI *>(g) != nullptr;
}

bool devsettings_on_stack()
{
	return std::any_of(guis.begin(), guis.end(), is_devsettings);
}

// A null top counts as no top screen.
gui::GUI *top_screen()
{
	return guis.empty() ? nullptr : guis.back();
}

bool key_down(Cairn_Event *ev, int code)
{
	return ev->type == CAIRN_KEY_DOWN && !ev->keyboard.is_repeat && ev->keyboard.code == code;
}

// Desktop fullscreen on or off. The size change that ends the wait comes
// as a window event; when the switch fails or leaves the size as it was,
// none may come, so the wait ends here.
void toggle_fullscreen_window()
{
	gfx::GFX_Context &ctx = gfx::internal::gfx_context;
	int old_w = 0, old_h = 0;
	SDL_GetWindowSize(ctx.window, &old_w, &old_h);

	waiting_for_fullscreen_change = true;
	gfx::clear(black);
	gfx::flip();
	ctx.fullscreen_window = !ctx.fullscreen_window;
	if (SDL_SetWindowFullscreen(ctx.window, ctx.fullscreen_window ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
		ctx.fullscreen_window = !ctx.fullscreen_window;
		waiting_for_fullscreen_change = false;
	}
	else {
		int w = 0, h = 0;
		SDL_GetWindowSize(ctx.window, &w, &h);
		if (w == old_w && h == old_h) {
			waiting_for_fullscreen_change = false;
		}
	}
	gfx::clear(black);
	gfx::flip();
}

// At most one overlay, and only with a font to draw it.
void open_devsettings()
{
	if (font && !devsettings_on_stack()) {
		guis.push_back(new gui::DevSettings_GUI());
	}
}

void handle_keys_and_buttons(Cairn_Event *ev)
{
	if (key_down(ev, fullscreen_key) && !gfx::internal::gfx_context.fullscreen && !is_devsettings(top_screen())) {
		toggle_fullscreen_window();
	}

	if ((ev->type == CAIRN_JOY_DOWN || ev->type == CAIRN_JOY_UP) && !ev->joystick.is_repeat) {
		bool down = ev->type == CAIRN_JOY_DOWN;
		if (ev->joystick.button == button_lb) {
			joy_lb = down;
		}
		else if (ev->joystick.button == button_rb) {
			joy_rb = down;
		}
	}

	if (debug && (key_down(ev, devsettings_key) || (joy_lb && joy_rb))) {
		open_devsettings();
	}

	if (key_down(ev, screenshot_key)) {
		take_screenshot = true;
	}
}

void update_cursor(Cairn_Event *ev)
{
	Uint32 now = get_ticks();
	if (ev->type == CAIRN_MOUSE_DOWN || ev->type == CAIRN_MOUSE_UP || ev->type == CAIRN_MOUSE_AXIS) {
		last_mouse_event = now;
		gfx::show_mouse_cursor(true);
		gfx::set_custom_mouse_cursor();
	}
	else if (now - last_mouse_event > cursor_idle_ms && input::is_joystick_connected()) {
		gfx::show_mouse_cursor(false);
	}
}

Cairn_Event *real_handle_cairn_event(Cairn_Event *ev)
{
	if (ev->type == CAIRN_UNKNOWN) {
		return ev;
	}

	update_cursor(ev);
	bool outside = gfx::internal::scale_mouse_event(ev);
	input::handle_event(ev);
	if (convert_directions_to_focus_events && input::convert_to_focus_event(ev, focus_event)) {
		ev = focus_event;
	}
	if (outside) {
		return ev;
	}

	gui::GUI *top = top_screen();
	if (top && !top->is_transitioning_out()) {
		top->handle_event(ev);
	}

	handle_keys_and_buttons(ev);

	if (devsettings_on_stack()) {
		ev->type = CAIRN_UNKNOWN;
	}
	return ev;
}

void handle_window_event(const SDL_WindowEvent &event)
{
	gfx::GFX_Context &ctx = gfx::internal::gfx_context;
	switch (event.event) {
	case SDL_WINDOWEVENT_SIZE_CHANGED:
		waiting_for_fullscreen_change = false;
		if (event.windowID == ctx.window_id && !ctx.fullscreen) {
			gfx::resize_window(event.data1, event.data2);
		}
		break;
	case SDL_WINDOWEVENT_ENTER:
		ctx.mouse_in_window = true;
		break;
	case SDL_WINDOWEVENT_LEAVE:
		ctx.mouse_in_window = false;
		break;
	}
}

// A screen leaves the stack before it is deleted: its destructor reads the
// stack.
void remove_screen(gui::GUI *g)
{
	auto at = std::find(guis.begin(), guis.end(), g);
	if (at != guis.end()) {
		guis.erase(at);
		delete g;
	}
}

bool on_stack(gui::GUI *g)
{
	return std::find(guis.begin(), guis.end(), g) != guis.end();
}

bool finished(gui::GUI *g)
{
	return g->is_transitioning_out() && g->is_transition_out_finished();
}

void update_top(gui::GUI *g)
{
	if (g->layout_root && !g->layout_root->get_focus()) {
		g->layout_root->set_focus(g->saved_focus);
	}
	if (!g->is_transitioning_out()) {
		g->update();
	}
	else if (finished(g)) {
		remove_screen(g);
	}
}

void update_below(gui::GUI *g)
{
	if (g->layout_root && g->layout_root->get_focus()) {
		g->saved_focus = g->layout_root->get_focus();
		g->layout_root->set_focus(nullptr);
	}
	if (!g->is_transitioning_out()) {
		g->update_background();
	}
	else if (finished(g)) {
		remove_screen(g);
	}
}

} // namespace

Cairn_Event *handle_event(SDL_Event *sdl_event)
{
	exit_if_requested();

	if (sdl_event->type == SDL_WINDOWEVENT) {
		handle_window_event(sdl_event->window);
	}
	if (sdl_event->type == SDL_QUIT) {
		quitting = true;
	}
	if (static_cast<int>(sdl_event->type) == timer_event_id) {
		cairn_event->type = CAIRN_TICK;
		return real_handle_cairn_event(cairn_event);
	}
	*cairn_event = cairn_sdl_convert_event(sdl_event);
	return real_handle_cairn_event(cairn_event);
}

Cairn_Event *pop_pushed_event()
{
	if (pushed_events.empty()) {
		return nullptr;
	}
	*cairn_event = pushed_events.front();
	pushed_events.erase(pushed_events.begin());
	return real_handle_cairn_event(cairn_event);
}

namespace internal {

Cairn_Event *handle_cairn_event(Cairn_Event *event)
{
	*cairn_event = *event;
	return real_handle_cairn_event(cairn_event);
}

} // namespace internal

bool update()
{
	exit_if_requested();
	if (quitting || waiting_for_fullscreen_change) {
		return false;
	}

	input::update();

	bool connected = input::is_joystick_connected();
	if (connected && !joystick_was_connected) {
		last_mouse_event = get_ticks();
	}
	joystick_was_connected = connected;

	if (guis.empty()) {
		return true;
	}
	// The screens below are taken before the top one runs: what it pushes
	// waits for the next tick.
	gui::GUI *top = guis.back();
	std::vector<gui::GUI *> below(guis.begin(), guis.end() - 1);
	if (top) {
		update_top(top);
	}
	for (gui::GUI *g : below) {
		if (g && on_stack(g)) {
			update_below(g);
		}
	}
	return true;
}

} // namespace quarn
} // namespace qel
