/*
 * Tests the engine's start and end calls and the process-wide state in quarn. static_start_all
 * starts SDL and resets per-run globals, start reads the options, and start_all builds the event
 * objects and timer. end_all and static_end_all take these down again, in that order. Each Engine
 * test works in a temp home with only the program name as its argument.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine_state.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"
#include "qel/ui/cairn_event.h"
#include "qel/ui/gui.h"
#include "engine_args.h"
#include "test_support.h"

using namespace qel;

namespace {

class Engine : public testing::Test {
	test::Engine_State engine_state;

protected:
	void SetUp() override
	{
		test::enter_home(home);
		test::set_args({"prog"});
	}
	test::Temp_Dir home;
};

// Ids of deleted screens, in the order their destructors ran.
std::vector<int> deleted_screens;

class Recording_Screen : public gui::GUI {
public:
	explicit Recording_Screen(int id) : id(id) {}
	// Records the id and the stack size at the moment of deletion.
	~Recording_Screen() override
	{
		deleted_screens.push_back(id);
		// A screen's destructor may consult the stack while it goes.
		seen_stack_size.push_back(quarn::guis.size());
	}
	int id;
	static std::vector<size_t> seen_stack_size;
};
std::vector<size_t> Recording_Screen::seen_stack_size;

} // namespace

TEST_F(Engine, FlagsZeroStartsTheFiveSubsystems)
{
	// Flags 0 means the five subsystems below, and 0x3031 pins their combined mask. A non-zero
	// mask starts only what it names.
	ASSERT_TRUE(quarn::static_start_all(0));
	Uint32 five = SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER;
	EXPECT_EQ(five, 0x3031u);
	EXPECT_EQ(SDL_WasInit(five), five);
	quarn::static_end_all();

	ASSERT_TRUE(quarn::static_start_all(SDL_INIT_TIMER));
	EXPECT_EQ(SDL_WasInit(five), static_cast<Uint32>(SDL_INIT_TIMER));
	quarn::static_end_all();
}

TEST_F(Engine, SdlInitFailureThrows)
{
	const char *driver = getenv("SDL_VIDEODRIVER");
	std::string saved = driver ? driver : "offscreen";
	// An unknown video driver makes SDL_Init fail. The message must start with the prefix, carry
	// SDL's reason and end with a period.
	setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
	try {
		quarn::static_start_all(SDL_INIT_VIDEO);
		FAIL() << "no error";
	}
	catch (util::Error &e) {
		std::string m = e.error_message;
		EXPECT_EQ(m.rfind("SDL_Init failed: ", 0), 0u) << m;
		EXPECT_GT(m.size(), std::string("SDL_Init failed: .").size());
		EXPECT_EQ(m.back(), '.');
	}
	// Restored to the previous driver, or to offscreen when none was set. The failure leaves no
	// archive behind.
	setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
	EXPECT_EQ(quarn::zok, nullptr);
}

TEST_F(Engine, StaticStartResetsThePerRunState)
{
	quarn::black_bar_percent = 3;
	quarn::z_add = 2;
	quarn::waiting_for_fullscreen_change = true;
	quarn::quitting = true;
	quarn::refresh_rate = 75;
	quarn::zok_extra_bytes_after_exe_data = 9;
	quarn::timer_event_id = 5;
	quarn::font_size = 30;
	quarn::font_name = "x.ttf";
	quarn::adapter = 2;
	quarn::cursor_hotspot = {4, 4};
	quarn::joystick_was_connected = true;
	quarn::joy_lb = quarn::joy_rb = true;
	quarn::joystick_disconnect_callback = [] {};
	quarn::pushed_events.resize(3);

	// Taken before the start so that last_mouse_event can be checked as set during it.
	Uint32 before = SDL_GetTicks();
	// Every global set above must come back at its per-run default.
	ASSERT_TRUE(quarn::static_start_all(0));
	EXPECT_EQ(quarn::black_bar_percent, 0.0f);
	EXPECT_EQ(quarn::z_add, 0.0f);
	EXPECT_FALSE(quarn::waiting_for_fullscreen_change);
	EXPECT_FALSE(quarn::quitting);
	EXPECT_EQ(quarn::refresh_rate, 0);
	EXPECT_EQ(quarn::zok_extra_bytes_after_exe_data, 0);
	EXPECT_EQ(quarn::timer_event_id, -1);
	EXPECT_EQ(quarn::font, nullptr);
	EXPECT_EQ(quarn::font_size, 8);
	EXPECT_EQ(quarn::font_name, "font.ttf");
	EXPECT_EQ(quarn::adapter, 0);
	EXPECT_EQ(quarn::cursor_hotspot.x, 0);
	EXPECT_EQ(quarn::cursor_hotspot.y, 0);
	EXPECT_FALSE(quarn::joystick_was_connected);
	EXPECT_FALSE(quarn::joy_lb || quarn::joy_rb) << "a shoulder held in the last run";
	EXPECT_EQ(quarn::joystick_disconnect_callback, nullptr);
	EXPECT_TRUE(quarn::pushed_events.empty());
	EXPECT_TRUE(quarn::guis.empty());
	EXPECT_EQ(quarn::cairn_event, nullptr);
	EXPECT_EQ(quarn::focus_event, nullptr);
	EXPECT_GE(quarn::last_mouse_event, before);
	quarn::static_end_all();
}

TEST_F(Engine, StartReadsItsOptions)
{
	struct Case {
		std::vector<const char *> args;
		bool debug_before, debug_after;
		bool force_tablet_before, force_tablet_after;
		bool linear_before, linear_after;
		int error_level_after;
	} cases[] = {
		{{"prog"}, false, false, false, false, false, false, 1},
		{{"prog", "+debug", "+force-tablet", "+linear-filtering"}, false, true, false, true, false, true, 1},
		{{"prog", "-debug", "-force-tablet", "-linear-filtering"}, true, true, true, true, true, false, 1},
		{{"prog", "+error-level", "3"}, false, false, false, false, true, true, 3},
		{{"prog", "+error-level"}, false, false, false, false, false, false, 1},
		{{"prog", "+error-level", "2", "+error-level", "0"}, false, false, false, false, false, false, 2},
	};
	// Each flag is set by +name, cleared by -name and left alone when absent, as linear_before
	// true shows. +error-level reads the next argument: with no value the level stays 1, and of
	// two values the first, 2, wins.
	for (auto &c : cases) {
		test::set_args(c.args);
		quarn::error_level = 1;
		quarn::debug = c.debug_before;
		quarn::force_tablet = c.force_tablet_before;
		quarn::linear_filtering = c.linear_before;
		quarn::timer_event_id = -1;
		quarn::start();
		EXPECT_EQ(quarn::debug, c.debug_after) << testing::PrintToString(c.args);
		EXPECT_EQ(quarn::force_tablet, c.force_tablet_after) << testing::PrintToString(c.args);
		EXPECT_EQ(quarn::linear_filtering, c.linear_after) << testing::PrintToString(c.args);
		EXPECT_EQ(quarn::error_level, c.error_level_after) << testing::PrintToString(c.args);
		quarn::end();
	}
}

TEST_F(Engine, EarlyErrorLevelOption)
{
	test::set_args({"prog", "+error-level", "4"});
	quarn::error_level = 1;
	// basic_start reads +error-level before the full start, and a missing value keeps the 4 set
	// before.
	util::basic_start();
	EXPECT_EQ(quarn::error_level, 4);
	test::set_args({"prog", "+error-level"});
	util::basic_start();
	EXPECT_EQ(quarn::error_level, 4);
}

TEST_F(Engine, TwoFullRunsInOneProcess)
{
	int first_timer = 0;
	for (int run = 0; run < 2; run++) {
		ASSERT_TRUE(quarn::static_start_all(0));
		// timer_event_id is -1 after the static start and holds a new id after each start_all,
		// different from the first run's.
		EXPECT_EQ(quarn::timer_event_id, -1);
		ASSERT_TRUE(quarn::start_all(100, 100, false, 100, 100));
		ASSERT_NE(quarn::cairn_event, nullptr);
		ASSERT_NE(quarn::focus_event, nullptr);
		EXPECT_EQ(quarn::cairn_event->type, CAIRN_UNKNOWN);
		EXPECT_NE(quarn::timer_event_id, -1);
		if (run == 0) {
			first_timer = quarn::timer_event_id;
		}
		else {
			EXPECT_NE(quarn::timer_event_id, first_timer);
		}
		// A queued event left behind must not stop end_all, which clears the event objects, sounds
		// and archive.
		quarn::pushed_events.push_back(Cairn_Event());
		quarn::end_all();
		EXPECT_EQ(quarn::cairn_event, nullptr);
		EXPECT_EQ(quarn::focus_event, nullptr);
		EXPECT_EQ(quarn::widget_sfx, nullptr);
		EXPECT_EQ(quarn::music, nullptr);
		EXPECT_EQ(quarn::zok, nullptr);
		quarn::static_end_all();
	}
}

TEST_F(Engine, EndTakesEachScreenOffTheStackBottomFirstBeforeDeletingIt)
{
	ASSERT_TRUE(quarn::static_start_all(0));
	ASSERT_TRUE(quarn::start_all(100, 100, false, 100, 100));
	deleted_screens.clear();
	for (int id = 1; id <= 3; id++) {
		quarn::guis.push_back(new Recording_Screen(id));
	}
	quarn::log_tags = true;
	quarn::game_name = "G";
	quarn::error_level = 2;
	test::Stdout_Capture capture;
	// end_all takes screens from the bottom, 1 then 2 then 3, removing each from guis before its
	// destructor runs, so the sizes seen are 2, 1 and 0. It also reports the count of unfreed
	// images at INFO.
	quarn::end_all();
	std::string out = capture.stop();
	EXPECT_EQ(deleted_screens, (std::vector<int>{1, 2, 3}));
	EXPECT_EQ(Recording_Screen::seen_stack_size, (std::vector<size_t>{2, 1, 0}));
	EXPECT_TRUE(quarn::guis.empty());
	EXPECT_NE(out.find("G (INFO): 0 unfreed images.\n"), std::string::npos) << out;
	quarn::static_end_all();
}

namespace {
Uint32 fixed_clock() { return 12345; }
} // namespace

TEST(EngineClock, TestsSetTheirOwnAndNullGivesSdlsBack)
{
	// A set tick function replaces the clock. nullptr returns to SDL's clock, so the reading falls
	// between two SDL_GetTicks calls.
	quarn::set_tick_function(fixed_clock);
	EXPECT_EQ(quarn::get_ticks(), 12345u);
	quarn::set_tick_function(nullptr);
	ASSERT_EQ(SDL_Init(SDL_INIT_TIMER), 0);
	Uint32 before = SDL_GetTicks();
	Uint32 now = quarn::get_ticks();
	EXPECT_GE(now, before);
	EXPECT_LE(now, SDL_GetTicks());
	SDL_Quit();
}
