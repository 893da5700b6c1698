#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drawing_support.h"
#include "gfx/context.h"
#include "qel/assets/font.h"
#include "qel/core/quarn.h"
#include "qel/gfx/notifications.h"
#include "qel/gfx/present.h"

using namespace qel;

namespace {

// Six pixels a byte, ten high.
class Measuring_Font : public gfx::Font {
public:
	bool cache_glyphs(const std::string &) override { return true; }
	void clear_cache() override {}
	int get_text_width(const std::string &text, bool, bool) override { return int(text.size()) * 6; }
	int get_height() override { return 10; }
};

// fake_clock returns this value. SetUp sets it to 10000, so each test's times are offsets from
// there.
Uint32 now_ms = 0;
Uint32 fake_clock()
{
	return now_ms;
}

struct Box {
	float x, y, w, h;
	int alpha;
};

class Notifications : public Drawing_Test {
protected:
	void SetUp() override
	{
		Drawing_Test::SetUp();
		quarn::set_tick_function(fake_clock);
		now_ms = 10000;
	}

	void TearDown() override
	{
		// The font is restored only when start_measuring replaced it.
		if (saved_font_set) {
			quarn::font = saved_font;
		}
		quarn::set_tick_function(nullptr);
		Drawing_Test::TearDown();
	}

	// The Direct3D stand-in with a 100 by 100 screen and the measuring font.
	void start_measuring()
	{
		args({"-opengl", "-multisampling"});
		start(100, 100, 100, 100);
		saved_font = quarn::font;
		saved_font_set = true;
		quarn::font = &font;
	}

	// The box of the notification drawn now.
	Box draw_box()
	{
		size_t before = quarn::d3d_device->draws().size();
		gfx::draw_notifications();
		const std::vector<d3d9::Draw> &draws = quarn::d3d_device->draws();
		EXPECT_EQ(draws.size(), before + 1);
		const d3d9::Draw &d = draws.back();
		// The box is the bounds of the quad's six vertices, two triangles. The float at index 11
		// of the first vertex is taken as alpha, scaled by 255 and rounded; for example, 0.5 gives
		// 128.
		float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
		for (UINT v = 0; v < 6; v++) {
			x0 = std::min(x0, d.vertex_float(v, 0));
			y0 = std::min(y0, d.vertex_float(v, 1));
			x1 = std::max(x1, d.vertex_float(v, 0));
			y1 = std::max(y1, d.vertex_float(v, 1));
		}
		return Box{x0, y0, x1 - x0, y1 - y0, int(d.vertex_float(0, 11) * 255.0f + 0.5f)};
	}

	Measuring_Font font;
	gfx::Font *saved_font = nullptr;
	bool saved_font_set = false;
};

} // namespace

TEST_F(Notifications, FadeInStayFadeOutAndTheNextAtOnce)
{
	start_measuring();
	gfx::add_notification("hello");
	gfx::add_notification("second");
	struct Case {
		Uint32 elapsed;
		float y;
		int alpha;
	};
	// y is 5% of 100 and bobs by one in odd half-seconds; the last half
	// second slides it up to the top.
	const Case cases[] = {
		{0, 5, 0}, {250, 5, 127}, {500, 6, 255}, {1000, 5, 255}, {2499, 5, 255}, {2500, 5, 255}, {2750, 3, 128},
	};
	for (const Case &c : cases) {
		now_ms = 10000 + c.elapsed;
		Box box = draw_box();
		// "hello" is 5 bytes, so 30 pixels wide. Removing the 5 pixel margin and 3 of padding from
		// the 100 pixel screen gives x 62. The padding on each side makes the box 36 wide and 16
		// high.
		EXPECT_FLOAT_EQ(box.x, float(100 - 30 - 5 - 3)) << c.elapsed;
		EXPECT_FLOAT_EQ(box.y, c.y - 3) << c.elapsed;
		EXPECT_FLOAT_EQ(box.w, 36.0f);
		EXPECT_FLOAT_EQ(box.h, 16.0f);
		EXPECT_NEAR(box.alpha, c.alpha, 1) << c.elapsed;
		EXPECT_EQ(gfx::get_current_notification(), "hello");
	}
	// At 13000 the first notification has run 3000 ms and ends. The second starts at the same
	// moment, so 250 ms later it is halfway faded in.
	now_ms = 13000;
	draw_box();
	EXPECT_EQ(gfx::get_current_notification(), "second") << "the next starts at once";
	now_ms = 13250;
	EXPECT_NEAR(draw_box().alpha, 127, 1);
}

