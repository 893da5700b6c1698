/*
 * Checks cairn_sdl_convert_event, which turns an SDL_Event into a Cairn_Event, along with
 * Cairn_Event's defaults, copy and assignment. Each table row pairs an SDL event, zeroed and then
 * filled by a builder, with the Cairn_Event expected from it. expect_same compares each field
 * these tests use, including all bytes of the text buffer. SDL events with no Cairn counterpart,
 * and mouse events SDL emulates from touches, convert to CAIRN_UNKNOWN.
 */
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "qel/ui/cairn6_sdl.h"

namespace {

void expect_same(const Cairn_Event &want, const Cairn_Event &got)
{
	EXPECT_EQ(want.type, got.type);
	EXPECT_EQ(want.keyboard.code, got.keyboard.code);
	EXPECT_EQ(want.keyboard.is_repeat, got.keyboard.is_repeat);
	EXPECT_EQ(want.simulated, got.simulated);
	EXPECT_EQ(want.mouse.button, got.mouse.button);
	EXPECT_EQ(want.mouse.x, got.mouse.x);
	EXPECT_EQ(want.mouse.y, got.mouse.y);
	EXPECT_EQ(want.mouse.rel_x, got.mouse.rel_x);
	EXPECT_EQ(want.mouse.rel_y, got.mouse.rel_y);
	EXPECT_EQ(want.mouse.is_repeat, got.mouse.is_repeat);
	EXPECT_EQ(want.normalised, got.normalised);
	EXPECT_EQ(want.is_touch, got.is_touch);
	EXPECT_EQ(want.finger_id, got.finger_id);
	EXPECT_EQ(want.joystick.id, got.joystick.id);
	EXPECT_EQ(want.joystick.button, got.joystick.button);
	EXPECT_EQ(want.joystick.axis, got.joystick.axis);
	EXPECT_EQ(want.joystick.value, got.joystick.value);
	EXPECT_EQ(want.joystick.is_repeat, got.joystick.is_repeat);
	EXPECT_EQ(want.focus.type, got.focus.type);
	// memcmp over the whole buffer means bytes past the NUL must match too.
	EXPECT_EQ(0, memcmp(want.text, got.text, sizeof want.text));
}

SDL_Event sdl_event(Uint32 type)
{
	SDL_Event e;
	// SDL_Event is a union; zeroing it makes each field a builder does not set 0, so the converter
	// cannot pick up stray values.
	memset(&e, 0, sizeof e);
	e.type = type;
	return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat)
{
	SDL_Event e = sdl_event(type);
	e.key.keysym.sym = sym;
	e.key.keysym.scancode = SDL_SCANCODE_Z; // never carried
	// Any nonzero SDL repeat count becomes is_repeat true, as the row with 3 shows.
	e.key.repeat = repeat;
	return e;
}

SDL_Event text(const char *bytes, size_t n)
{
	SDL_Event e = sdl_event(SDL_TEXTINPUT);
	// Exactly n bytes are copied with no NUL added, so a 32-byte input fills SDL's text buffer and
	// tests the converter's truncation.
	memcpy(e.text.text, bytes, n);
	return e;
}

SDL_Event editing(const char *bytes)
{
	SDL_Event e = sdl_event(SDL_TEXTEDITING);
	strcpy(e.edit.text, bytes);
	// Text editing events are dropped whatever they hold.
	e.edit.length = 1;
	return e;
}

SDL_Event motion(Uint32 which, Uint32 state, int x, int y, int rel_x, int rel_y)
{
	SDL_Event e = sdl_event(SDL_MOUSEMOTION);
	e.motion.which = which;
	e.motion.state = state;
	e.motion.x = x;
	e.motion.y = y;
	e.motion.xrel = rel_x;
	e.motion.yrel = rel_y;
	return e;
}

SDL_Event button(Uint32 type, Uint32 which, Uint8 index, int x, int y)
{
	SDL_Event e = sdl_event(type);
	e.button.which = which;
	e.button.button = index;
	// clicks has no Cairn field, so it must not affect the result.
	e.button.clicks = 2;
	e.button.x = x;
	e.button.y = y;
	return e;
}

SDL_Event wheel(int x, int y, Uint32 direction, Uint32 which)
{
	SDL_Event e = sdl_event(SDL_MOUSEWHEEL);
	e.wheel.x = x;
	e.wheel.y = y;
	e.wheel.direction = direction;
	e.wheel.which = which;
	return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y)
{
	SDL_Event e = sdl_event(type);
	e.tfinger.fingerId = id;
	e.tfinger.x = x;
	e.tfinger.y = y;
	// Deltas and pressure are set but not carried; touch rows expect rel_x and rel_y to stay 0.
	e.tfinger.dx = 0.25f;
	e.tfinger.dy = 0.5f;
	e.tfinger.pressure = 0.75f;
	return e;
}

SDL_Event controller_button(Uint32 type, SDL_JoystickID id, Uint8 index)
{
	SDL_Event e = sdl_event(type);
	e.cbutton.which = id;
	e.cbutton.button = index;
	return e;
}

SDL_Event controller_axis(SDL_JoystickID id, Uint8 axis, Sint16 value)
{
	SDL_Event e = sdl_event(SDL_CONTROLLERAXISMOTION);
	e.caxis.which = id;
	e.caxis.axis = axis;
	e.caxis.value = value;
	return e;
}

// Starts from a default Cairn_Event, zeroed with CAIRN_UNKNOWN as StartsEmpty checks, and lets
// fill set only the fields a row cares about.
Cairn_Event cairn(int type, const std::function<void(Cairn_Event &)> &fill = nullptr)
{
	Cairn_Event e;
	e.type = type;
	if (fill) {
		fill(e);
	}
	return e;
}

Cairn_Event mouse(int type, int button, float x, float y, int rel_x = 0, int rel_y = 0)
{
	return cairn(type, [=](Cairn_Event &e) {
		e.mouse.button = button;
		e.mouse.x = x;
		e.mouse.y = y;
		e.mouse.rel_x = rel_x;
		e.mouse.rel_y = rel_y;
	});
}

Cairn_Event touch(int type, int64_t id, float x, float y)
{
	return cairn(type, [=](Cairn_Event &e) {
		// Touches act as button 1 with normalised coordinates and carry the finger id.
		e.mouse.button = 1;
		e.mouse.x = x;
		e.mouse.y = y;
		e.normalised = true;
		e.is_touch = true;
		e.finger_id = id;
	});
}

Cairn_Event joystick(int type, int id, int button, int axis, float value)
{
	return cairn(type, [=](Cairn_Event &e) {
		e.joystick.id = id;
		e.joystick.button = button;
		e.joystick.axis = axis;
		e.joystick.value = value;
	});
}

Cairn_Event with_text(const char *t)
{
	return cairn(CAIRN_TEXT, [=](Cairn_Event &e) { strcpy(e.text, t); });
}

struct Conversion {
	const char *name;
	SDL_Event in;
	Cairn_Event out;
};

TEST(CairnSdl, ConvertsEachKindOfEvent)
{
	// 32 bytes with no NUL, the full size of SDL's text buffer.
	const char thirty_two[32] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm',
		'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', '0', '1', '2', '3', '4', '5'};
	// Motion keeps only the low byte of the button state, so 0x104 gives 4; wheels carry their
	// amounts in x and y with button -1; axes map v to (v + 32768) / 65535 * 2 - 1, so 0 gives
	// 1/65535 rather than 0; buttons report axis -1 and axes button -1.
	const Conversion cases[] = {
		{"quit", sdl_event(SDL_QUIT), cairn(CAIRN_QUIT)},
		{"key down", key(SDL_KEYDOWN, SDLK_a, 0),
			cairn(CAIRN_KEY_DOWN, [](Cairn_Event &e) { e.keyboard.code = SDLK_a; })},
		{"key up carries the symbol, not the scancode", key(SDL_KEYUP, SDLK_LEFT, 0),
			cairn(CAIRN_KEY_UP, [](Cairn_Event &e) { e.keyboard.code = SDLK_LEFT; })},
		{"key repeat", key(SDL_KEYDOWN, SDLK_RETURN, 3),
			cairn(CAIRN_KEY_DOWN, [](Cairn_Event &e) { e.keyboard.code = SDLK_RETURN; e.keyboard.is_repeat = true; })},
		{"text", text("hi", 3), with_text("hi")},
		{"multi-byte text arrives whole", text("\xe6\x97\xa5\xe6\x9c\xac\xf0\x9f\x98\x80", 11),
			with_text("\xe6\x97\xa5\xe6\x9c\xac\xf0\x9f\x98\x80")},
		{"text filling the buffer keeps 31 bytes and a NUL", text(thirty_two, 32),
			with_text("abcdefghijklmnopqrstuvwxyz01234")},
		{"mouse motion: low byte of the button mask", motion(0, 0x104, 10, 20, -3, 4),
			mouse(CAIRN_MOUSE_AXIS, 4, 10.0f, 20.0f, -3, 4)},
		{"mouse motion from a touch is dropped", motion(SDL_TOUCH_MOUSEID, 1, 10, 20, 1, 1),
			cairn(CAIRN_UNKNOWN)},
		{"mouse button down", button(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_RIGHT, 640, 480),
			mouse(CAIRN_MOUSE_DOWN, 3, 640.0f, 480.0f)},
		{"mouse button up", button(SDL_MOUSEBUTTONUP, 1, SDL_BUTTON_LEFT, -5, 7),
			mouse(CAIRN_MOUSE_UP, 1, -5.0f, 7.0f)},
		{"mouse button from a touch is dropped", button(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 1, 5, 5),
			cairn(CAIRN_UNKNOWN)},
		{"wheel", wheel(-1, 2, SDL_MOUSEWHEEL_NORMAL, 0), mouse(CAIRN_MOUSE_WHEEL, -1, -1.0f, 2.0f)},
		{"wheel ignores the flipped flag and touch emulation", wheel(3, -4, SDL_MOUSEWHEEL_FLIPPED, SDL_TOUCH_MOUSEID),
			mouse(CAIRN_MOUSE_WHEEL, -1, 3.0f, -4.0f)},
		{"finger down", finger(SDL_FINGERDOWN, 77, 0.25f, 0.75f), touch(CAIRN_MOUSE_DOWN, 77, 0.25f, 0.75f)},
		{"finger up", finger(SDL_FINGERUP, -2, 1.0f, 0.0f), touch(CAIRN_MOUSE_UP, -2, 1.0f, 0.0f)},
		{"finger motion carries no relative motion", finger(SDL_FINGERMOTION, 5, 0.5f, 0.125f),
			touch(CAIRN_MOUSE_AXIS, 5, 0.5f, 0.125f)},
		{"controller button down", controller_button(SDL_CONTROLLERBUTTONDOWN, 3, SDL_CONTROLLER_BUTTON_DPAD_LEFT),
			joystick(CAIRN_JOY_DOWN, 3, SDL_CONTROLLER_BUTTON_DPAD_LEFT, -1, 0.0f)},
		{"controller button up", controller_button(SDL_CONTROLLERBUTTONUP, 0, SDL_CONTROLLER_BUTTON_A),
			joystick(CAIRN_JOY_UP, 0, SDL_CONTROLLER_BUTTON_A, -1, 0.0f)},
		{"axis at rest is 1/65535", controller_axis(2, SDL_CONTROLLER_AXIS_LEFTY, 0),
			joystick(CAIRN_JOY_AXIS, 2, -1, SDL_CONTROLLER_AXIS_LEFTY, static_cast<float>(1.0 / 65535.0))},
		{"axis minimum is -1", controller_axis(2, SDL_CONTROLLER_AXIS_LEFTX, -32768),
			joystick(CAIRN_JOY_AXIS, 2, -1, SDL_CONTROLLER_AXIS_LEFTX, -1.0f)},
		{"axis maximum is 1", controller_axis(2, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767),
			joystick(CAIRN_JOY_AXIS, 2, -1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f)},
		{"axis midway", controller_axis(1, SDL_CONTROLLER_AXIS_RIGHTX, 16384),
			joystick(CAIRN_JOY_AXIS, 1, -1, SDL_CONTROLLER_AXIS_RIGHTX,
				static_cast<float>((16384 + 32768.0) / 65535.0 * 2.0 - 1.0))},
		{"raw joystick button", sdl_event(SDL_JOYBUTTONDOWN), cairn(CAIRN_UNKNOWN)},
		{"raw joystick axis", sdl_event(SDL_JOYAXISMOTION), cairn(CAIRN_UNKNOWN)},
		{"text editing", editing("x"), cairn(CAIRN_UNKNOWN)},
		{"window event", sdl_event(SDL_WINDOWEVENT), cairn(CAIRN_UNKNOWN)},
		{"controller added", sdl_event(SDL_CONTROLLERDEVICEADDED), cairn(CAIRN_UNKNOWN)},
		{"user event", sdl_event(SDL_USEREVENT), cairn(CAIRN_UNKNOWN)},
	};
	for (const Conversion &c : cases) {
		SCOPED_TRACE(c.name);
		SDL_Event in = c.in;
		expect_same(c.out, cairn_sdl_convert_event(&in));
	}
}

