// Fitting the game's screen into windows of many sizes, on both back ends:
// the logical size, scale, offset and scissor, and what the device got.
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine_fixture.h"
#include "gfx/d3d9/screen.h"
#include "gfx/screen.h"
#include "gfx/opengl/gl.h"
#include "qel/gfx/image.h"
#include "qel/gfx/screen.h"
#include "qel/ui/cairn_event.h"

using namespace qel;
using gfx::internal::gfx_context;

namespace {

// Fixture over Engine_Test that starts a chosen back end and recomputes the screen fit for a given
// game and window size.
class Screen : public Engine_Test {
protected:
	void start_on(const char *back_end)
	{
		args({back_end, "-multisampling"});
		start();
	}

	// The game size, the window and the bars, then the fit.
	void fit(util::Size<int> game, util::Size<int> window, bool integer, float bars)
	{
		// All inputs are set before set_screen_size, which computes the fit the tests then read
		// from quarn and the scissor.
		gfx::internal::scaled_w = game.w;
		gfx::internal::scaled_h = game.h;
		gfx::internal::force_integer_scaling = integer;
		quarn::black_bar_percent = bars;
		quarn::real_screen_size = window;
		gfx::set_screen_size(window);
	}

	static std::vector<GLint> gl_box(GLenum what)
	{
		std::vector<GLint> v(4, -1);
		reinterpret_cast<decltype(&glGetIntegerv)>(SDL_GL_GetProcAddress("glGetIntegerv"))(what, v.data());
		return v;
	}
};

// Inputs first (game, window, integer scaling, bar share), then the expected logical size, scale,
// offset and window-pixel scissor x, y, w, h.
struct Fit_Case {
	util::Size<int> game, window;
	bool integer;
	float bars;
	util::Size<int> screen;
	float scale;
	util::Point<int> offset;
	int scissor[4];
};

// Non-integer scales match (window side + 1) / game side. 1280 gives 1281/640 = 2.0015625, and
// 1080 gives 1081/360. In that case 640 * 1081/360 gives a width of 1921, and (2560-1921)/2 =
// 319.5 gives offset 319. With 5% bars at 1280, the usable 1152 gives 1153/640 and an x offset of
// 64.
const Fit_Case fit_cases[] = {
	// The worked rows.
	{{640, 360}, {640, 360}, false, 0.0f, {640, 360}, 1.0f, {0, 0}, {0, 0, 640, 360}},
	{{640, 360}, {640, 360}, true, 0.0f, {640, 360}, 1.0f, {0, 0}, {0, 0, 640, 360}},
	{{640, 360}, {1280, 720}, false, 0.0f, {640, 360}, 2.0015625f, {0, 0}, {0, 0, 1280, 720}},
	{{640, 360}, {1280, 720}, true, 0.0f, {640, 360}, 2.0f, {0, 0}, {0, 0, 1280, 720}},
	{{640, 360}, {1366, 768}, true, 0.0f, {683, 384}, 2.0f, {0, 0}, {0, 0, 1366, 768}},
	{{640, 360}, {1024, 768}, false, 0.0f, {639, 479}, 1.6015625f, {0, 0}, {0, 0, 1023, 767}},
	{{640, 360}, {2560, 1080}, false, 0.0f, {640, 360}, 1081.0f / 360.0f, {319, 0}, {319, 0, 1921, 1080}},
	// The game's own size ignores the bars.
	{{640, 360}, {640, 360}, false, 0.05f, {640, 360}, 1.0f, {0, 0}, {0, 0, 640, 360}},
	// Bars shrink the usable area; the offsets still centre in the window.
	{{640, 360}, {1280, 720}, false, 0.05f, {639, 360}, 1.8015625f, {64, 35}, {64, 35, 1151, 648}},
	// 1.25 is accepted, 850 / 640 is not.
	{{640, 360}, {1600, 900}, true, 0.0f, {800, 450}, 2.0f, {0, 0}, {0, 0, 1600, 900}},
	{{640, 360}, {1700, 900}, true, 0.0f, {640, 360}, 901.0f / 360.0f, {49, 0}, {49, 0, 1601, 900}},
	// Smaller than the game: a fractional scale below 1 even with integer scaling.
	{{640, 360}, {300, 200}, true, 0.0f, {637, 425}, 0.4703125f, {0, 0}, {0, 0, 299, 199}},
	// No game size, or one side missing: the window at scale 1.
	{{0, 0}, {800, 600}, false, 0.0f, {800, 600}, 1.0f, {0, 0}, {0, 0, 800, 600}},
	{{0, 360}, {800, 600}, true, 0.0f, {800, 600}, 1.0f, {0, 0}, {0, 0, 800, 600}},
	// A bar share that leaves nothing is not used.
	{{640, 360}, {1280, 720}, false, 0.5f, {640, 360}, 2.0015625f, {0, 0}, {0, 0, 1280, 720}},
	{{640, 360}, {1280, 720}, true, -1.0f, {640, 360}, 2.0f, {0, 0}, {0, 0, 1280, 720}},
	// A tiny window with integer scaling divides by nothing.
	{{640, 360}, {1, 1}, true, 0.0f, {320, 240}, 0.003125f, {0, 0}, {0, 0, 1, 0}},
	// Within the stand-in's 100 by 100 back buffer, letterboxed.
	{{64, 36}, {100, 90}, false, 0.0f, {63, 48}, 1.578125f, {0, 7}, {0, 7, 99, 75}},
};

} // namespace

