/*
 * Tests frame presentation on both back ends: clears with black bars reported to a callback,
 * numbered screenshots, frame-rate counting, screen shake, restart arguments, GUI draw order,
 * device callbacks, buffer clears and the tile clock. The Present fixture resets the global bar
 * list and installs fake_clock in SetUp, and removes it in TearDown. Time in these tests therefore
 * moves only when a test changes now_ms. Each back-end loop starts the video, checks the result
 * and stops again before the next back end.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "drawing_support.h"
#include "gfx/context.h"
#include "gfx/d3d9/present.h"
#include "gfx/opengl/present.h"
#include "gfx/present.h"
#include "qel/assets/tilemap.h"
#include "qel/core/mt19937ar.h"
#include "qel/core/quarn.h"
#include "qel/gfx/notifications.h"
#include "qel/gfx/present.h"
#include "qel/gfx/screen.h"
#include "qel/ui/gui.h"

using namespace qel;
using gfx::internal::gfx_context;

namespace {

// One bar as the callback reports it, so the received sequence can be compared as a vector.
struct Bar {
	gfx::Black_Bar_Type type;
	int x, y, w, h;
	bool operator==(const Bar &o) const { return type == o.type && x == o.x && y == o.y && w == o.w && h == o.h; }
};

std::ostream &operator<<(std::ostream &out, const Bar &b)
{
	return out << b.type << " (" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << ")";
}

// Filled by record_bar; cleared by SetUp and again after each registration, so only the bars from
// the checked clear are compared.
std::vector<Bar> bars;

// The callback registered with gfx::register_black_bars_callback; it keeps the order of the calls.
void record_bar(gfx::Black_Bar_Type type, int x, int y, int w, int h)
{
	bars.push_back(Bar{type, x, y, w, h});
}

// Milliseconds returned by fake_clock. SetUp starts it at 1000, and tests advance it by hand to
// step the shake timer.
Uint32 now_ms = 0;
Uint32 fake_clock()
{
	return now_ms;
}

const SDL_Color red = {255, 0, 0, 255}, green = {0, 255, 0, 255};

// Clears through the active back end directly, bypassing gfx::clear and its bar handling, and
// honours whatever scissor is set.
void back_end_clear(SDL_Color colour)
{
	if (quarn::opengl) {
		gfx::opengl::clear(colour);
	}
	else {
		gfx::d3d9::clear(colour);
	}
}

// Adds the fake clock and bar recording to Drawing_Test's video setup.
class Present : public Drawing_Test {
protected:
	void SetUp() override
	{
		Drawing_Test::SetUp();
		bars.clear();
		// A nonzero start gives the shake timer a real starting time.
		now_ms = 1000;
		// All engine timing reads fake_clock until TearDown removes it.
		quarn::set_tick_function(fake_clock);
	}

	void TearDown() override
	{
		// Removed before the base teardown, so later tests get the real clock.
		quarn::set_tick_function(nullptr);
		Drawing_Test::TearDown();
	}

	// A game of that size in a window of that size.
	void start_game(const char *back_end, int w, int h, int window_w = side, int window_h = side)
	{
		// Passes the back-end flag and -multisampling ahead of start.
		args({back_end, "-multisampling"});
		start(w, h, window_w, window_h);
	}
};

// Each back-end test runs once per entry: "+opengl" selects OpenGL and "-opengl" selects Direct3D
// 9.
const char *const back_ends[] = {"+opengl", "-opengl"};

} // namespace

// For each back end, the three cases letterbox, pillarbox and fill the window. The flags at the
// end check that both kinds of bar were actually produced.
TEST_F(Present, ClearLeavesTheBarsBlackAndReportsThemInOrder)
{
	// Games letterboxed, pillarboxed and filling their window.
	struct Case {
		util::Size<int> game, window;
	};
	// Sizes are game, then window.
	const Case cases[] = {{{64, 20}, {64, 64}}, {{64, 64}, {128, 64}}, {{64, 64}, {64, 64}}};
	bool pillarboxed = false, letterboxed = false;
	for (const char *back_end : back_ends) {
		for (const Case &c : cases) {
			util::Size<int> game = c.game;
			int ww = c.window.w, wh = c.window.h;
			start_game(back_end, game.w, game.h, ww, wh);
			// Registered after start, then cleared, so only bars from this clear are compared.
			gfx::register_black_bars_callback(record_bar);
			bars.clear();
			gfx::clear(red);
			read_back();
			// The engine's offset of the game inside the window decides which bars are expected: a
			// positive x means side bars, a positive y means top and bottom bars.
			int ox = quarn::screen_offset.x, oy = quarn::screen_offset.y;
			std::vector<Bar> expected;
			// Left comes before right and top before bottom, each bar a full side of the window
			// thick by the offset.
			if (ox > 0) {
				expected.push_back(Bar{gfx::BLACK_BAR_LEFT, 0, 0, ox, wh});
				expected.push_back(Bar{gfx::BLACK_BAR_RIGHT, ww - ox, 0, ox, wh});
				pillarboxed = true;
			}
			else if (oy > 0) {
				expected.push_back(Bar{gfx::BLACK_BAR_TOP, 0, 0, ww, oy});
				expected.push_back(Bar{gfx::BLACK_BAR_BOTTOM, 0, wh - oy, ww, oy});
				letterboxed = true;
			}
			EXPECT_EQ(bars, expected) << back_end << " " << game.w << "x" << game.h;
			EXPECT_EQ(at(ww / 2, wh / 2), test::red) << back_end;
			// A window corner lies inside a bar when there are bars, so it must stay black while
			// the middle turns red.
			EXPECT_EQ(at(0, 0), ox > 0 || oy > 0 ? test::black : test::red) << back_end;
			// The screen's scissor and matrices are back.
			int *x, *y, *w, *h;
			// After clear, the scissor starts at the offset again, and the projection is the
			// screen's default.
			gfx::get_scissor(&x, &y, &w, &h);
			EXPECT_EQ(*x, ox) << back_end;
			EXPECT_EQ(*y, oy) << back_end;
			EXPECT_EQ(gfx::internal::proj, gfx::internal::default_proj) << back_end;
			stop();
		}
	}
	EXPECT_TRUE(pillarboxed);
	EXPECT_TRUE(letterboxed);
}

// Bars are reported only for the backbuffer of a running video with a callback. The three clears
// here cover a target image, a context marked not initialised, and no callback.
TEST_F(Present, NoBarsOnATargetWithoutACallbackOrBeforeTheVideoIsUp)
{
	for (const char *back_end : back_ends) {
		start_game(back_end, 20, 64);
		gfx::register_black_bars_callback(record_bar);
		{
			// The target image's first pixel turning red shows that the clear happened even though
			// no bar was reported.
			gfx::Image target(util::Size<int>{8, 8});
			gfx::set_target_image(&target);
			gfx::clear(red);
			gfx::set_target_backbuffer();
			unsigned char *pixels = gfx::Image::read_texture(&target);
			EXPECT_EQ(pixels[0], 255) << back_end;
			delete[] pixels;
		}
		// Marks the context as not initialised for one clear, then restores it so stop can still
		// tear down.
		gfx_context.inited = false;
		gfx::clear(red);
		gfx_context.inited = true;
		// A null callback unregisters record_bar.
		gfx::register_black_bars_callback(nullptr);
		gfx::clear(red);
		EXPECT_TRUE(bars.empty()) << back_end;
		stop();
	}
}

// Numbers 000000 and 000002 exist first. OpenGL runs first and takes the lowest free number,
// 000001. Direct3D then finds 0 to 2 taken and uses 000003, so the next free path is 000004.
TEST_F(Present, ScreenshotsTakeTheNextFreeNumberTopRowFirst)
{
	std::string folder = home / "profile";
	mkdir(folder.c_str(), 0777);
	// The content does not matter; an existing name is enough to skip that number.
	test::write_file(folder + "/quarn-screenshot-000000.png", "x");
	test::write_file(folder + "/quarn-screenshot-000002.png", "x");
	for (const char *back_end : back_ends) {
		start_on(back_end);
		gfx::clear(red);
		// Only the top 8 rows of the screen take the green clear.
		gfx::real_set_scissor(0, 0, side, 8);
		back_end_clear(green);
		quarn::take_screenshot = true;
		// flip saves the screenshot and clears take_screenshot.
		gfx::flip();
		EXPECT_FALSE(quarn::take_screenshot);
		EXPECT_EQ(gfx::get_current_notification(), "Screenshot saved in home directory!") << back_end;
		// The file name depends on which back end runs this iteration, as the numbers above show.
		std::string written = quarn::opengl ? "/quarn-screenshot-000001.png" : "/quarn-screenshot-000003.png";
		SDL_RWops *file = SDL_RWFromFile((folder + written).c_str(), "rb");
		ASSERT_NE(file, nullptr) << back_end;
		util::Size<int> size;
		unsigned char *pixels = gfx::read_png(file, size, nullptr, nullptr, nullptr, nullptr);
		SDL_RWclose(file);
		ASSERT_NE(pixels, nullptr);
		EXPECT_EQ(size.w, int(side));
		// Rows come back bottom-up: the last is the screen's top.
		const unsigned char *top = pixels + size_t(side - 1) * side * 4;
		// Rows are bottom-up, so the first row read is the screen's bottom, which stays red.
		const unsigned char *bottom = pixels;
		// Green channel of the top row.
		EXPECT_EQ(top[1], 255) << back_end << ": green on top";
		EXPECT_EQ(bottom[0], 255) << back_end << ": red below";
		delete[] pixels;
		stop();
	}
	EXPECT_EQ(gfx::internal::next_screenshot_path(folder), folder + "/quarn-screenshot-000004.png");
}

// With USERPROFILE set but empty, the screenshot goes straight into home as number 000000.
TEST_F(Present, EmptyUserProfileFallsBackToHome)
{
	setenv("USERPROFILE", "", 1);
	start_on("+opengl");
	quarn::take_screenshot = true;
	gfx::flip();
	EXPECT_TRUE(test::file_exists(home / "quarn-screenshot-000000.png"));
}

// Each window counts 101 frames: 100 calls at one time, then one call after the window passes. The
// rate is 101 * 1000 / window, truncated. 1000 ms gives 101, 2000 gives 50, and 4000 gives 25.
TEST_F(Present, FrameRateIsMeasuredOverWindowsOf101Frames)
{
	struct Case {
		Uint32 window_ms;
		int fps;
	};
	// A window of no time keeps the rate shown before.
	const Case cases[] = {{1000, 101}, {2000, 50}, {0, 50}, {4000, 25}};
	// The counters are reset because they are globals that earlier runs may have changed.
	gfx::internal::total_frames = 0;
	gfx::internal::fps = 0;
	Uint32 t = 5000;
	for (const Case &c : cases) {
		// These 100 calls land at the time the previous window ended, so they count toward the
		// next window.
		for (int frame = 0; frame < 100; frame++) {
			gfx::internal::count_frame(t);
		}
		t += c.window_ms;
		// This call closes the window. Because t does not move for a 0 ms window, the earlier rate
		// of 50 stays.
		gfx::internal::count_frame(t);
		EXPECT_EQ(gfx::internal::get_fps(), c.fps) << c.window_ms;
		// The frame count starts again at 0 after each window closes.
		EXPECT_EQ(gfx::internal::total_frames, 0);
	}
}

// The same seed replays the draws the shake will make. Each frame takes two draws in 0..2000,
// mapped to (draw / 1000 - 1) * amount, so 1500 gives 0.5 * 4 = 2.
TEST_F(Present, ScreenShakeMovesWithinTheAmountAndEndsOnTheSavedMatrices)
{
	start_on("+opengl");
	glm::mat4 mv = gfx::internal::modelview, p = gfx::internal::proj;
	// Records the draws that seed 7 gives, so the offsets can be computed in advance.
	util::srand(7);
	std::vector<int> draws;
	for (int i = 0; i < 20; i++) {
		draws.push_back(util::rand(0, 2000));
	}
	// Reseeded so screen_shake's draws repeat the recorded ones.
	util::srand(7);
	gfx::screen_shake(4.0f, 100);
	for (int frame = 0; frame < 10; frame++) {
		gfx::apply_screen_shake();
		// X and y use consecutive draws, x first.
		float dx = float((draws[size_t(frame) * 2] / 1000.0 - 1.0) * 4.0f);
		float dy = float((draws[size_t(frame) * 2 + 1] / 1000.0 - 1.0) * 4.0f);
		EXPECT_TRUE(quarn::using_screen_shake);
		EXPECT_FLOAT_EQ(quarn::screen_shake_save.x, dx);
		EXPECT_FLOAT_EQ(quarn::screen_shake_save.y, dy);
		EXPECT_LE(std::abs(dx), 4.0f);
		EXPECT_EQ(gfx::internal::modelview, glm::translate(mv, glm::vec3(dx, dy, 0.0f)));
		EXPECT_EQ(gfx::internal::proj, p);
		// Ten frames of 5 ms each stay within the 100 ms shake.
		now_ms += 5;
	}
	// Moves the clock well past the shake's end, so the next apply finishes it and restores both
	// matrices.
	now_ms += 100;
	gfx::apply_screen_shake();
	EXPECT_FALSE(quarn::using_screen_shake);
	EXPECT_EQ(gfx::internal::modelview, mv);
	EXPECT_EQ(gfx::internal::proj, p);
}

// A resize during the shake replaces default_proj. When the shake ends, that new projection must
// apply, not the one saved at the start.
TEST_F(Present, AResizeDuringAShakeKeepsTheNewProjection)
{
	start_on("+opengl");
	gfx::screen_shake(4.0f, 100);
	gfx::apply_screen_shake();
	// Changes the default projection while a shake is still running.
	gfx::set_scaled_size(util::Size<int>{32, 32});
	glm::mat4 resized = gfx::internal::default_proj;
	now_ms += 200;
	gfx::apply_screen_shake();
	EXPECT_EQ(gfx::internal::proj, resized);
}

// Every +width and +height is removed along with its value, and so is a trailing +width with no
// value. Other arguments keep their order, and the new size and +fullscreen are appended.
TEST_F(Present, RestartArgumentsCarryOneWidthAndHeight)
{
	struct Case {
		std::vector<std::string> args, expected;
	};
	// Appended after every case's kept arguments.
	const std::vector<std::string> tail = {"+width", "1024", "+height", "768", "+fullscreen"};
	const Case cases[] = {
		{{"game", "+width", "800", "-opengl"}, {"game", "-opengl"}},
		{{"game", "+height", "600", "+width", "800"}, {"game"}},
		{{"game", "+width"}, {"game"}},
		{{"game"}, {"game"}},
	};
	// argv needs writable char pointers, so they point into a copy of each case's strings.
	for (const Case &c : cases) {
		std::vector<std::string> copy = c.args;
		std::vector<char *> argv;
		for (std::string &a : copy) {
			argv.push_back(&a[0]);
		}
		// argv ends with a null pointer, like a program's argv.
		argv.push_back(nullptr);
		std::vector<std::string> expected = c.expected;
		expected.insert(expected.end(), tail.begin(), tail.end());
		EXPECT_EQ(gfx::internal::restart_arguments(int(copy.size()), argv.data(), util::Size<int>{1024, 768}),
			expected);
	}
}

namespace {

// Global, because the GUI objects are reached only through quarn::guis; each GUI method appends to
// it.
std::vector<std::string> gui_calls;

// Records each draw call by name and reports whether it is fullscreen.
class Recording_GUI : public gui::GUI {
public:
	Recording_GUI(const std::string &name, bool fullscreen = false) : name(name), fullscreen(fullscreen) {}
	void draw_back() override { gui_calls.push_back(name + ".draw_back"); }
	void draw() override { gui_calls.push_back(name + ".draw"); }
	void draw_fore() override { gui_calls.push_back(name + ".draw_fore"); }
	bool is_fullscreen() override { return fullscreen; }
	std::string name;
	bool fullscreen;
};

} // namespace

// GUIs are drawn from the start of the list. Each draws back, then main, then fore. When the last
// GUI is fullscreen, only it is drawn.
TEST_F(Present, DrawGuisDrawsBottomFirstOrOnlyAFullscreenTop)
{
	Recording_GUI a("a"), b("b"), top("top", true);
	gui_calls.clear();
	gfx::draw_guis();
	EXPECT_TRUE(gui_calls.empty());
	// Null entries are skipped, also on top.
	quarn::guis = {&a, nullptr, &b, nullptr};
	gfx::draw_guis();
	EXPECT_EQ(gui_calls, (std::vector<std::string>{"a.draw_back", "a.draw", "a.draw_fore", "b.draw_back", "b.draw",
		"b.draw_fore"}));
	gui_calls.clear();
	quarn::guis = {&a, &top};
	gfx::draw_guis();
	EXPECT_EQ(gui_calls, (std::vector<std::string>{"top.draw_back", "top.draw", "top.draw_fore"}));
	// quarn::guis is global and holds pointers to these local objects, so it is emptied before
	// they go out of scope.
	quarn::guis.clear();
}

// Both lost-device callbacks are null after static_start. Registering sets them exactly as given,
// including a null for the second.
TEST_F(Present, CallbacksAreStoredAndNullAfterStaticStart)
{
	static_start();
	void (*lost)() = nullptr, (*found)() = nullptr;
	gfx::get_lost_device_callbacks(&lost, &found);
	EXPECT_EQ(lost, nullptr);
	EXPECT_EQ(found, nullptr);
	auto f = [] {};
	// A lambda with no captures converts to a plain function pointer.
	void (*g)() = f;
	gfx::register_lost_device_callbacks(g, nullptr);
	gfx::get_lost_device_callbacks(&lost, &found);
	EXPECT_EQ(lost, g);
	EXPECT_EQ(found, nullptr);
}

// Depth and stencil are first set to 0.25 and 9, so the reset to 1.0 and 0 can be seen after the
// call.
TEST_F(Present, ClearBuffersClearsDepthAndStencilOfTheWholeWindow)
{
	start_with_buffers("-opengl");
	IDirect3DSurface9 *depth = quarn::d3d_device->depth_stencil_surface();
	ASSERT_NE(depth, nullptr);
	quarn::d3d_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 0.25f, 9);
	// Also leaves depth writing enabled.
	gfx::clear_buffers();
	EXPECT_FLOAT_EQ(depth->depth(0, 0), 1.0f);
	EXPECT_EQ(depth->stencil(0, 0), 0);
	EXPECT_TRUE(gfx::internal::depth_write_enabled);
}

// With a logic rate of 0, update_animations must still advance the tile clock.
TEST_F(Present, UpdateAnimationsWithALogicRateBelowOneAdvancesTheTileClock)
{
	static_start();
	quarn::logic_rate = 0;
	double before = gfx::Tilemap::get_elapsed();
	gfx::update_animations();
	EXPECT_GT(gfx::Tilemap::get_elapsed(), before);
}

// With multisampling on under Direct3D, the screenshot still holds the cleared red.
TEST_F(Present, AMultisampledDirect3DScreenshotIsResolvedFirst)
{
	mkdir((home / "profile").c_str(), 0777);
	args({"-opengl", "+multisampling"});
	start(side, side, side, side);
	D3DSURFACE_DESC desc;
	ASSERT_EQ(quarn::d3d_device->back_buffer()->GetDesc(&desc), D3D_OK);
	// Confirms the back buffer really is multisampled, so the test covers that path.
	ASSERT_NE(desc.MultiSampleType, D3DMULTISAMPLE_NONE);
	gfx::clear(red);
	quarn::take_screenshot = true;
	gfx::flip();
	SDL_RWops *file = SDL_RWFromFile((home / "profile/quarn-screenshot-000000.png").c_str(), "rb");
	ASSERT_NE(file, nullptr);
	util::Size<int> size;
	unsigned char *pixels = gfx::read_png(file, size, nullptr, nullptr, nullptr, nullptr);
	SDL_RWclose(file);
	ASSERT_NE(pixels, nullptr);
	// A red pixel: red channel 255, green 0.
	EXPECT_EQ(pixels[0], 255);
	EXPECT_EQ(pixels[1], 0);
	delete[] pixels;
	EXPECT_EQ(gfx::get_current_notification(), "Screenshot saved in home directory!");
}
