// Where and how the window opens, as a pure function of its inputs, then
// confirmed on real windows; the window's queries and settings.
#include "engine_fixture.h"
#include "gfx/context.h"
#include "gfx/window.h"

using namespace qel;
using gfx::internal::gfx_context;
using gfx::internal::Window_Geometry;
using gfx::internal::Window_Request;

namespace {

// The position token for centring on display 0, used as the expected x in most windowed cases.
const Uint32 centred = SDL_WINDOWPOS_CENTERED_DISPLAY(0);

// A landscape 1920 by 1080 desktop, the game's 640 by 360 screen asked for
// as a 1280 by 720 window.
Window_Request base()
{
	Window_Request r = {};
	r.w = 640;
	r.h = 360;
	r.window_w = 1280;
	r.window_h = 720;
	r.configured_size = true;
	// Set to -1 by -1 here; only the scale cases below give it a real size.
	r.minimum_window_size = util::Size<int>{-1, -1};
	r.first_window = true;
	// The desktop and the display bounds both match the current mode here, so a case can change
	// one without the others.
	r.desktop = util::Size<int>{1920, 1080};
	r.bounds = SDL_Rect{0, 0, 1920, 1080};
	r.current_mode_known = true;
	r.current_mode = util::Size<int>{1920, 1080};
	return r;
}

} // namespace

TEST(WindowGeometry, FollowsTheGameTheConfigurationTheOptionsAndTheDisplay)
{
	struct Case {
		const char *what;
		void (*change)(Window_Request &);
		Window_Geometry want;
	};
	const Uint32 resizable = SDL_WINDOW_RESIZABLE;
	const Uint32 fullscreen = SDL_WINDOW_FULLSCREEN;
	// Fields in order: x, y, w, h, flags, fullscreen, scale, asked scale. A windowed y is the
	// display top plus 3 / 8 of the free height, truncated. The base case gives (1080 - 720) * 3 /
	// 8 = 135, and a 100 pixel window gives 980 * 3 / 8 = 367.5, so 367.
	const Case cases[] = {
		{"a quarter of the free space above the centre", [](Window_Request &) {},
			{static_cast<int>(centred), 135, 1280, 720, resizable, false, 0, 0}},
		{"the display's top", [](Window_Request &r) { r.bounds.y = 40; },
			{static_cast<int>(centred), 175, 1280, 720, resizable, false, 0, 0}},
		{"the extraction tool's hidden window", [](Window_Request &r) {
			r.w = r.h = r.window_w = r.window_h = 100; r.hide_window = true; r.opengl = true;
		}, {static_cast<int>(centred), 367, 100, 100, resizable | SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL, false, 0, 0}},
		{"nothing given: real fullscreen at the desktop's size", [](Window_Request &r) {
			r.w = r.h = r.window_w = r.window_h = -1;
		}, {0, 0, 1920, 1080, fullscreen, true, 0, 0}},
		{"fullscreen at the display's corner", [](Window_Request &r) {
			r.fullscreen = true; r.bounds = SDL_Rect{1920, 0, 1920, 1080};
		}, {1920, 0, 1280, 720, fullscreen, true, 0, 0}},
		{"fullscreen without a size", [](Window_Request &r) { r.fullscreen = true; r.window_w = 0; },
			{0, 0, 1920, 1080, fullscreen, true, 0, 0}},
		{"a scale grown to the minimum size", [](Window_Request &r) {
			// A scale of 2 gives 640 by 360, which is below the 1280 by 720 minimum, so the scale
			// grows to 4. The asked scale stays 2.
			r.w = 320; r.h = 180; r.scale = 2; r.minimum_window_size = util::Size<int>{1280, 720};
		}, {static_cast<int>(centred), 135, 1280, 720, resizable, false, 4, 2}},
		{"a scale large enough", [](Window_Request &r) { r.w = 320; r.h = 180; r.scale = 3; },
			{static_cast<int>(centred), 202, 960, 540, resizable, false, 3, 3}},
		{"a scale needs a game size", [](Window_Request &r) { r.w = 0; r.scale = 3; },
			{static_cast<int>(centred), 135, 1280, 720, resizable, false, 0, 0}},
		{"width and height win over the scale", [](Window_Request &r) {
			r.scale = 3; r.width_given = r.height_given = true; r.option_w = 800; r.option_h = 600;
		}, {static_cast<int>(centred), 180, 800, 600, resizable, false, 3, 3}},
		{"no options for a retry at the game size", [](Window_Request &r) {
			r.configured_size = false; r.window_w = r.window_h = -1;
			r.scale = 3; r.width_given = r.height_given = true; r.option_w = 800; r.option_h = 600;
		}, {static_cast<int>(centred), 270, 640, 360, resizable, false, 0, 0}},
		{"a non-positive window size is the game's", [](Window_Request &r) { r.window_w = 0; },
			{static_cast<int>(centred), 270, 640, 360, resizable, false, 0, 0}},
		{"a window taller than the desktop starts at its top", [](Window_Request &r) { r.window_h = 1400; },
			{static_cast<int>(centred), 0, 1280, 1400, resizable, false, 0, 0}},
		{"turned to a portrait display in real fullscreen", [](Window_Request &r) {
			// On the first window with a known portrait mode, 1280 by 720 is swapped to 720 by
			// 1280.
			r.fullscreen = true; r.current_mode = util::Size<int>{1080, 1920};
		}, {0, 0, 720, 1280, fullscreen, true, 0, 0}},
		{"not turned on a later window", [](Window_Request &r) {
			r.fullscreen = true; r.first_window = false; r.current_mode = util::Size<int>{1080, 1920};
		}, {0, 0, 1280, 720, fullscreen, true, 0, 0}},
		{"not turned without the display's mode", [](Window_Request &r) {
			r.fullscreen = true; r.current_mode_known = false; r.current_mode = util::Size<int>{1080, 1920};
		}, {0, 0, 1280, 720, fullscreen, true, 0, 0}},
		{"windowed is never turned", [](Window_Request &r) { r.current_mode = util::Size<int>{1080, 1920}; },
			{static_cast<int>(centred), 135, 1280, 720, resizable, false, 0, 0}},
		{"on the second display", [](Window_Request &r) { r.adapter = 1; r.bounds = SDL_Rect{1920, 100, 1920, 1080}; },
			{static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(1)), 235, 1280, 720, resizable, false, 0, 0}},
	};
	for (const Case &c : cases) {
		// Each case starts from the same base request, so no change carries over to the next case.
		Window_Request r = base();
		c.change(r);
		Window_Geometry g = gfx::internal::window_geometry(r);
		EXPECT_EQ(g.x, c.want.x) << c.what;
		EXPECT_EQ(g.y, c.want.y) << c.what;
		EXPECT_EQ(g.w, c.want.w) << c.what;
		EXPECT_EQ(g.h, c.want.h) << c.what;
		EXPECT_EQ(g.flags, c.want.flags) << c.what;
		EXPECT_EQ(g.fullscreen, c.want.fullscreen) << c.what;
		EXPECT_EQ(g.scale, c.want.scale) << c.what;
		EXPECT_EQ(g.asked_scale, c.want.asked_scale) << c.what;
	}
}

