/*
 * Drives the engine's event handling with hand-made SDL events and a fake clock, against a stack
 * of recording screens. quarn::handle_event answers each event with a shared engine event,
 * cairn_event or, for directions, focus_event, and hands it to the top screen. quarn::update then
 * updates the top screen, gives the screens below it their background turn, moves focus and
 * deletes screens whose exit is over. Recording_Screen copies what it receives and logs its calls
 * into a vector the fixture owns, so the log survives the screens the engine deletes. The fixture
 * starts a real engine with a hidden window and attaches virtual controllers for the button tests.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/events.h"
#include "gfx/context.h"
#include "qel/core/quarn.h"
#include "qel/ui/cairn6.h"
#include "qel/ui/cairn_event.h"
#include "qel/ui/devsettings.h"
#include "qel/ui/gui.h"
#include "tests/assets/font_support.h"
#include "tests/gfx/engine_fixture.h"
#include "tests/ui/input_support.h"

namespace quarn = qel::quarn;
namespace gui = qel::gui;

namespace {

// The fake clock that set_tick_function installs; tests move it forward to time the cursor's idle
// hiding.
Uint32 now = 0;
Uint32 ticks()
{
	return now;
}

// A screen that records what the engine gave it.
class Recording_Screen : public gui::GUI {
public:
	explicit Recording_Screen(std::vector<std::string> *log = nullptr, std::string name = "") :
		log(log), name(name)
	{
		// A full-size main widget with one focusable 10 by 10 child that holds the focus, so that
		// moves of focus between screens can be checked.
		Cairn_Widget *main = new Cairn_Widget(1.0f, 1.0f);
		focusable = new Cairn_Widget(10, 10);
		focusable->set_accepts_focus(true);
		focusable->set_parent(main);
		layout_root = new Cairn(main, 64, 64);
		layout_root->set_focus(focusable);
	}

	~Recording_Screen() override
	{
		record("deleted");
	}

	void handle_event(Cairn_Event *event) override
	{
		// A copy is kept, since the engine hands the screen its shared event object and reuses
		// that object for the next event.
		events.push_back(*event);
		GUI::handle_event(event);
	}

	void update() override
	{
		record("update");
	}

	void update_background() override
	{
		record("background");
	}

	void record(const std::string &what)
	{
		if (log) {
			log->push_back(name + " " + what);
		}
	}

	// Null means nothing is logged; the vector belongs to the fixture.
	std::vector<std::string> *log;
	std::string name;
	Cairn_Widget *focusable;
	std::vector<Cairn_Event> events;
};

// repeat marks a held key; the fullscreen, screenshot and developer settings keys are tested with
// it set and do nothing then.
SDL_Event key(Uint32 type, SDL_Keycode code, bool repeat = false)
{
	SDL_Event e = {};
	e.type = type;
	e.key.keysym.sym = code;
	e.key.repeat = repeat;
	return e;
}

SDL_Event mouse_down(int x, int y)
{
	SDL_Event e = {};
	e.type = SDL_MOUSEBUTTONDOWN;
	e.button.button = SDL_BUTTON_LEFT;
	e.button.x = x;
	e.button.y = y;
	return e;
}

SDL_Event window_event(Uint8 event, int w = 0, int h = 0)
{
	SDL_Event e = {};
	e.type = SDL_WINDOWEVENT;
	e.window.event = event;
	// The engine's own window id; the size test shows that events carrying another id are ignored.
	e.window.windowID = qel::gfx::internal::gfx_context.window_id;
	e.window.data1 = w;
	e.window.data2 = h;
	return e;
}

int devsettings_screens()
{
	int n = 0;
	for (gui::GUI *g : quarn::guis) {
		// Null entries on the stack cast to null and are not counted.
		n += dynamic_cast<gui::DevSettings_GUI *>(g) != nullptr;
	}
	return n;
}

} // namespace

// A 64 by 64 game in a 128 by 64 window, wider than the widest screen the
// engine fits in: bars on either side. The engine font is served so that the developer
// settings can open.
class EventsTest : public Engine_Test {
protected:
	void SetUp() override
	{
		Engine_Test::SetUp();
		test::serve_engine_font(home.path());
		// Set before start, so the engine's clock begins at 1000.
		now = 1000;
		quarn::set_tick_function(ticks);
		args({"+opengl", "-multisampling"});
		// The hidden window never has the focus that controller events
		// need by default.
		SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
		// A 64 by 64 game in a 128 by 64 window.
		start(64, 64, 128, 64);
		ASSERT_NE(quarn::font, nullptr);
		// Drops the events made while starting, so each test sees only its own.
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
	}

	void TearDown() override
	{
		// Controllers are detached before the engine ends.
		for (test::Virtual_Controller &c : controllers) {
			c.detach();
		}
		Engine_Test::TearDown();
		quarn::set_tick_function(nullptr);
	}

	Recording_Screen *push(Recording_Screen *s)
	{
		// The back of the stack is the top; screens left on it are deleted by the engine when it
		// ends.
		quarn::guis.push_back(s);
		return s;
	}

	Cairn_Event *handle(SDL_Event e)
	{
		// e is a copy, so the engine gets a pointer to this local.
		return quarn::handle_event(&e);
	}

	// A controller the input module opens, its button events delivered by SDL.
	test::Virtual_Controller &connect()
	{
		controllers.emplace_back();
		controllers.back().attach("Events Test Pad");
		// The update lets the input module open the new controller, and the flush drops the events
		// its arrival made.
		quarn::update();
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
		return controllers.back();
	}

	// The controller's new state as the engine's answers.
	std::vector<int> press(test::Virtual_Controller &c, int button, bool down)
	{
		c.button(button, down);
		// Pumps SDL's joystick and game controller state so that the changed button becomes a
		// queued event.
		SDL_JoystickUpdate();
		SDL_GameControllerUpdate();
		std::vector<int> types;
		SDL_Event e;
		while (SDL_PollEvent(&e)) {
			if (e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONUP) {
				// Only button events go to the engine; anything else in the queue is dropped.
				types.push_back(quarn::handle_event(&e)->type);
			}
		}
		return types;
	}

	std::vector<test::Virtual_Controller> controllers;
	// What the recording screens did; it outlives the screens the engine
	// deletes at its end.
	std::vector<std::string> log;
};

TEST_F(EventsTest, SDLEventsBecomeEngineEventsForTheTopScreen)
{
	// The bar is wider than one pixel, so x = 1 lands on it.
	ASSERT_GT(quarn::screen_offset.x, 1);
	Recording_Screen *below = push(new Recording_Screen);
	Recording_Screen *top = push(new Recording_Screen);
	SDL_Event tick = {};
	tick.type = static_cast<Uint32>(quarn::timer_event_id);
	SDL_Event clipboard = {};
	clipboard.type = SDL_CLIPBOARDUPDATE;

	struct Case {
		const char *what;
		SDL_Event event;
		int type;
		bool reaches_top;
	} cases[] = {
		{"unknown kind", clipboard, CAIRN_UNKNOWN, false},
		{"tick", tick, CAIRN_TICK, true},
		{"key", key(SDL_KEYDOWN, SDLK_a), CAIRN_KEY_DOWN, true},
		{"key up", key(SDL_KEYUP, SDLK_a), CAIRN_KEY_UP, true},
		{"click inside", mouse_down(40, 10), CAIRN_MOUSE_DOWN, true},
		{"click on the bar", mouse_down(1, 10), CAIRN_MOUSE_DOWN, false},
	};
	for (const Case &c : cases) {
		size_t before = top->events.size();
		SDL_Event e = c.event;
		Cairn_Event *answer = quarn::handle_event(&e);
		// For each case the answer is the engine's one shared event.
		EXPECT_EQ(answer, quarn::cairn_event) << c.what;
		EXPECT_EQ(answer->type, c.type) << c.what;
		EXPECT_EQ(top->events.size(), before + (c.reaches_top ? 1 : 0)) << c.what;
	}
	// The screen below the top gets nothing.
	EXPECT_TRUE(below->events.empty());

	// Clicks come back in game-screen pixels, inside or not.
	for (int x : {40, 1}) {
		// Game coordinates subtract the bar and divide by the scale, so x = 1 gives a negative x.
		EXPECT_FLOAT_EQ(handle(mouse_down(x, 10))->mouse.x, (x - quarn::screen_offset.x) / quarn::scale);
	}
}

TEST_F(EventsTest, DirectionsBecomeFocusEvents)
{
	quarn::convert_directions_to_focus_events = true;
	Recording_Screen *top = push(new Recording_Screen);
	Cairn_Event *answer = handle(key(SDL_KEYDOWN, quarn::key_r));
	// Directions answer with the separate focus_event and reach the screen as CAIRN_FOCUS, not as
	// a key.
	EXPECT_EQ(answer, quarn::focus_event);
	EXPECT_EQ(answer->type, CAIRN_FOCUS);
	EXPECT_EQ(answer->focus.type, CAIRN_FOCUS_RIGHT);
	ASSERT_EQ(top->events.size(), 1u);
	EXPECT_EQ(top->events[0].type, CAIRN_FOCUS);

	quarn::convert_directions_to_focus_events = false;
	// With conversion off, the same key stays a key event.
	EXPECT_EQ(handle(key(SDL_KEYDOWN, quarn::key_r))->type, CAIRN_KEY_DOWN);
}

TEST_F(EventsTest, AScreenRunningItsExitGetsNoEvents)
{
	Recording_Screen *top = push(new Recording_Screen);
	// A screen in its exit transition is passed over, yet the event is still converted.
	top->set_transition(true);
	top->exit();
	EXPECT_EQ(handle(key(SDL_KEYDOWN, SDLK_a))->type, CAIRN_KEY_DOWN);
	EXPECT_TRUE(top->events.empty());
}

TEST_F(EventsTest, NullScreensOnTheStackAreSkipped)
{
	// A null entry on top: events and updates go on with no screen there.
	quarn::guis.push_back(nullptr);
	EXPECT_EQ(handle(key(SDL_KEYDOWN, SDLK_a))->type, CAIRN_KEY_DOWN);
	EXPECT_TRUE(quarn::update());
	Recording_Screen *s = push(new Recording_Screen);
	quarn::guis.push_back(nullptr);
	EXPECT_TRUE(quarn::update());
	// s lies below a null entry, so the update treats it as covered and saves its focus.
	EXPECT_EQ(s->saved_focus, s->focusable);
	// The stack is cleared first so that the engine neither deletes s nor meets the nulls when it
	// ends.
	quarn::guis.clear();
	delete s;
}

TEST_F(EventsTest, QuitStopsTheUpdates)
{
	EXPECT_TRUE(quarn::update());
	SDL_Event quit = {};
	quit.type = SDL_QUIT;
	EXPECT_EQ(handle(quit)->type, CAIRN_QUIT);
	EXPECT_TRUE(quarn::quitting);
	// Once quitting is set, update answers false.
	EXPECT_FALSE(quarn::update());
}

TEST_F(EventsTest, WindowEventsResizeAndTrackTheMouse)
{
	qel::gfx::GFX_Context &ctx = qel::gfx::internal::gfx_context;
	handle(window_event(SDL_WINDOWEVENT_ENTER));
	EXPECT_TRUE(ctx.mouse_in_window);
	handle(window_event(SDL_WINDOWEVENT_LEAVE));
	EXPECT_FALSE(ctx.mouse_in_window);

	handle(window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 256, 128));
	EXPECT_EQ(quarn::real_screen_size.w, 256);
	EXPECT_EQ(quarn::real_screen_size.h, 128);
	// A 256 by 128 window gives the 64 by 64 game a scale above 1.5.
	EXPECT_GT(quarn::scale, 1.5f);

	// Another window's size is not the engine's.
	SDL_Event other = window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 512, 256);
	other.window.windowID = ctx.window_id + 1;
	handle(other);
	EXPECT_EQ(quarn::real_screen_size.w, 256);
}

TEST_F(EventsTest, TheFullscreenKeyTogglesAndUpdatesWaitForTheSizeChange)
{
	qel::gfx::GFX_Context &ctx = qel::gfx::internal::gfx_context;
	ASSERT_FALSE(ctx.fullscreen_window);
	handle(key(SDL_KEYDOWN, quarn::fullscreen_key));
	EXPECT_TRUE(ctx.fullscreen_window);
	EXPECT_TRUE(SDL_GetWindowFlags(ctx.window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
	// A hidden window keeps its size: nothing is left to wait for.
	EXPECT_FALSE(quarn::waiting_for_fullscreen_change);
	EXPECT_TRUE(quarn::update());

	// A repeat does not toggle.
	handle(key(SDL_KEYDOWN, quarn::fullscreen_key, true));
	EXPECT_TRUE(ctx.fullscreen_window);

	// While a size change is due, updates wait for it.
	quarn::waiting_for_fullscreen_change = true;
	EXPECT_FALSE(quarn::update());
	handle(window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 128, 64));
	// The size change clears the wait.
	EXPECT_FALSE(quarn::waiting_for_fullscreen_change);
	EXPECT_TRUE(quarn::update());

	handle(key(SDL_KEYDOWN, quarn::fullscreen_key));
	EXPECT_FALSE(ctx.fullscreen_window);
	EXPECT_FALSE(SDL_GetWindowFlags(ctx.window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

TEST_F(EventsTest, TheScreenshotKeyAsksForAScreenshot)
{
	handle(key(SDL_KEYDOWN, quarn::screenshot_key, true));
	EXPECT_FALSE(quarn::take_screenshot);
	handle(key(SDL_KEYDOWN, quarn::screenshot_key));
	EXPECT_TRUE(quarn::take_screenshot);
	// Reset, since take_screenshot is an engine global.
	quarn::take_screenshot = false;
}

TEST_F(EventsTest, TheDeveloperSettingsKeyOpensOneOverlayInDebugOnly)
{
	quarn::debug = false;
	handle(key(SDL_KEYDOWN, quarn::devsettings_key));
	EXPECT_EQ(devsettings_screens(), 0);

	quarn::debug = true;
	// A repeat does not open the overlay.
	handle(key(SDL_KEYDOWN, quarn::devsettings_key, true));
	EXPECT_EQ(devsettings_screens(), 0);
	handle(key(SDL_KEYDOWN, quarn::devsettings_key));
	EXPECT_EQ(devsettings_screens(), 1);
	// Not a second one, also when another screen is above it.
	Recording_Screen *above = push(new Recording_Screen);
	// The overlay is found anywhere on the stack, not only on top.
	handle(key(SDL_KEYDOWN, quarn::devsettings_key));
	EXPECT_EQ(devsettings_screens(), 1);

	// Every event is swallowed while it is on the stack, yet the top
	// screen still gets it; the fullscreen key is not for the overlay.
	EXPECT_EQ(handle(key(SDL_KEYDOWN, SDLK_a))->type, CAIRN_UNKNOWN);
	EXPECT_EQ(above->events.back().type, CAIRN_KEY_DOWN);
	SDL_Event tick = {};
	tick.type = static_cast<Uint32>(quarn::timer_event_id);
	EXPECT_EQ(handle(tick)->type, CAIRN_UNKNOWN);
	quarn::guis.pop_back();
	delete above;
	// With the overlay back on top, the fullscreen key is swallowed too and the window stays
	// windowed.
	handle(key(SDL_KEYDOWN, quarn::fullscreen_key));
	EXPECT_FALSE(qel::gfx::internal::gfx_context.fullscreen_window);
}

TEST_F(EventsTest, WithoutAnEngineFontTheOverlayDoesNotOpen)
{
	quarn::debug = true;
	qel::gfx::Font *font = quarn::font;
	quarn::font = nullptr;
	handle(key(SDL_KEYDOWN, quarn::devsettings_key));
	// The font is restored right after the key, so the check and the teardown see it again.
	quarn::font = font;
	EXPECT_EQ(devsettings_screens(), 0);
}

TEST_F(EventsTest, BothShoulderButtonsOpenTheOverlay)
{
	test::Virtual_Controller &pad = connect();
	quarn::debug = false;
	// Buttons 9 and 10 set joy_lb and joy_rb, the shoulders; without debug the pair opens nothing.
	press(pad, 9, true);
	press(pad, 10, true);
	EXPECT_TRUE(quarn::joy_lb && quarn::joy_rb);
	EXPECT_EQ(devsettings_screens(), 0);
	press(pad, 9, false);
	press(pad, 10, false);
	// Releasing clears both flags.
	EXPECT_FALSE(quarn::joy_lb || quarn::joy_rb);

	quarn::debug = true;
	EXPECT_EQ(press(pad, 9, true), std::vector<int>{CAIRN_JOY_DOWN});
	EXPECT_EQ(devsettings_screens(), 0);
	// The press that completes the pair is already swallowed.
	EXPECT_EQ(press(pad, 10, true), std::vector<int>{CAIRN_UNKNOWN});
	EXPECT_EQ(devsettings_screens(), 1);
	press(pad, 10, false);
	// A new press with the overlay open adds no second overlay.
	press(pad, 10, true);
	EXPECT_EQ(devsettings_screens(), 1);
}

TEST_F(EventsTest, TheCursorHidesAfterTenSecondsWithAController)
{
	bool &shown = qel::gfx::internal::mouse_cursor_shown;
	handle(mouse_down(40, 10));
	now += 20000;
	handle(key(SDL_KEYDOWN, SDLK_a));
	// Twenty idle seconds hide nothing while no controller is attached.
	EXPECT_TRUE(shown) << "no controller";

	connect();
	// The new controller restarted the idle time.
	now += 10000;
	// Exactly ten seconds still shows the cursor; one millisecond more hides it.
	handle(key(SDL_KEYDOWN, SDLK_a));
	EXPECT_TRUE(shown);
	now += 1;
	handle(key(SDL_KEYDOWN, SDLK_a));
	EXPECT_FALSE(shown);
	SDL_Event motion = {};
	motion.type = SDL_MOUSEMOTION;
	motion.motion.x = 40;
	handle(motion);
	// Mouse motion shows it again.
	EXPECT_TRUE(shown);
}

TEST_F(EventsTest, PushedEventsComeBackInOrder)
{
	Recording_Screen *top = push(new Recording_Screen);
	// An empty queue answers null.
	EXPECT_EQ(quarn::pop_pushed_event(), nullptr);
	for (int code : {SDLK_a, SDLK_b, SDLK_c}) {
		Cairn_Event e;
		e.type = CAIRN_KEY_DOWN;
		e.keyboard.code = code;
		quarn::push_event(e);
	}
	for (int code : {SDLK_a, SDLK_b, SDLK_c}) {
		Cairn_Event *e = quarn::pop_pushed_event();
		// First in, first out: each popped event comes back in the shared cairn_event and has been
		// delivered to the top screen.
		ASSERT_EQ(e, quarn::cairn_event);
		EXPECT_EQ(e->keyboard.code, code);
	}
	EXPECT_EQ(quarn::pop_pushed_event(), nullptr);
	ASSERT_EQ(top->events.size(), 3u);
	EXPECT_EQ(top->events[2].keyboard.code, SDLK_c);

	Cairn_Event mine;
	mine.type = CAIRN_KEY_UP;
	mine.keyboard.code = SDLK_x;
	// An engine event handed in directly takes the same path: it is copied into cairn_event and
	// given to the top screen.
	Cairn_Event *answer = quarn::internal::handle_cairn_event(&mine);
	EXPECT_EQ(answer, quarn::cairn_event);
	EXPECT_EQ(answer->keyboard.code, SDLK_x);
	EXPECT_EQ(top->events.size(), 4u);
}

TEST_F(EventsTest, UpdateRunsTheStackAndMovesTheFocus)
{
	Recording_Screen *bottom = push(new Recording_Screen(&log, "bottom"));
	quarn::update();
	// A lone screen is the top, so it gets update and keeps its focus.
	EXPECT_EQ(log, std::vector<std::string>{"bottom update"});
	EXPECT_EQ(bottom->layout_root->get_focus(), bottom->focusable);

	Recording_Screen *top = push(new Recording_Screen(&log, "top"));
	log.clear();
	quarn::update();
	// The covered screen runs update_background; its focus is cleared from the layout and kept in
	// saved_focus.
	EXPECT_EQ(log, (std::vector<std::string>{"top update", "bottom background"}));
	EXPECT_EQ(bottom->layout_root->get_focus(), nullptr);
	EXPECT_EQ(bottom->saved_focus, bottom->focusable);

	// The top closes: deleted once its exit is over, off the stack first.
	top->exit();
	log.clear();
	quarn::update();
	// The closed top is deleted before the rest of the update runs, and bottom still gets only its
	// background turn; it becomes the top on the next update.
	EXPECT_EQ(log, (std::vector<std::string>{"top deleted", "bottom background"}));
	ASSERT_EQ(quarn::guis.size(), 1u);

	// The screen below is the top again and gets its focus back.
	log.clear();
	quarn::update();
	EXPECT_EQ(log, std::vector<std::string>{"bottom update"});
	// Back on top, the layout's focus is restored from saved_focus.
	EXPECT_EQ(bottom->layout_root->get_focus(), bottom->focusable);
}

TEST_F(EventsTest, AClosedScreenBelowTheTopIsDeleted)
{
	Recording_Screen *bottom = push(new Recording_Screen(&log, "bottom"));
	push(new Recording_Screen(&log, "top"));
	bottom->exit();
	quarn::update();
	// The top screen is handled first, so its update is logged before the closed bottom is
	// deleted.
	EXPECT_EQ(log, (std::vector<std::string>{"top update", "bottom deleted"}));
	EXPECT_EQ(quarn::guis.size(), 1u);
}

TEST_F(EventsTest, AScreenWithoutALayoutIsUpdated)
{
	Recording_Screen *bottom = push(new Recording_Screen(&log, "bottom"));
	// Without a layout there is no focus to save or restore, yet both screens still get their
	// calls.
	delete bottom->layout_root;
	bottom->layout_root = nullptr;
	Recording_Screen *top = push(new Recording_Screen(&log, "top"));
	delete top->layout_root;
	top->layout_root = nullptr;
	quarn::update();
	EXPECT_EQ(log, (std::vector<std::string>{"top update", "bottom background"}));
}

TEST_F(EventsTest, TheOverlayRunsOnTheEngineEventsAndClosesAtTheRoot)
{
	quarn::debug = true;
	handle(key(SDL_KEYDOWN, quarn::devsettings_key));
	ASSERT_EQ(devsettings_screens(), 1);
	gui::DevSettings_GUI *overlay = dynamic_cast<gui::DevSettings_GUI *>(quarn::guis.back());
	// The node the overlay's list shows when it opens.
	qel::util::JSON::Node *root = overlay->list->current;

	// RETURN enters the first container, ESC leaves it, ESC at the root closes.
	handle(key(SDL_KEYDOWN, SDLK_RETURN));
	EXPECT_NE(overlay->list->current, root);
	handle(key(SDL_KEYDOWN, SDLK_ESCAPE));
	EXPECT_EQ(overlay->list->current, root);
	// ESC at the root is swallowed and starts the close.
	EXPECT_EQ(handle(key(SDL_KEYDOWN, SDLK_ESCAPE))->type, CAIRN_UNKNOWN);
	EXPECT_TRUE(quarn::update());
	// After this update the overlay is still on the stack in its exit transition; the next update
	// removes it.
	EXPECT_TRUE(overlay->is_transitioning_out());
	quarn::update();
	EXPECT_EQ(devsettings_screens(), 0);
	EXPECT_TRUE(quarn::guis.empty());
	// With the stack empty, key events come back as keys.
	EXPECT_EQ(handle(key(SDL_KEYDOWN, SDLK_a))->type, CAIRN_KEY_DOWN);
}