TEST_F(Notifications, NoFadeDurationMeansNoFade)
{
	start_measuring();
	// Zero and negative fade durations both give full alpha throughout, and the notification still
	// ends at 3000 ms.
	for (int fade : {0, -5}) {
		quarn::notification_fade_duration = fade;
		now_ms = 20000;
		gfx::add_notification("x");
		for (Uint32 t : {0u, 1500u, 2999u}) {
			now_ms = 20000 + t;
			EXPECT_EQ(draw_box().alpha, 255) << fade << " " << t;
		}
		now_ms = 23000;
		draw_box();
		EXPECT_EQ(gfx::get_current_notification(), "") << fade;
	}
}

TEST_F(Notifications, LongTextsSplitAtTheLastFittingSpace)
{
	start_measuring();
	struct Case {
		std::string text;
		float w, h;
	};
	// 90% of the screen is 90 pixels, 15 bytes.
	const Case cases[] = {
		{"exactly fifteen", 90 + 6, 16},
		{"aaaa bbbb cccc dddd", 14 * 6 + 6, 26},
		{"aaaa bbbbbbbbbbbbbbbbbbbb", 20 * 6 + 6, 26},
		{"abcdefghijklmnopqrst", 20 * 6 + 6, 16},
		{" abcdefghijklmnopqrst", 21 * 6 + 6, 16},
	};
	// "exactly fifteen" is 90 pixels and fits on one line, giving 96 by 16. "aaaa bbbb cccc dddd"
	// splits after byte 14, giving a 14-byte first line, 84 pixels plus 6, on two lines of height
	// 26. When no space fits, the longer piece keeps its width. A leading space is not used as a
	// split point, so that text stays on one 21-byte line.
	for (const Case &c : cases) {
		gfx::cancel_all_notifications();
		gfx::add_notification(c.text);
		now_ms += 1000;
		Box box = draw_box();
		EXPECT_FLOAT_EQ(box.w, c.w) << c.text;
		EXPECT_FLOAT_EQ(box.h, c.h) << c.text;
	}
}

TEST_F(Notifications, QueueOperations)
{
	// The queue is driven without a video start. Its operations need neither a screen nor a font.
	gfx::cancel_all_notifications();
	EXPECT_EQ(gfx::get_current_notification(), "");
	gfx::cancel_current_notification();
	now_ms = 500;
	gfx::add_notification("a");
	now_ms = 900;
	gfx::add_notification("b");
	// Adding b while a is current leaves the start time at a's.
	EXPECT_EQ(gfx::internal::notification_start_time, 500u) << "the clock starts with the first";
	now_ms = 1200;
	gfx::cancel_current_notification();
	EXPECT_EQ(gfx::get_current_notification(), "b");
	EXPECT_EQ(gfx::internal::notification_start_time, 1200u);
	gfx::cancel_all_notifications();
	EXPECT_EQ(gfx::get_current_notification(), "");
	// Cancelling everything leaves the start time at its last value.
	EXPECT_EQ(gfx::internal::notification_start_time, 1200u);
	// Without a font nothing is drawn and the queue stays.
	gfx::Font *font = quarn::font;
	quarn::font = nullptr;
	gfx::add_notification("c");
	now_ms = 90000;
	gfx::draw_notifications();
	EXPECT_EQ(gfx::get_current_notification(), "c");
	quarn::font = font;
}