TEST(CairnEvent, StartsEmpty)
{
	Cairn_Event e;
	EXPECT_EQ(CAIRN_UNKNOWN, e.type);
	EXPECT_EQ(0, e.keyboard.code);
	EXPECT_FALSE(e.keyboard.is_repeat);
	EXPECT_FALSE(e.simulated);
	EXPECT_EQ(0, e.mouse.button);
	EXPECT_EQ(0.0f, e.mouse.x);
	EXPECT_EQ(0.0f, e.mouse.y);
	EXPECT_EQ(0, e.mouse.rel_x);
	EXPECT_EQ(0, e.mouse.rel_y);
	EXPECT_FALSE(e.mouse.is_repeat);
	EXPECT_FALSE(e.normalised);
	EXPECT_FALSE(e.is_touch);
	EXPECT_EQ(0, e.finger_id);
	EXPECT_EQ(0, e.joystick.id);
	EXPECT_EQ(0, e.joystick.button);
	EXPECT_EQ(0, e.joystick.axis);
	EXPECT_EQ(0.0f, e.joystick.value);
	EXPECT_FALSE(e.joystick.is_repeat);
	EXPECT_EQ(0, e.focus.type);
	// The whole 32-byte text buffer starts zeroed, not only its first byte.
	const char zeros[32] = {};
	EXPECT_EQ(0, memcmp(e.text, zeros, sizeof zeros));
}