TEST_F(Screen, FitsTheGameIntoEveryWindowOnBothBackEnds)
{
	for (const char *back_end : {"+opengl", "-opengl"}) {
		start_on(back_end);
		for (const Fit_Case &c : fit_cases) {
			fit(c.game, c.window, c.integer, c.bars);
			std::string where = std::string(back_end) + " " + std::to_string(c.window.w) + "x" +
				std::to_string(c.window.h) + (c.integer ? " integer" : "") + " bars " + std::to_string(c.bars);
			EXPECT_EQ(quarn::screen_size.w, c.screen.w) << where;
			EXPECT_EQ(quarn::screen_size.h, c.screen.h) << where;
			EXPECT_FLOAT_EQ(quarn::scale, c.scale) << where;
			EXPECT_EQ(quarn::screen_offset.x, c.offset.x) << where;
			EXPECT_EQ(quarn::screen_offset.y, c.offset.y) << where;
			int *x, *y, *w, *h;
			gfx::get_scissor(&x, &y, &w, &h);
			EXPECT_EQ((std::vector<int>{*x, *y, *w, *h}), (std::vector<int>(c.scissor, c.scissor + 4))) << where;

			int rh = c.window.h;
			if (quarn::opengl) {
				// OpenGL counts y from the window's bottom: 2560x1080 with scissor
				// (319,0,1921,1080) gives y 1080-(0+1080) = 0.
				EXPECT_EQ(gl_box(GL_VIEWPORT), (std::vector<GLint>{*x, rh - (*y + *h), *w, *h})) << where;
				EXPECT_EQ(gl_box(GL_SCISSOR_BOX), (std::vector<GLint>{*x, rh - *h - *y, *w, *h})) << where;
			}
			else if (*x + *w <= 100 && *y + *h <= 100 && *w > 0 && *h > 0) {
				// The device takes only viewports on its back buffer.
				const D3DVIEWPORT9 &v = quarn::d3d_device->viewport();
				EXPECT_EQ((std::vector<DWORD>{v.X, v.Y, v.Width, v.Height}),
					(std::vector<DWORD>{DWORD(*x), DWORD(*y), DWORD(*w), DWORD(*h)})) << where;
				EXPECT_EQ(v.MinZ, 0.0f);
				EXPECT_EQ(v.MaxZ, 1.0f);
			}
			if (!quarn::opengl) {
				// The scissor RECT's right and bottom are x+w and y+h, and scissoring stays on
				// after every fit.
				const RECT &r = quarn::d3d_device->scissor_rect();
				EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}),
					(std::vector<LONG>{*x, *y, *x + *w, *y + *h})) << where;
				EXPECT_EQ(quarn::d3d_device->render_state(D3DRS_SCISSORTESTENABLE), 1u);
			}
		}
		// The bar share is reset so that later tests start without bars.
		quarn::black_bar_percent = 0.0f;
		stop();
	}
}

