/*
 * Tests how key and joystick events become focus events and back, and which focus events the left
 * stick gives under the activate and deactivate thresholds and the repeat timing.
 * convert_to_focus_event fills a Focus_Event that keeps the replaced event's type and data, so
 * convert_focus_to_original can restore them. StickTest moves a virtual pad's stick, delivers
 * SDL's events and converts each one. Its tick() runs one update at a set fake time and converts
 * the repeats that update pushed.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input_support.h"

namespace input = qel::input;
namespace quarn = qel::quarn;

namespace {

// Builds a key-down event with only its type, code and repeat flag set.
Cairn_Event key_down(int code, bool repeat)
{
	Cairn_Event e;
	e.type = CAIRN_KEY_DOWN;
	e.keyboard.code = code;
	e.keyboard.is_repeat = repeat;
	return e;
}

} // namespace

TEST_F(InputTest, KeysAndDpadBecomeFocusEventsAndComeBack)
{
	test::Virtual_Controller &pad = attach("Pad");
	input::start();
	struct Case {
		Cairn_Event event;
		int direction; // 0: no focus event
	};
	// A button-down from the attached pad with no axis (-1) and the repeat flag set, so the round
	// trip must keep that flag.
	auto button = [&pad](int b) {
		Cairn_Event e;
		e.type = CAIRN_JOY_DOWN;
		e.joystick.id = pad.id();
		e.joystick.button = b;
		e.joystick.axis = -1;
		e.joystick.is_repeat = true;
		return e;
	};
	// Arrow keys, repeating or not, and D-pad buttons give their direction; any other key or
	// button gives none.
	const std::vector<Case> cases = {
		{key_down(SDLK_LEFT, false), CAIRN_FOCUS_LEFT},
		{key_down(SDLK_RIGHT, true), CAIRN_FOCUS_RIGHT},
		{key_down(SDLK_UP, false), CAIRN_FOCUS_UP},
		{key_down(SDLK_DOWN, false), CAIRN_FOCUS_DOWN},
		{key_down(SDLK_a, false), 0},
		{button(SDL_CONTROLLER_BUTTON_DPAD_LEFT), CAIRN_FOCUS_LEFT},
		{button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT), CAIRN_FOCUS_RIGHT},
		{button(SDL_CONTROLLER_BUTTON_DPAD_UP), CAIRN_FOCUS_UP},
		{button(SDL_CONTROLLER_BUTTON_DPAD_DOWN), CAIRN_FOCUS_DOWN},
		{button(SDL_CONTROLLER_BUTTON_A), 0},
	};
	for (const Case &c : cases) {
		// The trace number mixes type, key code and button so a failing case can be told apart.
		SCOPED_TRACE(c.event.type * 1000 + c.event.keyboard.code + c.event.joystick.button);
		input::Focus_Event focus;
		// The conversion works on a copy, so c.event stays the expected original.
		Cairn_Event original = c.event;
		ASSERT_EQ(input::convert_to_focus_event(&original, &focus), c.direction != 0);
		if (!c.direction) {
			continue;
		}
		EXPECT_EQ(focus.type, CAIRN_FOCUS);
		EXPECT_EQ(focus.focus.type, c.direction);
		EXPECT_EQ(focus.replaced_type, c.event.type);

		// Restores the type and the key or joystick fields in place, from what the focus event
		// kept.
		input::convert_focus_to_original(&focus);
		EXPECT_EQ(focus.type, c.event.type);
		if (c.event.type == CAIRN_KEY_DOWN) {
			EXPECT_EQ(focus.keyboard.code, c.event.keyboard.code);
			EXPECT_EQ(focus.keyboard.is_repeat, c.event.keyboard.is_repeat);
		}
		else {
			EXPECT_EQ(focus.joystick.id, c.event.joystick.id);
			EXPECT_EQ(focus.joystick.button, c.event.joystick.button);
			EXPECT_EQ(focus.joystick.axis, c.event.joystick.axis);
			EXPECT_EQ(focus.joystick.is_repeat, c.event.joystick.is_repeat);
		}
	}

	// A plain event is left as it is.
	Cairn_Event plain = key_down(SDLK_LEFT, false);
	input::convert_focus_to_original(&plain);
	EXPECT_EQ(plain.type, CAIRN_KEY_DOWN);
}

// Each step sets the stick, lets SDL send its events and asks for a focus
// event for each, as the engine does.
class StickTest : public InputTest {
protected:
	// Attaches the pad before start() so that start opens it.
	void SetUp() override
	{
		InputTest::SetUp();
		pad = &attach("Pad");
		input::start();
	}

	// The focus directions the stick's events gave.
	std::vector<int> move(float x, float y)
	{
		// Both axes are set before one delivery, so a single step carries the whole stick
		// position.
		pad->axis(SDL_CONTROLLER_AXIS_LEFTX, test::raw_axis(x));
		pad->axis(SDL_CONTROLLER_AXIS_LEFTY, test::raw_axis(y));
		return focus_of(test::deliver());
	}

	// Every converted event must have come from a stick axis, and its focus event must keep the
	// axis value.
	std::vector<int> focus_of(std::vector<Cairn_Event> events)
	{
		std::vector<int> out;
		for (Cairn_Event &e : events) {
			input::Focus_Event focus;
			if (input::convert_to_focus_event(&e, &focus)) {
				EXPECT_EQ(focus.replaced_type, CAIRN_JOY_AXIS);
				EXPECT_EQ(focus.replaced_joystick.value, e.joystick.value);
				out.push_back(focus.focus.type);
			}
		}
		return out;
	}

	// The repeats of one update at that time, turned into focus events.
	std::vector<int> tick(Uint32 at)
	{
		// Sets fake_now outright rather than advancing it, so times are measured from the press.
		test::fake_now = at;
		input::update();
		return focus_of(take_pushed());
	}

	test::Virtual_Controller *pad = nullptr;
};

TEST_F(StickTest, ThresholdsDecideThePush)
{
	struct Case {
		float x, y;
		std::vector<int> focus;
	};
	// Activate 0.8 and deactivate 0.75, both strict; each from rest.
	const std::vector<Case> cases = {
		{-0.9f, 0.1f, {CAIRN_FOCUS_LEFT}},
		{0.9f, 0.0f, {CAIRN_FOCUS_RIGHT}},
		{0.0f, -0.95f, {CAIRN_FOCUS_UP}},
		{0.1f, 1.0f, {CAIRN_FOCUS_DOWN}},
		{-0.79f, 0.0f, {}},
		{-0.9f, 0.76f, {}},
		{-0.9f, -0.8f, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.x);
		SCOPED_TRACE(c.y);
		EXPECT_EQ(move(c.x, c.y), c.focus);
		// Returns to rest between cases so each case starts from rest.
		move(0.0f, 0.0f);
	}
}

TEST_F(StickTest, HeldStickRepeatsUntilLetGo)
{
	Uint32 press = test::fake_now;
	EXPECT_EQ(move(-0.9f, 0.1f), (std::vector<int>{CAIRN_FOCUS_LEFT}));
	// No repeat at 540 ms, one at 560 ms, as for held buttons.
	EXPECT_TRUE(tick(press + 540).empty());
	EXPECT_EQ(tick(press + 560), (std::vector<int>{CAIRN_FOCUS_LEFT}));
	// Between the thresholds the record stays; the repeat carries -1.
	EXPECT_TRUE(move(-0.78f, 0.1f).empty());
	EXPECT_TRUE(tick(press + 590).empty());
	// Nothing at 590 ms, then the repeat of the next window at 600 ms.
	EXPECT_EQ(tick(press + 600), (std::vector<int>{CAIRN_FOCUS_LEFT}));
	// -0.7 is under 0.75, which ends the record, so the later ticks give nothing.
	EXPECT_TRUE(move(-0.7f, 0.1f).empty());
	EXPECT_TRUE(tick(press + 640).empty());
	EXPECT_TRUE(tick(press + 650).empty());
}

TEST_F(StickTest, CrossingToTheOtherSideStartsAfresh)
{
	Uint32 press = test::fake_now;
	EXPECT_EQ(move(-0.9f, 0.0f), (std::vector<int>{CAIRN_FOCUS_LEFT}));
	// Crossing to the right 300 ms after the press gives a push right at once.
	test::fake_now = press + 300;
	EXPECT_EQ(move(0.9f, 0.0f), (std::vector<int>{CAIRN_FOCUS_RIGHT}));
	// Timed from the crossing: nothing at 560 after the first push.
	EXPECT_TRUE(tick(press + 540).empty());
	EXPECT_TRUE(tick(press + 560).empty());
	// Repeats are timed 550 ms from the crossing at 300, so the first is due at 850: none at 840,
	// one at 860.
	EXPECT_TRUE(tick(press + 840).empty());
	EXPECT_EQ(tick(press + 860), (std::vector<int>{CAIRN_FOCUS_RIGHT}));
}

// An axis other than the left stick's, an unknown controller id and a mouse event each give no
// focus event.
TEST_F(StickTest, OtherAxesAndClosedControllersGiveNothing)
{
	Cairn_Event e;
	e.type = CAIRN_JOY_AXIS;
	e.joystick.id = pad->id();
	e.joystick.axis = SDL_CONTROLLER_AXIS_RIGHTX;
	e.joystick.value = -1.0f;
	input::Focus_Event focus;
	EXPECT_FALSE(input::convert_to_focus_event(&e, &focus));
	// Axis 0 is the left X axis, so only the unknown id stops this one.
	e.joystick.axis = 0;
	e.joystick.id = 12345;
	EXPECT_FALSE(input::convert_to_focus_event(&e, &focus));
	e.type = CAIRN_MOUSE_DOWN;
	EXPECT_FALSE(input::convert_to_focus_event(&e, &focus));
}