TEST(CairnEvent, CopiesEveryFieldAndTheWholeText)
{
	Cairn_Event a;
	a.type = CAIRN_JOY_AXIS;
	a.keyboard.code = 5;
	a.keyboard.is_repeat = true;
	a.simulated = true;
	a.mouse.button = 2;
	a.mouse.x = 1.5f;
	a.mouse.y = -2.5f;
	a.mouse.rel_x = 3;
	a.mouse.rel_y = -4;
	a.mouse.is_repeat = true;
	a.normalised = true;
	a.is_touch = true;
	// A value above 32 bits checks that finger_id keeps all 64 bits through the copy.
	a.finger_id = INT64_C(1) << 40;
	a.joystick.id = 6;
	a.joystick.button = 7;
	a.joystick.axis = 8;
	a.joystick.value = 0.5f;
	a.joystick.is_repeat = true;
	a.focus.type = CAIRN_FOCUS_DOWN;
	// A NUL at byte 2 with data after it catches a copy that stops at the first NUL.
	memcpy(a.text, "ab\0tail after the NUL........", 30);

	Cairn_Event copied(a);
	expect_same(a, copied);
	Cairn_Event assigned;
	assigned = a;
	expect_same(a, assigned);
	EXPECT_EQ(0, memcmp(assigned.text + 3, "tail", 4));

	// Self-assignment through a reference must leave every field intact.
	Cairn_Event &same = assigned;
	assigned = same;
	expect_same(a, assigned);
}

} // namespace