TEST_F(Screen, TheDefaultProjectionIsYDownInLogicalPixels)
{
	start_on("+opengl");
	fit({640, 360}, {1280, 720}, false, 0.0f);
	glm::mat4 mv, p;
	gfx::get_matrices(mv, p);
	EXPECT_EQ(mv, glm::mat4(1.0f));
	// Logical pixels map to -1..1 with y flipped: p[1][1] is -2/360, and the translation (-1, 1)
	// puts (0,0) at the top-left.
	EXPECT_FLOAT_EQ(p[0][0], 2.0f / 640.0f);
	EXPECT_FLOAT_EQ(p[1][1], -2.0f / 360.0f);
	EXPECT_FLOAT_EQ(p[2][2], -1.0f);
	EXPECT_FLOAT_EQ(p[3][0], -1.0f);
	EXPECT_FLOAT_EQ(p[3][1], 1.0f);
	EXPECT_FLOAT_EQ(p[3][2], 0.0f);
	EXPECT_EQ(gfx::internal::default_proj, p);

	// Another size is not the screen's: the defaults stay.
	gfx::set_default_projection({10, 10}, {0, 0}, 1.0f);
	// Only proj follows a size that is not the screen's (2/10 = 0.2); default_proj keeps 2/640.
	EXPECT_FLOAT_EQ(gfx::internal::proj[0][0], 0.2f);
	EXPECT_FLOAT_EQ(gfx::internal::default_proj[0][0], 2.0f / 640.0f);

	glm::mat4 moved = glm::translate(glm::mat4(1.0f), glm::vec3(5.0f, 0.0f, 0.0f));
	gfx::set_matrices(moved, p);
	gfx::get_matrices(mv, p);
	EXPECT_EQ(mv, moved);
}

TEST_F(Screen, Direct3DGetsThePixelCorrectionAndADepthInZeroToOne)
{
	glm::mat4 proj = glm::ortho(0.0f, 640.0f, 360.0f, 0.0f, -1.0f, 1.0f);
	glm::mat4 c = gfx::d3d9::corrected_projection(proj, 640, 360);
	glm::vec4 corner = c * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
	// With a 640 by 360 projection, the origin moves by 0.5/640 left and 0.5/360 up. z 0 gives
	// 0.25 and z 1 gives -0.25.
	EXPECT_FLOAT_EQ(corner.x, -1.0f - 0.5f / 640.0f);
	EXPECT_FLOAT_EQ(corner.y, 1.0f + 0.5f / 360.0f);
	EXPECT_FLOAT_EQ(corner.z, 0.25f);
	EXPECT_FLOAT_EQ(corner.w, 1.0f);
	glm::vec4 deep = c * glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
	EXPECT_FLOAT_EQ(deep.z, -0.25f);
}

TEST_F(Screen, MouseEventsComeInLogicalPixels)
{
	start_on("+opengl");
	// The fit gives scale 1081/360 and offset 319, as in the table's 2560 by 1080 row.
	fit({640, 360}, {2560, 1080}, false, 0.0f);
	float s = quarn::scale;

	Cairn_Event e;
	e.type = CAIRN_MOUSE_DOWN;
	e.normalised = false;
	e.mouse.x = 319.0f + 10.0f * s;
	e.mouse.y = 20.0f * s;
	// false keeps the event: 319+10s maps back to 10 and 20s to 20.
	EXPECT_FALSE(gfx::internal::scale_mouse_event(&e));
	EXPECT_FLOAT_EQ(e.mouse.x, 10.0f);
	EXPECT_FLOAT_EQ(e.mouse.y, 20.0f);

	// The left bar lies outside the screen.
	e.type = CAIRN_MOUSE_AXIS;
	e.mouse.x = 100.0f;
	e.mouse.y = 10.0f;
	// x 100 is left of the screen's offset 319, and the call returns true for it.
	EXPECT_TRUE(gfx::internal::scale_mouse_event(&e));

	// A touch at the window's middle: converted first, then once more from window pixels.
	e.type = CAIRN_MOUSE_UP;
	e.normalised = true;
	e.mouse.x = 0.5f;
	e.mouse.y = 0.5f;
	// Normalised 0.5 first becomes window pixel (1280, 540), then logical ((1280-319)/s, 540/s).
	// normalised is cleared.
	EXPECT_FALSE(gfx::internal::scale_mouse_event(&e));
	EXPECT_FALSE(e.normalised);
	EXPECT_FLOAT_EQ(e.mouse.x, (1280.0f - 319.0f) / s);
	EXPECT_FLOAT_EQ(e.mouse.y, 540.0f / s);
	float x = e.mouse.x, y = e.mouse.y;
	// With normalised cleared, a second call treats the values as window pixels and converts them
	// again.
	EXPECT_FALSE(gfx::internal::scale_mouse_event(&e));
	EXPECT_FLOAT_EQ(e.mouse.x, (x - 319.0f) / s);
	EXPECT_FLOAT_EQ(e.mouse.y, y / s);

	// Other events are left alone.
	e.type = CAIRN_KEY_DOWN;
	e.mouse.x = -5.0f;
	// Non-mouse events come back unchanged and return false.
	EXPECT_FALSE(gfx::internal::scale_mouse_event(&e));
	EXPECT_EQ(e.mouse.x, -5.0f);
}

