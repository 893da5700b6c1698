// Auto-repeat of held controller buttons, stick directions, mouse buttons
// and touches.
#include <algorithm>
#include <cmath>

#include "qel/core/quarn.h"
#include "qel/ui/input.h"
#include "ui/input_state.h"

namespace qel {
namespace input {

using namespace internal;

namespace {

// Values are in the tick units of quarn::get_ticks.
const Uint32 repeat_delay = 500;
const Uint32 repeat_window = 50;
// The first repeat comes after 500 ticks, then one per 50-tick window, sent only during phases 0
// to 24 of that window.
const Uint32 repeat_fire_phase = 24;

std::vector<Joy_Repeat>::iterator find_button(Joystick &j, int button)
{
	return std::find_if(j.repeats.begin(), j.repeats.end(),
		[button](const Joy_Repeat &r) { return r.is_button && r.button == button; });
}

// A mouse event matches only mouse records, a touch only touch records.
// Motion carries SDL's button-state mask, so a record matches by its
// button's bit there.
std::vector<Mouse_Button_Repeat>::iterator find_mouse(const Cairn_Event &e, bool motion)
{
	return std::find_if(mouse_button_repeats.begin(), mouse_button_repeats.end(),
		[&e, motion](const Mouse_Button_Repeat &r) {
			if (r.is_touch != e.is_touch) {
				return false;
			}
			if (r.is_touch) {
				return r.finger_id == e.finger_id;
			}
			if (motion) {
				// SDL_BUTTON(n) is bit n-1, and the bounds keep that shift in range.
				return r.button >= 1 && r.button <= 8 && (e.mouse.button & SDL_BUTTON(r.button)) != 0;
			}
			return r.button == e.mouse.button;
		});
}

void handle_joystick(Cairn_Event *event)
{
	Joystick *j = find_joystick(event->joystick.id);
	if (!j) {
		// Events from controllers that are not open become CAIRN_UNKNOWN, so later handlers ignore
		// them.
		event->type = CAIRN_UNKNOWN;
		return;
	}
	int button = event->joystick.button;
	if (event->type == CAIRN_JOY_DOWN) {
		// A repeated or duplicate press does not restart a hold's timer; stick holds are tracked
		// by stick_direction.
		if (!event->joystick.is_repeat && find_button(*j, button) == j->repeats.end()) {
			j->repeats.push_back(Joy_Repeat{true, button, 0, 0, quarn::get_ticks(), true, false});
		}
	}
	else if (event->type == CAIRN_JOY_UP) {
		auto r = find_button(*j, button);
		if (r != j->repeats.end()) {
			j->repeats.erase(r);
		}
	}
}

void handle_mouse(Cairn_Event *event)
{
	if (event->type == CAIRN_MOUSE_DOWN) {
		if (!event->mouse.is_repeat && find_mouse(*event, false) == mouse_button_repeats.end()) {
			mouse_button_repeats.push_back(Mouse_Button_Repeat{event->is_touch, event->mouse.button,
				event->finger_id, event->mouse.x, event->mouse.y, quarn::get_ticks(), true});
		}
		return;
	}
	bool motion = event->type == CAIRN_MOUSE_AXIS;
	auto r = find_mouse(*event, motion);
	if (r == mouse_button_repeats.end()) {
		return;
	}
	// A release ends the hold.
	if (!motion) {
		mouse_button_repeats.erase(r);
		return;
	}
	// A negative max movement turns the check off; otherwise a limit of 10 at scale 2 lets the
	// pointer drift 20 units on either axis.
	float limit = quarn::mouse_button_repeat_max_movement * quarn::scale;
	if (quarn::mouse_button_repeat_max_movement >= 0 &&
		(std::fabs(event->mouse.x - r->x) > limit || std::fabs(event->mouse.y - r->y) > limit)) {
		mouse_button_repeats.erase(r);
		return;
	}
	// The hold follows slow drags, so repeats land where the pointer is.
	r->x = event->mouse.x;
	r->y = event->mouse.y;
}

// True when the record's window has come and one repeat is to go out now.
bool fire(Uint32 now, Uint32 start_time, bool &fired)
{
	// Unsigned subtraction keeps elapsed right across tick wrap-around.
	Uint32 elapsed = now - start_time;
	if (elapsed <= repeat_delay) {
		return false;
	}
	// Elapsed 560 gives phase 10 and one repeat; 580 gives phase 30 and clears fired for the next
	// window. A window is skipped when no call falls in its first 25 ticks.
	Uint32 phase = (elapsed - repeat_delay) % repeat_window;
	if (phase > repeat_fire_phase) {
		fired = false;
		return false;
	}
	if (fired) {
		return false;
	}
	fired = true;
	return true;
}

Cairn_Event joystick_repeat(const Joystick &j, const Joy_Repeat &r)
{
	Cairn_Event e;
	e.joystick.id = j.id;
	e.joystick.is_repeat = true;
	if (r.is_button) {
		e.type = CAIRN_JOY_DOWN;
		e.joystick.button = r.button;
	}
	else {
		e.type = CAIRN_JOY_AXIS;
		e.joystick.axis = r.axis;
		e.joystick.value = static_cast<float>(r.direction);
	}
	return e;
}

// Back in window coordinates: the engine scales pushed events again.
Cairn_Event mouse_repeat(const Mouse_Button_Repeat &r)
{
	Cairn_Event e;
	e.type = CAIRN_MOUSE_DOWN;
	e.mouse.button = r.button;
	e.is_touch = r.is_touch;
	e.finger_id = r.finger_id;
	// Undoes the screen scaling and offset.
	e.mouse.x = r.x * quarn::scale + quarn::screen_offset.x;
	e.mouse.y = r.y * quarn::scale + quarn::screen_offset.y;
	e.normalised = false;
	e.mouse.is_repeat = true;
	return e;
}

} // namespace

namespace internal {

void send_repeats()
{
	// Controller repeats go out in every case; mouse and touch repeats only when the
	// mouse_button_repeats option is on.
	Uint32 now = quarn::get_ticks();
	for (Joystick &j : joysticks) {
		for (Joy_Repeat &r : j.repeats) {
			if (fire(now, r.start_time, r.fired)) {
				// due lets stick_direction turn exactly this repeat into one focus move.
				r.due = true;
				quarn::push_event(joystick_repeat(j, r));
			}
		}
	}
	if (!quarn::mouse_button_repeats) {
		return;
	}
	for (Mouse_Button_Repeat &r : mouse_button_repeats) {
		if (fire(now, r.start_time, r.fired)) {
			quarn::push_event(mouse_repeat(r));
		}
	}
}

} // namespace internal

void handle_event(Cairn_Event *event)
{
	switch (event->type) {
	case CAIRN_JOY_DOWN:
	case CAIRN_JOY_UP:
	case CAIRN_JOY_AXIS:
		handle_joystick(event);
		break;
	case CAIRN_MOUSE_DOWN:
	case CAIRN_MOUSE_UP:
	case CAIRN_MOUSE_AXIS:
		handle_mouse(event);
		break;
	}
}

void drop_repeats(bool joysticks_too, bool mouse)
{
	if (joysticks_too) {
		for (Joystick &j : joysticks) {
			j.repeats.clear();
		}
	}
	if (mouse) {
		mouse_button_repeats.clear();
	}
}

} // namespace input
} // namespace qel
