/*
 * Converts SDL events into the engine's Cairn_Event. Each handled SDL type sets a Cairn type and
 * fills only the matching part of the event. Unlisted types, and mouse events that SDL emulates
 * from touch, come back as the default event with type CAIRN_UNKNOWN. Finger input becomes mouse
 * events with normalised coordinates, and controller axis values are mapped from the signed 16-bit
 * range onto -1 to 1.
 */
#include "qel/ui/cairn6_sdl.h"

namespace {

// The last byte always stays NUL, whatever SDL's buffer holds.
void copy_text(char (&to)[32], const char *from)
{
	// Copying stops after 31 bytes or at the source's terminator, so longer SDL text is cut short.
	size_t n = 0;
	while (n < sizeof to - 1 && from[n]) {
		to[n] = from[n];
		n++;
	}
	to[n] = 0;
}

// Callers pass -1 for whichever of button and axis does not apply to the event.
void set_joystick(Cairn_Event &e, SDL_JoystickID id, int button, int axis)
{
	e.joystick.id = id;
	e.joystick.button = button;
	e.joystick.axis = axis;
}

} // namespace

float cairn_sdl_normalise_axis(Sint16 value)
{
	// Exact at both ends; a stick at rest (raw 0) gives 1/65535, not 0.
	return static_cast<float>((value + 32768.0) / 65535.0 * 2.0 - 1.0);
}

Cairn_Event cairn_sdl_convert_event(SDL_Event *event)
{
	// Starts as CAIRN_UNKNOWN, so a type with no case below is returned in that state.
	Cairn_Event e;
	switch (event->type) {
	case SDL_QUIT:
		e.type = CAIRN_QUIT;
		break;
	case SDL_KEYDOWN:
	case SDL_KEYUP:
		e.type = event->type == SDL_KEYDOWN ? CAIRN_KEY_DOWN : CAIRN_KEY_UP;
		e.keyboard.code = event->key.keysym.sym;
		e.keyboard.is_repeat = event->key.repeat != 0;
		break;
	case SDL_TEXTINPUT:
		e.type = CAIRN_TEXT;
		copy_text(e.text, event->text.text);
		break;
	case SDL_MOUSEMOTION:
		// Touch already arrives through the SDL_FINGER cases, so the emulated mouse copy is
		// dropped here and the event stays unknown.
		if (event->motion.which == SDL_TOUCH_MOUSEID) {
			break;
		}
		e.type = CAIRN_MOUSE_AXIS;
		// The motion state is a bitmask of held buttons, and only its low 8 bits are kept.
		e.mouse.button = event->motion.state & 0xff;
		e.mouse.x = static_cast<float>(event->motion.x);
		e.mouse.y = static_cast<float>(event->motion.y);
		e.mouse.rel_x = event->motion.xrel;
		e.mouse.rel_y = event->motion.yrel;
		break;
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
		if (event->button.which == SDL_TOUCH_MOUSEID) {
			break;
		}
		e.type = event->type == SDL_MOUSEBUTTONDOWN ? CAIRN_MOUSE_DOWN : CAIRN_MOUSE_UP;
		e.mouse.button = event->button.button;
		e.mouse.x = static_cast<float>(event->button.x);
		e.mouse.y = static_cast<float>(event->button.y);
		break;
	case SDL_MOUSEWHEEL:
		e.type = CAIRN_MOUSE_WHEEL;
		// A wheel has no button, so -1 marks that, and x and y carry the scroll amounts.
		e.mouse.button = -1;
		e.mouse.x = static_cast<float>(event->wheel.x);
		e.mouse.y = static_cast<float>(event->wheel.y);
		break;
	case SDL_FINGERDOWN:
	case SDL_FINGERUP:
	case SDL_FINGERMOTION:
		e.type = event->type == SDL_FINGERDOWN ? CAIRN_MOUSE_DOWN
			: event->type == SDL_FINGERUP ? CAIRN_MOUSE_UP : CAIRN_MOUSE_AXIS;
		// Every finger acts as mouse button 1, and finger motion is reported as CAIRN_MOUSE_AXIS.
		e.mouse.button = 1;
		e.mouse.x = event->tfinger.x;
		e.mouse.y = event->tfinger.y;
		e.normalised = true;
		e.is_touch = true;
		e.finger_id = event->tfinger.fingerId;
		break;
	case SDL_CONTROLLERBUTTONDOWN:
	case SDL_CONTROLLERBUTTONUP:
		e.type = event->type == SDL_CONTROLLERBUTTONDOWN ? CAIRN_JOY_DOWN : CAIRN_JOY_UP;
		set_joystick(e, event->cbutton.which, event->cbutton.button, -1);
		break;
	case SDL_CONTROLLERAXISMOTION:
		e.type = CAIRN_JOY_AXIS;
		set_joystick(e, event->caxis.which, -1, event->caxis.axis);
		e.joystick.value = cairn_sdl_normalise_axis(event->caxis.value);
		break;
	}
	return e;
}