namespace {
std::vector<util::Size<int>> gui_sizes;
// Hook target that records every logical size it is sent.
void record_gui_size(util::Size<int> size)
{
	gui_sizes.push_back(size);
}
} // namespace

TEST_F(Screen, TheGuiIsLaidOutOnlyWhenTheLogicalSizeChanges)
{
	start_on("-opengl");
	gui_sizes.clear();
	gfx::internal::set_gui_resize_hook(record_gui_size);
	// 1280x720 twice, then 1281x721, all keep 640x360 and give one call. The integer fit at
	// 1366x768 becomes 683x384 and gives the second.
	fit({640, 360}, {1280, 720}, false, 0.0f);
	fit({640, 360}, {1280, 720}, false, 0.0f);
	fit({640, 360}, {1281, 721}, false, 0.0f);
	fit({640, 360}, {1366, 768}, true, 0.0f);
	// The hook is cleared so later fits elsewhere do not record into gui_sizes.
	gfx::internal::set_gui_resize_hook(nullptr);
	ASSERT_EQ(gui_sizes.size(), 2u);
	EXPECT_EQ(gui_sizes[1].w, 683);
}

TEST_F(Screen, AspectBoundsTargetsAndFullscreenQueries)
{
	start_on("+opengl");
	gfx::set_max_aspect_ratio(2.5f);
	fit({640, 360}, {2560, 1080}, false, 0.0f);
	// 2560/1080 is about 2.37, inside 2.5, so the width grows to 360*2.37 = 853 instead of bars.
	EXPECT_EQ(quarn::screen_size.w, 853) << "no longer pillarboxed";
	gfx::set_max_aspect_ratio(16.0f / 9.0f);
	gfx::set_min_aspect_ratio(1.5f);
	fit({640, 360}, {1024, 768}, false, 0.0f);
	// 1024/768 is about 1.33, below 1.5, so the height becomes 640/1.5 = 427.
	EXPECT_EQ(quarn::screen_size.h, 427) << "letterboxed at 3:2";
	gfx::set_min_aspect_ratio(4.0f / 3.0f);

	gfx::set_scaled_size({320, 180});
	EXPECT_EQ(quarn::screen_size.w, 320);
	// set_scaled_size changes the logical size but keeps the window of the last fit.
	EXPECT_EQ(quarn::real_screen_size.w, 1024);

	EXPECT_EQ(gfx::get_max_comfortable_scale({0, 10}), 0);
	EXPECT_EQ(gfx::get_max_comfortable_scale({-5, 10}), 0);
	util::Size<int> desktop = gfx::get_desktop_resolution();
	EXPECT_EQ(gfx::get_max_comfortable_scale({desktop.w, desktop.h}), 0);
	// A non-positive side or the desktop's own size gives 0. A 1x1 size gives the smaller of 75%
	// of the desktop's width and height.
	EXPECT_EQ(gfx::get_max_comfortable_scale({1, 1}), std::min(int(desktop.w * 0.75f), int(desktop.h * 0.75f)));

	EXPECT_FALSE(gfx::is_fullscreen());
	gfx_context.fullscreen_window = true;
	EXPECT_TRUE(gfx::is_fullscreen());
	EXPECT_TRUE(gfx::is_fullscreen_window());
	// A fullscreen window counts as fullscreen but not as real fullscreen.
	EXPECT_FALSE(gfx::is_real_fullscreen());
	gfx_context.fullscreen_window = false;

	EXPECT_EQ(gfx::get_target_image(), nullptr);
	gfx::Image a(util::Size<int>{8, 4});
	gfx::Image b(util::Size<int>{2, 2});
	gfx::set_target_image(&a);
	EXPECT_EQ(gfx::get_target_image(), &a);
	// Each target binds its own fbo. The back buffer binds 0, and setting it twice in a row leaves
	// no target.
	EXPECT_EQ(gfx::bound_fbo, a.internal_data->fbo);
	gfx::set_target_image(&b);
	EXPECT_EQ(gfx::bound_fbo, b.internal_data->fbo);
	gfx::set_target_backbuffer();
	EXPECT_EQ(gfx::get_target_image(), nullptr);
	EXPECT_EQ(gfx::bound_fbo, 0u);
	gfx::set_target_backbuffer();
	EXPECT_EQ(gfx::get_target_image(), nullptr);
}
