// Directions turned into focus moves for the toolkit, and back.
#include <algorithm>
#include <cmath>

#include "qel/core/quarn.h"
#include "qel/ui/cairn6_sdl.h"
#include "qel/ui/input.h"
#include "ui/input_state.h"

namespace qel {
namespace input {

using namespace internal;

namespace {

// Numbered like SDL's game-controller d-pad buttons.
const int dpad_up = 11, dpad_down = 12, dpad_left = 13, dpad_right = 14;

void fill(Cairn_Event *event, Focus_Event *focus, int direction)
{
	// The original type and its key or joystick fields are kept so convert_focus_to_original can
	// restore the event.
	focus->type = CAIRN_FOCUS;
	focus->replaced_type = event->type;
	if (event->type == CAIRN_KEY_DOWN) {
		focus->replaced_keyboard = {event->keyboard.code, event->keyboard.is_repeat};
	}
	else {
		focus->replaced_joystick = {event->joystick.id, event->joystick.button, event->joystick.axis,
			event->joystick.value, event->joystick.is_repeat};
	}
	focus->focus.type = direction;
}

int key_direction(int code)
{
	if (code == quarn::key_l) {
		return CAIRN_FOCUS_LEFT;
	}
	if (code == quarn::key_r) {
		return CAIRN_FOCUS_RIGHT;
	}
	if (code == quarn::key_u) {
		return CAIRN_FOCUS_UP;
	}
	if (code == quarn::key_d) {
		return CAIRN_FOCUS_DOWN;
	}
	// 0 means no focus move; the callers test for it.
	return 0;
}

int button_direction(int button)
{
	switch (button) {
	case dpad_left:
		return CAIRN_FOCUS_LEFT;
	case dpad_right:
		return CAIRN_FOCUS_RIGHT;
	case dpad_up:
		return CAIRN_FOCUS_UP;
	case dpad_down:
		return CAIRN_FOCUS_DOWN;
	}
	return 0;
}

// 0 when the push makes no focus move.
int stick_direction(Cairn_Event *event)
{
	int axis = event->joystick.axis;
	Joystick *j = find_joystick(event->joystick.id);
	// Only axes 0 and 1 of a known controller can move focus.
	if ((axis != 0 && axis != 1) || !j) {
		return 0;
	}
	float value = event->joystick.value;
	// The cross axis is read live from the controller.
	float other = cairn_sdl_normalise_axis(
		SDL_GameControllerGetAxis(j->controller, static_cast<SDL_GameControllerAxis>(1 - axis)));
	int direction = value < 0.0f ? -1 : 1;
	auto r = std::find_if(j->repeats.begin(), j->repeats.end(),
		[axis](const Joy_Repeat &x) { return !x.is_button && x.axis == axis; });

	// A move needs a strong push with little cross-axis push: with thresholds 0.8 and 0.75, a
	// value of 0.9 with a cross value of 0.3 moves, but a cross value of 0.8 does not.
	if (std::fabs(value) > quarn::joystick_activate_threshold &&
		std::fabs(other) < quarn::joystick_deactivate_threshold) {
		// A stick pushed across to the other side starts afresh.
		if (r != j->repeats.end() && r->direction != direction && !event->joystick.is_repeat) {
			j->repeats.erase(r);
			r = j->repeats.end();
		}
		// The first push records the hold and moves once; after that, only a repeat that
		// send_repeats marked due gives another move, so noisy axis events while held give none.
		if (r == j->repeats.end()) {
			if (!event->joystick.is_repeat) {
				j->repeats.push_back(Joy_Repeat{false, 0, axis, direction, quarn::get_ticks(), true, false});
			}
		}
		else if (r->due) {
			r->due = false;
		}
		else {
			return 0;
		}
		// Axis 0 is horizontal, and a negative value means left or up.
		if (axis == 0) {
			return direction < 0 ? CAIRN_FOCUS_LEFT : CAIRN_FOCUS_RIGHT;
		}
		return direction < 0 ? CAIRN_FOCUS_UP : CAIRN_FOCUS_DOWN;
	}
	// Between the two thresholds the hold is kept, and below deactivate it ends.
	if (r != j->repeats.end() && std::fabs(value) < quarn::joystick_deactivate_threshold) {
		j->repeats.erase(r);
	}
	return 0;
}

} // namespace

bool convert_to_focus_event(Cairn_Event *event, Focus_Event *focus)
{
	int direction = 0;
	switch (event->type) {
	case CAIRN_KEY_DOWN:
		direction = key_direction(event->keyboard.code);
		break;
	case CAIRN_JOY_DOWN:
		direction = button_direction(event->joystick.button);
		break;
	case CAIRN_JOY_AXIS:
		direction = stick_direction(event);
		break;
	}
	// For any other event, focus is left untouched.
	if (direction == 0) {
		return false;
	}
	fill(event, focus, direction);
	return true;
}

void convert_focus_to_original(Cairn_Event *event)
{
	// Events that are not focus events are left unchanged.
	Focus_Event *focus = dynamic_cast<Focus_Event *>(event);
	if (!focus) {
		return;
	}
	// Only the fields fill saved are written back.
	event->type = focus->replaced_type;
	if (focus->replaced_type == CAIRN_KEY_DOWN) {
		event->keyboard.code = focus->replaced_keyboard.code;
		event->keyboard.is_repeat = focus->replaced_keyboard.is_repeat;
	}
	else {
		event->joystick.id = focus->replaced_joystick.id;
		event->joystick.button = focus->replaced_joystick.button;
		event->joystick.axis = focus->replaced_joystick.axis;
		event->joystick.value = focus->replaced_joystick.value;
		event->joystick.is_repeat = focus->replaced_joystick.is_repeat;
	}
}

Focus_Event::Focus_Event() :
	replaced_type(CAIRN_UNKNOWN),
	replaced_joystick{0, 0, 0, 0.0f, false}
{
	// The type is set here as well as by fill.
	type = CAIRN_FOCUS;
}

Focus_Event::~Focus_Event()
{
}

} // namespace input
} // namespace qel
