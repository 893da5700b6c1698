/*
 * Tests the controller layer in qel::input against virtual controllers attached through the
 * InputTest fixture. It covers button names and colours by controller family, rumble sent by
 * index, lookup by instance id and index, plugging and unplugging between updates, the disconnect
 * callback, stick thresholds read from the arguments, and keyboard and touch-screen detection.
 * Pads attached before input::start() are found by start. Pads attached or detached later are
 * picked up by input::update(). test::deliver() passes SDL's pending events to the layer, and
 * take_pushed() collects what the layer pushed.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "input_support.h"

namespace input = qel::input;
namespace quarn = qel::quarn;

namespace {

// Counts calls of the disconnect callback; the test that installs count_disconnect resets it to
// zero first.
int disconnects = 0;
void count_disconnect()
{
	disconnects++;
}

} // namespace

// Each case attaches one pad by name and starts input so the family is chosen from that name. It
// then checks button 0's name, button 4's name and button 0's colour code.
TEST_F(InputTest, ControllerFamiliesByName)
{
	struct Case {
		const char *name;
		int family;
		const char *a_name;
		const char *back_name;
		const char *a_colour;
	};
	// "Xbox 360 Controller" is not matched as Xbox One and gets the generic family, which differs
	// here from Xbox One only in button 4's name.
	const std::vector<Case> cases = {
		{"DUALSHOCK 4 Wireless", input::JOYSTICK_PLAYSTATION, "@F4", "SHARE", "#7cb2e8"},
		{"Sony PS3 Pad", input::JOYSTICK_PLAYSTATION, "@F4", "SHARE", "#7cb2e8"},
		{"Nintendo Switch Pro Controller", input::JOYSTICK_NINTENDO, "A", "-", ""},
		{"Xbox One Controller", input::JOYSTICK_XBOX_ONE, "@F0", "VIEW", "#32c832"},
		{"X-Box One pad", input::JOYSTICK_XBOX_ONE, "@F0", "VIEW", "#32c832"},
		{"Xbox 360 Controller", input::JOYSTICK_GENERIC, "@F0", "BACK", "#32c832"},
		// The first rule that matches wins.
		{"Switch adapter for PS4", input::JOYSTICK_PLAYSTATION, "@F4", "SHARE", "#7cb2e8"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		test::Virtual_Controller &pad = attach(c.name);
		input::start();
		ASSERT_EQ(input::get_num_joysticks(), 1);
		EXPECT_EQ(input::get_joystick_button_name(0), c.a_name);
		EXPECT_EQ(input::get_joystick_button_name(4), c.back_name);
		EXPECT_EQ(input::get_joystick_button_colour_code(0), c.a_colour);
		// Ending and detaching before the next case leaves exactly one pad for each case, as the
		// count check above requires.
		input::end();
		pad.detach();
	}
}

// With no controller attached, names and colours follow the generic family. Each attached pad then
// switches them to its own family after an update.
TEST_F(InputTest, ButtonNamesAndColoursPerFamily)
{
	const std::vector<std::string> generic = {"@F0", "@F1", "@F2", "@F3", "BACK", "GUIDE", "START",
		"LS", "RS", "LB", "RB", "BUTTON 11", "BUTTON 15"};
	const std::vector<std::string> playstation = {"@F4", "@F5", "@F6", "@F7", "SHARE", "PS", "OPTIONS",
		"LS", "RS", "LB", "RB", "BUTTON 11", "BUTTON 15"};
	const std::vector<std::string> nintendo = {"A", "B", "X", "Y", "-", "HOME", "+",
		"LS", "RS", "LB", "RB", "BUTTON 11", "BUTTON 15"};
	const std::vector<std::string> xbox = {"@F0", "@F1", "@F2", "@F3", "VIEW", "XBOX", "MENU",
		"LS", "RS", "LB", "RB", "BUTTON 11", "BUTTON 15"};
	// Buttons 0 to 11 and 15; past the named buttons the name is "BUTTON n", as for 11 and 15.
	const std::vector<int> buttons = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15};

	auto names = [&buttons]() {
		std::vector<std::string> out;
		for (int b : buttons) {
			out.push_back(input::get_joystick_button_name(b));
		}
		return out;
	};
	auto colours = []() {
		std::vector<std::string> out;
		// Colour codes are asked for buttons -1 through 4; in every expected list the first and
		// last entries, for -1 and 4, are empty.
		for (int b = -1; b <= 4; b++) {
			out.push_back(input::get_joystick_button_colour_code(b));
		}
		return out;
	};
	const std::vector<std::string> green_red = {"", "#32c832", "#c83232", "#3296c8", "#c8c832", ""};

	input::start();
	EXPECT_EQ(names(), generic);
	EXPECT_EQ(colours(), green_red);

	struct Family {
		const char *name;
		std::vector<std::string> names, colours;
	};
	// The Nintendo family has no colour for any button, and Xbox One shares the generic colours.
	const std::vector<Family> families = {
		{"Generic pad", generic, green_red},
		{"PLAYSTATION(R)3 Controller", playstation, {"", "#7cb2e8", "#ff6666", "#ff69f8", "#40e2a0", ""}},
		{"Nintendo Switch Pro Controller", nintendo, {"", "", "", "", "", ""}},
		{"Xbox One S", xbox, green_red},
	};
	for (const Family &f : families) {
		SCOPED_TRACE(f.name);
		test::Virtual_Controller &pad = attach(f.name);
		// update() rather than start() picks up the pad attached since the last call.
		input::update();
		EXPECT_EQ(names(), f.names);
		EXPECT_EQ(colours(), f.colours);
		pad.detach();
		// A further update after detaching removes the pad, so the next family starts from an
		// empty list.
		input::update();
		ASSERT_EQ(input::get_num_joysticks(), 0);
	}
}

TEST_F(InputTest, RumbleGoesThroughTheController)
{
	test::Virtual_Controller &a = attach("Pad A");
	test::Virtual_Controller &b = attach("Pad B");
	input::start();
	ASSERT_EQ(input::get_num_joysticks(), 2);

	// SDL passes on only a change of strength, so each step starts still.
	auto still = [&a, &b]() {
		SDL_JoystickRumble(a.handle, 0, 0, 0);
		SDL_JoystickRumble(b.handle, 0, 0, 0);
		a.rumbles = b.rumbles = 0;
	};
	still();
	// Index 1 reaches only b, and both of its motors get 0x7777.
	input::rumble(100, 1);
	EXPECT_EQ(a.rumbles, 0);
	EXPECT_EQ(b.rumbles, 1);
	EXPECT_EQ(b.last_low, 0x7777);
	EXPECT_EQ(b.last_high, 0x7777);

	still();
	// Index -1 rumbles every open controller.
	input::rumble(100, -1);
	EXPECT_EQ(a.rumbles, 1);
	EXPECT_EQ(b.rumbles, 1);

	// An index outside the list rumbles nothing.
	still();
	input::rumble(100, 2);
	input::rumble(100, 99);
	EXPECT_EQ(a.rumbles, 0);
	EXPECT_EQ(b.rumbles, 0);
}

TEST_F(InputTest, ControllersAreFoundByInstanceIdAndIndex)
{
	EXPECT_FALSE(input::is_joystick_connected());
	test::Virtual_Controller &a = attach("Pad A");
	// A pad with only 4 buttons, which start() leaves out of the list.
	attach("Few buttons", 4);
	test::Virtual_Controller &c = attach("Pad C");
	input::start();

	// The one with fewer than 5 buttons is left out.
	ASSERT_EQ(input::get_num_joysticks(), 2);
	EXPECT_TRUE(input::is_joystick_connected());
	// Indices follow attachment order with the short pad skipped. An index outside 0..1 gives id
	// 0, and an unknown id gives index -1 and null SDL handles.
	EXPECT_EQ(input::get_controller_id(0), a.id());
	EXPECT_EQ(input::get_controller_id(1), c.id());
	EXPECT_EQ(input::get_controller_id(2), 0);
	EXPECT_EQ(input::get_controller_id(-1), 0);
	EXPECT_EQ(input::get_controller_index(c.id()), 1);
	EXPECT_EQ(input::get_controller_index(12345), -1);
	// The returned handles are the ones SDL itself maps to the instance id.
	EXPECT_EQ(input::get_sdl_joystick(a.id()), SDL_JoystickFromInstanceID(a.id()));
	EXPECT_EQ(SDL_GameControllerGetJoystick(input::get_sdl_gamecontroller(c.id())), SDL_JoystickFromInstanceID(c.id()));
	EXPECT_EQ(input::get_sdl_joystick(12345), nullptr);
	EXPECT_EQ(input::get_sdl_gamecontroller(12345), nullptr);

	// end() closes every controller and empties the list.
	input::end();
	EXPECT_EQ(input::get_num_joysticks(), 0);
}

TEST_F(InputTest, OneUnpluggedAndAnotherPluggedBetweenTwoUpdates)
{
	test::Virtual_Controller &a = attach("Pad A");
	test::Virtual_Controller &b = attach("Pad B");
	input::start();
	int b_id = b.id();
	// b holds A, and the event is delivered so the layer keeps a held-button record for b.
	b.button(SDL_CONTROLLER_BUTTON_A, true);
	test::deliver();

	a.detach();
	test::Virtual_Controller &c = attach("Nintendo Switch Pro Controller");
	// SDL already sees the swap as two joysticks before the layer's own update runs.
	ASSERT_EQ(SDL_NumJoysticks(), 2);
	input::update();

	// After one update the list is b then c: a is dropped and c is added at the end.
	ASSERT_EQ(input::get_num_joysticks(), 2);
	EXPECT_EQ(input::get_controller_id(0), b_id);
	EXPECT_EQ(input::get_controller_id(1), c.id());
	EXPECT_EQ(input::get_controller_index(a.id()), -1);

	// The controller that stayed keeps its held button.
	test::fake_now += 540;
	// Nothing repeats at 540 ms; by 560 ms the 550 ms start has passed, so exactly one repeat
	// comes, and it is b's.
	input::update();
	test::fake_now += 20;
	input::update();
	std::vector<Cairn_Event> pushed = take_pushed();
	ASSERT_EQ(pushed.size(), 1u);
	EXPECT_EQ(pushed[0].joystick.id, b_id);
}

// The layer never opens the 4-button pad. The controller the test opens itself still makes SDL
// send events, and each one must come out as CAIRN_UNKNOWN.
TEST_F(InputTest, EventsOfControllersThatAreNotOpenAreDropped)
{
	test::Virtual_Controller &pad = attach("Pad", 4);
	input::start();
	ASSERT_EQ(input::get_num_joysticks(), 0);
	// Opened here, so SDL sends its controller events.
	SDL_GameController *own = SDL_GameControllerOpen(pad.device);
	ASSERT_NE(own, nullptr) << SDL_GetError();
	pad.button(SDL_CONTROLLER_BUTTON_A, true);
	pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 20000);
	std::vector<Cairn_Event> got = test::deliver();
	ASSERT_FALSE(got.empty());
	for (const Cairn_Event &e : got) {
		EXPECT_EQ(e.type, CAIRN_UNKNOWN);
	}
	SDL_GameControllerClose(own);
}

// Unplugging the first of two pads does not call the callback. Unplugging the last calls it once.
TEST_F(InputTest, LastControllerUnpluggedCallsTheDisconnectCallbackOnce)
{
	disconnects = 0;
	quarn::joystick_disconnect_callback = count_disconnect;
	test::Virtual_Controller &a = attach("Pad A");
	test::Virtual_Controller &b = attach("Pad B");
	input::start();
	a.detach();
	input::update();
	EXPECT_EQ(disconnects, 0);
	b.detach();
	input::update();
	// The extra update checks that the callback is not called a second time.
	input::update();
	EXPECT_EQ(disconnects, 1);
	EXPECT_FALSE(input::is_joystick_connected());
}

// Defaults are 0.8 and 0.75, and each flag sets only its own value. A flag with no value after it
// leaves the default, and an unrelated argument such as "x" is ignored.
TEST_F(InputTest, StickThresholdsFromTheCommandLine)
{
	struct Case {
		std::vector<std::string> args;
		float activate, deactivate;
	};
	const std::vector<Case> cases = {
		{{"game"}, 0.8f, 0.75f},
		{{"game", "x", "+joystick-activate-threshold", "0.5"}, 0.5f, 0.75f},
		{{"game", "+joystick-deactivate-threshold", "0.25", "+joystick-activate-threshold", "0.9"}, 0.9f, 0.25f},
		{{"game", "+joystick-activate-threshold"}, 0.8f, 0.75f},
	};
	for (const Case &c : cases) {
		quarn::set_arguments(c.args);
		// Zeroed first, so each case shows what start() writes rather than what the previous case
		// left.
		quarn::joystick_activate_threshold = 0.0f;
		quarn::joystick_deactivate_threshold = 0.0f;
		input::start();
		EXPECT_EQ(quarn::joystick_activate_threshold, c.activate) << c.args.size();
		EXPECT_EQ(quarn::joystick_deactivate_threshold, c.deactivate) << c.args.size();
	}
}

// force_tablet hides the keyboard, and touch-screen detection follows SDL's count of touch
// devices.
TEST_F(InputTest, KeyboardAndTouchScreen)
{
	quarn::force_tablet = false;
	EXPECT_TRUE(input::system_has_keyboard());
	quarn::force_tablet = true;
	EXPECT_FALSE(input::system_has_keyboard());
	quarn::force_tablet = false;
	EXPECT_EQ(input::system_has_touchscreen(), SDL_GetNumTouchDevices() > 0);
}