// No members of its own; its tests share Engine_Test's setup.
class Window : public Engine_Test {};

// The engine's windows where the function puts them, on the offscreen
// driver's 1024 by 768 display.
TEST_F(Window, RealWindowsOpenWhereTheGeometrySays)
{
	struct Case {
		std::vector<std::string> args;
		int w, h, window_w, window_h;
		util::Size<int> minimum;
	};
	const Case cases[] = {
		{{}, 100, 100, 100, 100, {80, 60}},
		{{"-opengl", "+scale", "3", "+error-level", "2"}, 64, 48, -1, -1, {200, 150}},
	};
	for (const Case &c : cases) {
		args(c.args);
		// static_start comes first so the minimum size can be set before start_all opens the
		// window.
		static_start();
		gfx::internal::minimum_window_size = c.minimum;
		// Tags are turned off so the captured log line can be matched exactly.
		quarn::log_tags = false;
		test::Stdout_Capture capture;
		// The second case asks for 64 by 48 at scale 3, which is 192 by 144 and below the 200 by
		// 150 minimum, so the scale becomes 4 and the window 256 by 192.
		quarn::start_all(c.w, c.h, false, c.window_w, c.window_h);
		std::string log = capture.stop();

		SDL_DisplayMode desktop;
		ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
		Window_Request r = base();
		r.w = c.w;
		r.h = c.h;
		r.window_w = c.window_w;
		r.window_h = c.window_h;
		// Only the second case has arguments, and they ask for scale 3.
		r.scale = c.args.empty() ? 0 : 3;
		r.minimum_window_size = c.minimum;
		// The request is built as a hidden window so its flags can match the real window's.
		r.hide_window = true;
		r.opengl = quarn::opengl;
		r.desktop = util::Size<int>{desktop.w, desktop.h};
		r.bounds = SDL_Rect{0, 0, desktop.w, desktop.h};
		Window_Geometry g = gfx::internal::window_geometry(r);

		int x, y, w, h;
		SDL_GetWindowPosition(gfx_context.window, &x, &y);
		SDL_GetWindowSize(gfx_context.window, &w, &h);
		// g.x is the centring token, not a pixel position, so the expected x is worked out as the
		// centre of the desktop.
		EXPECT_EQ(x, (desktop.w - g.w) / 2);
		EXPECT_EQ(y, g.y);
		EXPECT_EQ(w, g.w);
		EXPECT_EQ(h, g.h);
		// Only the four flags that the geometry sets are compared.
		EXPECT_EQ(SDL_GetWindowFlags(gfx_context.window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE |
			SDL_WINDOW_OPENGL | SDL_WINDOW_FULLSCREEN), g.flags);
		int min_w, min_h;
		SDL_GetWindowMinimumSize(gfx_context.window, &min_w, &min_h);
		EXPECT_EQ(min_w, c.minimum.w);
		EXPECT_EQ(min_h, c.minimum.h);
		// Only the second case grows its scale, and only it logs the change.
		if (g.scale != g.asked_scale) {
			EXPECT_NE(log.find("Changing scale to 4 (3 too small!)\n"), std::string::npos) << log;
			EXPECT_EQ(w, 256);
		}
		stop();
	}
}