TEST_F(Notifications, NinePatchReproducesAnImageOfItsOwnSize)
{
	start_on("+opengl");
	// 3 by 3, rows bottom-up: blue row, green row, red row on top.
	std::vector<unsigned char> rows;
	// Rows are stored bottom-up, so blue, added first, appears at the bottom of the drawn image.
	for (test::RGBA c : {test::blue, test::green, test::red}) {
		for (int i = 0; i < 3; i++) {
			rows.insert(rows.end(), {c.r, c.g, c.b, c.a});
		}
	}
	gfx::Image image(rows.data(), util::Size<int>{3, 3}, false);
	gfx::clear(quarn::black);
	gfx::draw_9patch(&image, util::Point<int>{4, 4}, util::Size<int>{3, 3});
	read_back();
	// At the image's own size, the nine patch reproduces it pixel for pixel.
	EXPECT_EQ(area(4, 4, 3, 3), "RRR|GGG|BBB");
	gfx::clear(quarn::black);
	gfx::draw_9patch(&image, util::Point<int>{2, 2}, util::Size<int>{5, 4});
	read_back();
	// At 5 by 4, the outer rows and columns keep one pixel each, while the middle row and column
	// stretch. This gives red on top, two green rows and blue at the bottom, with '.' for the
	// black around it.
	EXPECT_EQ(area(1, 1, 7, 6), ".......|.RRRRR.|.GGGGG.|.GGGGG.|.BBBBB.|.......");
}

TEST_F(Notifications, NinePatchPiecesAndTheirPlaces)
{
	start_on("-opengl");
	std::vector<unsigned char> pixels(size_t(7 * 8 * 4), 255);
	gfx::Image image(pixels.data(), util::Size<int>{7, 8}, false);
	size_t before = draws();
	gfx::draw_9patch_tinted(quarn::white, &image, util::Point<float>{10, 20}, util::Size<int>{30, 24});
	ASSERT_EQ(draws(), before + 1) << "one batch";
	const d3d9::Draw &d = quarn::d3d_device->draws().back();
	// 18 triangles make nine pieces of two triangles each.
	ASSERT_EQ(d.primitives, 18u);
	// Cells of 2 by 2; each piece's destination rectangle, in drawing order.
	const float expected[9][4] = {
		{10, 20, 2, 2}, {38, 20, 2, 2}, {38, 42, 2, 2}, {10, 42, 2, 2},
		{12, 20, 26, 2}, {10, 22, 2, 20}, {38, 22, 2, 20}, {12, 42, 26, 2}, {12, 22, 26, 20},
	};
	// Cells are 2 by 2 on the 7 by 8 image. Corners sit at 10 and 38 = 10 + 30 - 2 across, and 20
	// and 42 = 20 + 24 - 2 down. The edges span 26 = 30 - 4 and 20 = 24 - 4. The pieces come in
	// this order: four corners clockwise from top left, then the top, left, right and bottom
	// edges, then the centre.
	for (UINT piece = 0; piece < 9; piece++) {
		float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
		for (UINT v = piece * 6; v < piece * 6 + 6; v++) {
			x0 = std::min(x0, d.vertex_float(v, 0));
			y0 = std::min(y0, d.vertex_float(v, 1));
			x1 = std::max(x1, d.vertex_float(v, 0));
			y1 = std::max(y1, d.vertex_float(v, 1));
		}
		EXPECT_FLOAT_EQ(x0, expected[piece][0]) << piece;
		EXPECT_FLOAT_EQ(y0, expected[piece][1]) << piece;
		EXPECT_FLOAT_EQ(x1 - x0, expected[piece][2]) << piece;
		EXPECT_FLOAT_EQ(y1 - y0, expected[piece][3]) << piece;
	}
}
