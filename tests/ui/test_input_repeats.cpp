/*
 * Tests the repeat records kept for held controller buttons, mouse buttons and touches. After a
 * hold of 550 ms, update() pushes a copy of the press once per 50 ms window. repeat_times runs
 * updates at chosen offsets from the press on the fake clock, reports each offset at which events
 * were pushed, and clears quarn::pushed_events after every update. Mouse and touch records start
 * and end through handle_event, controller buttons through test::deliver().
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input_support.h"

namespace input = qel::input;
namespace quarn = qel::quarn;

namespace {

// Updates at these times after the press (two in every 50 ms window, one
// in each half); the times at which a repeat came out.
std::vector<Uint32> repeat_times(Uint32 press, const std::vector<Uint32> &offsets,
	std::vector<Cairn_Event> *pushed_out = nullptr)
{
	std::vector<Uint32> out;
	for (Uint32 t : offsets) {
		test::fake_now = press + t;
		input::update();
		for (const Cairn_Event &e : quarn::pushed_events) {
			// One entry per pushed event, so two repeats in the same update appear as the same
			// offset twice.
			out.push_back(t);
			if (pushed_out) {
				pushed_out->push_back(e);
			}
		}
		// Cleared so each update's events are counted only once.
		quarn::pushed_events.clear();
	}
	return out;
}

// Covers each half of the windows from 500 to 674 ms; a held press gives repeats at 560, 600 and
// 650 from these offsets.
const std::vector<Uint32> half_windows = {100, 500, 501, 525, 549, 560, 574, 575, 599, 600, 624, 625, 649, 650, 674};

// Builds a mouse event with only its type, button and window coordinates set.
Cairn_Event mouse(int type, int button, float x, float y)
{
	Cairn_Event e;
	e.type = type;
	e.mouse.button = button;
	e.mouse.x = x;
	e.mouse.y = y;
	return e;
}

// A touch is a mouse event for button 1 with is_touch and the finger id set.
Cairn_Event touch(int type, int64_t finger, float x, float y)
{
	Cairn_Event e = mouse(type, 1, x, y);
	e.is_touch = true;
	e.finger_id = finger;
	return e;
}

} // namespace

TEST_F(InputTest, HeldButtonRepeatsOncePerWindowFrom550Ms)
{
	test::Virtual_Controller &pad = attach("Pad");
	input::start();
	Uint32 press = test::fake_now;
	pad.button(SDL_CONTROLLER_BUTTON_X, true);
	test::deliver();

	std::vector<Cairn_Event> pushed;
	EXPECT_EQ(repeat_times(press, half_windows, &pushed), (std::vector<Uint32>{560, 600, 650}));
	for (const Cairn_Event &e : pushed) {
		EXPECT_EQ(e.type, CAIRN_JOY_DOWN);
		EXPECT_EQ(e.joystick.id, pad.id());
		EXPECT_EQ(e.joystick.button, SDL_CONTROLLER_BUTTON_X);
		EXPECT_TRUE(e.joystick.is_repeat);
	}

	// A repeat handed back does not start a second record; letting go ends it.
	Cairn_Event again = pushed[0];
	// A repeat handed back to handle_event adds no record: 690 and 700 give one repeat, not two.
	input::handle_event(&again);
	EXPECT_EQ(repeat_times(press, {690, 700}).size(), 1u);
	// Releasing X and delivering the event ends the record.
	pad.button(SDL_CONTROLLER_BUTTON_X, false);
	test::deliver();
	EXPECT_TRUE(repeat_times(press, {725, 750, 775, 800}).empty());
}

TEST_F(InputTest, RepeatNeedsAnUpdateInTheFirstHalfOfItsWindow)
{
	test::Virtual_Controller &pad = attach("Pad");
	input::start();
	Uint32 press = test::fake_now;
	pad.button(SDL_CONTROLLER_BUTTON_A, true);
	test::deliver();
	// No update in 525..549, so at 560 the press's own window still counts.
	EXPECT_EQ(repeat_times(press, {520, 560, 575, 580, 600}), (std::vector<Uint32>{600}));
}

TEST_F(InputTest, MouseButtonHeldStillRepeatsInWindowCoordinates)
{
	quarn::scale = 2.0f;
	quarn::screen_offset = {10, 20};
	input::start();
	Uint32 press = test::fake_now;
	Cairn_Event down = mouse(CAIRN_MOUSE_DOWN, SDL_BUTTON_LEFT, 5.0f, 6.0f);
	input::handle_event(&down);

	std::vector<Cairn_Event> pushed;
	EXPECT_EQ(repeat_times(press, half_windows, &pushed), (std::vector<Uint32>{560, 600, 650}));
	ASSERT_FALSE(pushed.empty());
	const Cairn_Event &e = pushed[0];
	EXPECT_EQ(e.type, CAIRN_MOUSE_DOWN);
	EXPECT_EQ(e.mouse.button, SDL_BUTTON_LEFT);
	// Repeats are in window coordinates: x 5 at scale 2 plus offset 10 gives 20, and y 6 plus
	// offset 20 gives 32.
	EXPECT_EQ(e.mouse.x, 20.0f);
	EXPECT_EQ(e.mouse.y, 32.0f);
	EXPECT_EQ(e.mouse.rel_x, 0);
	EXPECT_FALSE(e.normalised);
	EXPECT_TRUE(e.mouse.is_repeat);

	// Without the setting the mouse does not repeat.
	quarn::mouse_button_repeats = false;
	EXPECT_TRUE(repeat_times(press, {675, 700}).empty());
}

TEST_F(InputTest, MouseMovedTooFarStopsRepeating)
{
	struct Case {
		int max_movement;
		float to_x;
		Uint32 motion_mask;
		bool repeats;
	};
	// Scale 2: a limit of 3 allows 6 window pixels.
	const std::vector<Case> cases = {
		{-1, 500.0f, SDL_BUTTON_RMASK, true},
		{3, 16.0f, SDL_BUTTON_RMASK, true},
		{3, 16.5f, SDL_BUTTON_RMASK, false},
		{3, 16.5f, SDL_BUTTON_RMASK | SDL_BUTTON_LMASK, false},
		// Motion with only another button held leaves the record alone.
		{3, 16.5f, SDL_BUTTON_LMASK, true},
		{0, 10.5f, SDL_BUTTON_RMASK, false},
	};
	quarn::scale = 2.0f;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.max_movement);
		SCOPED_TRACE(c.motion_mask);
		// start() each case, so the previous case's mouse record is gone.
		input::start();
		quarn::mouse_button_repeat_max_movement = c.max_movement;
		Uint32 press = test::fake_now;
		Cairn_Event down = mouse(CAIRN_MOUSE_DOWN, SDL_BUTTON_RIGHT, 10.0f, 10.0f);
		input::handle_event(&down);
		// The motion event is built through cairn_sdl_convert_event from the held-button mask,
		// then given the fractional x under test in place of SDL's integer x.
		SDL_Event sdl = {};
		sdl.type = SDL_MOUSEMOTION;
		sdl.motion.state = c.motion_mask;
		sdl.motion.x = static_cast<Sint32>(c.to_x);
		Cairn_Event motion = cairn_sdl_convert_event(&sdl);
		motion.mouse.x = c.to_x;
		motion.mouse.y = 10.0f;
		input::handle_event(&motion);
		// The motion event's button field ends up as the low byte of the mask.
		EXPECT_EQ(motion.mouse.button, static_cast<int>(c.motion_mask & 0xff));
		// One repeat at 560 if the record survived the motion, none if the motion ended it. A
		// limit of -1 lets even x 500 through, and a limit of 0 stops at half a pixel.
		EXPECT_EQ(repeat_times(press, {540, 560}).size(), c.repeats ? 1u : 0u);
		// Moves the clock 1000 ms on, so the next case's press comes after all of this case's
		// update times.
		test::fake_now += 1000;
	}
}

TEST_F(InputTest, TouchAndMouseRecordsMatchOnlyTheirOwnKind)
{
	input::start();
	Uint32 press = test::fake_now;
	// Finger 3 and mouse button 3 are distinct records.
	Cairn_Event finger = touch(CAIRN_MOUSE_DOWN, 3, 0.5f, 0.5f);
	input::handle_event(&finger);
	Cairn_Event button = mouse(CAIRN_MOUSE_DOWN, 3, 1.0f, 1.0f);
	input::handle_event(&button);
	// Each of the two records repeats once at 560.
	EXPECT_EQ(repeat_times(press, {540, 560}).size(), 2u);

	// A mouse up of button 1 does not end the touch (whose button is 1).
	Cairn_Event up = mouse(CAIRN_MOUSE_UP, 1, 0.0f, 0.0f);
	input::handle_event(&up);
	std::vector<Cairn_Event> pushed;
	EXPECT_EQ(repeat_times(press, {590, 600}, &pushed).size(), 2u);

	Cairn_Event lift = touch(CAIRN_MOUSE_UP, 3, 0.5f, 0.5f);
	// Lifting finger 3 ends only the touch; the one repeat left is mouse button 3's.
	input::handle_event(&lift);
	pushed.clear();
	repeat_times(press, {640, 650}, &pushed);
	ASSERT_EQ(pushed.size(), 1u);
	EXPECT_FALSE(pushed[0].is_touch);
	EXPECT_EQ(pushed[0].mouse.button, 3);
}

TEST_F(InputTest, DropRepeatsAndStartEmptyTheLists)
{
	test::Virtual_Controller &pad = attach("Pad");
	input::start();
	Uint32 press = test::fake_now;
	pad.button(SDL_CONTROLLER_BUTTON_A, true);
	test::deliver();
	Cairn_Event down = mouse(CAIRN_MOUSE_DOWN, 1, 1.0f, 1.0f);
	input::handle_event(&down);

	// With these arguments the controller record is dropped and the mouse record stays.
	input::drop_repeats(true, false);
	std::vector<Cairn_Event> pushed;
	repeat_times(press, {540, 560}, &pushed);
	ASSERT_EQ(pushed.size(), 1u);
	EXPECT_EQ(pushed[0].type, CAIRN_MOUSE_DOWN);

	// The mouse repeats outlive end, but not the next start.
	input::end();
	EXPECT_EQ(repeat_times(press, {590, 600}).size(), 1u);
	input::start();
	EXPECT_TRUE(repeat_times(press, {640, 650}).empty());
}