TEST_F(Window, PressAndHoldIsAWindowProperty)
{
	const char *property = "MicrosoftTabletPenServiceProperty";
	start();
	// The first enable returns false; the disable that follows returns true and leaves the
	// property on the window.
	EXPECT_FALSE(gfx::enable_press_and_hold(true)) << "nothing to remove yet";
	EXPECT_EQ(gfx::internal::press_and_hold_state, 1);
	EXPECT_TRUE(gfx::enable_press_and_hold(false));
	EXPECT_EQ(gfx::internal::press_and_hold_state, 0);
	EXPECT_NE(SDL_GetWindowData(gfx_context.window, property), nullptr);

	// A restart puts the property on the new window.
	ASSERT_TRUE(gfx::restart(100, 100, false, 120, 100));
	EXPECT_NE(SDL_GetWindowData(gfx_context.window, property), nullptr);
	// Enabling again removes the property, and the next restart does not bring it back.
	EXPECT_TRUE(gfx::enable_press_and_hold(true));
	EXPECT_EQ(SDL_GetWindowData(gfx_context.window, property), nullptr);
	ASSERT_TRUE(gfx::restart(100, 100, false, 100, 100));
	EXPECT_EQ(SDL_GetWindowData(gfx_context.window, property), nullptr);
	EXPECT_EQ(gfx::internal::press_and_hold_state, 1);
}

TEST_F(Window, LimitsAreRememberedAndAppliedWhileUp)
{
	static_start();
	// Set before any window exists; start_all applies it to the window it opens.
	gfx::set_maximum_window_size(util::Size<int>{300, 200});
	quarn::start_all(100, 100, false, 100, 100);
	int w, h;
	SDL_GetWindowMaximumSize(gfx_context.window, &w, &h);
	EXPECT_EQ(w, 300);
	EXPECT_EQ(h, 200);

	// Applies the minimum to the open window and also remembers it for later windows.
	gfx::set_minimum_window_size(util::Size<int>{60, 50});
	SDL_GetWindowMinimumSize(gfx_context.window, &w, &h);
	EXPECT_EQ(w, 60);
	EXPECT_EQ(gfx::internal::minimum_window_size.w, 60);

	// Applied now, forgotten at the next window.
	gfx::real_set_minimum_window_size(util::Size<int>{70, 60});
	SDL_GetWindowMinimumSize(gfx_context.window, &w, &h);
	EXPECT_EQ(w, 70);
	ASSERT_TRUE(gfx::restart(100, 100, false, 100, 100));
	SDL_GetWindowMinimumSize(gfx_context.window, &w, &h);
	EXPECT_EQ(w, 60);
	SDL_GetWindowMaximumSize(gfx_context.window, &w, &h);
	EXPECT_EQ(w, 300);
}

TEST_F(Window, DisplayQueries)
{
	start();
	SDL_DisplayMode desktop, current;
	ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
	util::Size<int> resolution = gfx::get_desktop_resolution();
	EXPECT_EQ(resolution.w, desktop.w);
	EXPECT_EQ(resolution.h, desktop.h);
	// Display 5 is asked for, yet the mode returned is the desktop's.
	ASSERT_EQ(gfx::internal::My_SDL_GetCurrentDisplayMode(5, &current), 0) << "the display argument is ignored";
	EXPECT_EQ(current.w, desktop.w);

	// Supported modes number at most the display's mode count, and no width and height pair
	// appears twice.
	std::vector<util::Size<int>> modes = gfx::get_supported_video_modes();
	EXPECT_LE(modes.size(), static_cast<size_t>(SDL_GetNumDisplayModes(0)));
	for (size_t i = 0; i < modes.size(); i++) {
		for (size_t j = i + 1; j < modes.size(); j++) {
			EXPECT_FALSE(modes[i].w == modes[j].w && modes[i].h == modes[j].h);
		}
	}
}
