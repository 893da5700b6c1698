// Primitives: pixels read back from real OpenGL under the default culling,
// draws and vertices recorded on the Direct3D stand-in.
#include "drawing_support.h"
#include "qel/gfx/primitives.h"

using namespace qel;
using gfx::Image;

namespace {

// Fixture over Drawing_Test whose helpers inspect the draws recorded by the Direct3D device.
class Primitives : public Drawing_Test {
protected:
	// Every triangle of the last draw turns clockwise on the y-down screen.
	static bool all_clockwise(const d3d9::Draw &d)
	{
		// Reads each of the d.primitives triangles as vertices t*3 to t*3+2, with component 0 as x
		// and 1 as y. It then takes the cross product of the two edges from the first vertex. On a
		// y-down screen a non-negative value turns clockwise. For example, (0,0),(1,0),(0,1) gives
		// 1*1-0*0 = 1. A degenerate triangle gives 0 and still passes.
		for (UINT t = 0; t < d.primitives; t++) {
			float x0 = d.vertex_float(t * 3, 0), y0 = d.vertex_float(t * 3, 1);
			float x1 = d.vertex_float(t * 3 + 1, 0), y1 = d.vertex_float(t * 3 + 1, 1);
			float x2 = d.vertex_float(t * 3 + 2, 0), y2 = d.vertex_float(t * 3 + 2, 1);
			if ((x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0) < 0.0f) {
				return false;
			}
		}
		return true;
	}

	// Used only after the step under test has recorded at least one draw.
	const d3d9::Draw &last() { return quarn::d3d_device->draws().back(); }
};

} // namespace

// area(x, y, w, h) spells rows top to bottom, split by '|'. The 12 by 12 area from (9,9) shows the
// outline's 2-pixel band inside the rectangle: columns and rows 10-11 and 18-19 are white, and 9
// and 20 stay black.
TEST_F(Primitives, RectanglesAndLinesCoverExactlyTheirPixels)
{
	start_on("+opengl");
	gfx::clear(quarn::black);
	gfx::draw_rectangle(quarn::white, {10, 10}, {10, 10}, 2);
	read_back();
	std::string edge = ".WWWWWWWWWW.", side = ".WW......WW.", none = "............";
	EXPECT_EQ(area(9, 9, 12, 12), none + "|" + edge + "|" + edge + "|" + side + "|" + side + "|" + side + "|" + side +
		"|" + side + "|" + side + "|" + edge + "|" + edge + "|" + none);

	// A horizontal line of thickness 4 covers two pixels on each side.
	gfx::clear(quarn::black);
	// Rows 18 to 21 are white, which is 20-2 up to but not including 20+2. Column 9 and column 30
	// stay black, so the line runs from x 10 up to but not including 30, with no cap beyond its
	// ends.
	gfx::draw_line(quarn::white, {10, 20}, {30, 20}, 4);
	read_back();
	EXPECT_EQ(area(9, 17, 2, 6), "..|.W|.W|.W|.W|..");
	EXPECT_EQ(area(29, 17, 2, 6), "..|W.|W.|W.|W.|..");
	// The other way round and upright: still drawn under back-face culling.
	gfx::clear(quarn::black);
	// Reversing the ends must not flip the line's winding: pixel 20 of the reversed line and
	// columns 39-40 of the upright one must both be drawn.
	gfx::draw_line(quarn::white, {30, 20}, {10, 20}, 4);
	gfx::draw_line(quarn::white, {40, 10}, {40, 30}, 2);
	read_back();
	EXPECT_EQ(area(20, 17, 1, 6), ".|W|W|W|W|.");
	EXPECT_EQ(area(38, 20, 4, 1), ".WW.");
}

TEST_F(Primitives, OutlinesSurviveTheDefaultCullingEitherWayRound)
{
	for (const char *back_end : {"+opengl", "-opengl"}) {
		start_on(back_end);
		const util::Point<float> a = {10, 10}, b = {40, 10}, c = {10, 40};
		for (bool reversed : {false, true}) {
			gfx::clear(quarn::black);
			size_t before = quarn::opengl ? 0 : draws();
			if (reversed) {
				gfx::draw_triangle(quarn::white, a, c, b, 2);
			}
			else {
				gfx::draw_triangle(quarn::white, a, b, c, 2);
			}
			if (quarn::opengl) {
				read_back();
				// The edge at y 10 covers rows 9 and 10 only, and the edge at x 10 covers columns
				// 9 and 10, with one pixel on each side.
				EXPECT_EQ(area(24, 9, 1, 3), "W|W|.") << "top edge";
				EXPECT_EQ(area(9, 24, 3, 1), "WW.") << "left edge";
				EXPECT_EQ(at(24, 24), test::white) << "long edge";
				EXPECT_EQ(at(15, 15), test::black) << "inside";
				EXPECT_EQ(at(8, 10), test::black) << "the band is one pixel on each side";
			}
			else {
				ASSERT_EQ(draws(), before + 1);
				// The outline must arrive as a single draw of 12 triangles, clockwise whichever
				// order a, b, c are given in.
				EXPECT_EQ(last().primitives, 12u);
				EXPECT_TRUE(all_clockwise(last())) << (reversed ? "reversed" : "as given");
			}
		}
		if (!quarn::opengl) {
			// Collinear points: one triangle through the moved vertices.
			gfx::draw_triangle(quarn::white, {0, 0}, {5, 0}, {10, 0}, 2);
			// Unlike the 12 triangles above, three collinear points give a draw of one triangle.
			EXPECT_EQ(last().primitives, 1u);
		}
		// stop() comes before start_on so each back end starts afresh.
		stop();
	}
}

TEST_F(Primitives, CornerColoursEllipseSectionsAnd3DTriangles)
{
	start_on("-opengl");
	SDL_Color corners[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}};
	gfx::draw_filled_rectangle(corners, {1, 2}, {3, 4});
	const d3d9::Draw &r = last();
	ASSERT_EQ(r.primitives, 2u);
	// The two triangles use corners 0,1,2 and 0,2,3. Vertex 2 lies at (1+3, 2+4) = (4,6), so
	// corner 2 is the far corner.
	const int vertex_corner[6] = {0, 1, 2, 0, 2, 3};
	for (int n = 0; n < 6; n++) {
		SDL_Color c = corners[vertex_corner[n]];
		// Floats 8 to 11 of a vertex hold its colour scaled to 0..1, so the last corner's alpha
		// 128 becomes 128/255.
		EXPECT_FLOAT_EQ(r.vertex_float(n, 8), c.r / 255.0f) << n;
		EXPECT_FLOAT_EQ(r.vertex_float(n, 9), c.g / 255.0f) << n;
		EXPECT_FLOAT_EQ(r.vertex_float(n, 10), c.b / 255.0f) << n;
		EXPECT_FLOAT_EQ(r.vertex_float(n, 11), c.a / 255.0f) << n;
		EXPECT_EQ(r.vertex_float(n, 6), 0.0f) << "untextured";
		EXPECT_EQ(r.vertex_float(n, 7), 0.0f);
	}
	EXPECT_EQ(r.vertex_float(2, 0), 4.0f);
	EXPECT_EQ(r.vertex_float(2, 1), 6.0f);

	// Each row gives a radius, a section count (-1 leaves it to the code) and the filled circle's
	// expected triangles. With -1, radius 10 gives 20, radius 1 gives 4 and radius 5000 stops at
	// 4096. A given count of 10000 is used as is, while 2 still gives 4.
	struct Sections { float r; int sections; UINT triangles; };
	for (Sections s : {Sections{10, -1, 20}, Sections{1, -1, 4}, Sections{5000, -1, 4096}, Sections{3, 10000, 10000},
			 Sections{10, 2, 4}}) {
		gfx::draw_filled_circle(quarn::white, {32, 32}, s.r, s.sections);
		EXPECT_EQ(last().primitives, s.triangles) << s.r << " " << s.sections;
		EXPECT_TRUE(all_clockwise(last()));
		gfx::draw_circle(quarn::white, {32, 32}, s.r, 1.0f, s.sections);
		// The outline has twice the filled circle's triangles.
		EXPECT_EQ(last().primitives, 2 * s.triangles) << s.r << " " << s.sections;
		EXPECT_TRUE(all_clockwise(last()));
	}
	gfx::draw_filled_ellipse(quarn::white, {32, 32}, 3, 12, -1);
	// With radii 3 and 12 the count follows 12, giving 24 like radius 10's 20.
	EXPECT_EQ(last().primitives, 24u) << "by the larger radius";

	// z_add is reset right after the call so later draws are unaffected; vertex z must still come
	// out as the given 3.
	quarn::z_add = 0.25f;
	SDL_Color three[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
	gfx::draw_triangle_3d(three, {1, 2, 3}, {4, 5, 6}, {7, 8, 9});
	quarn::z_add = 0.0f;
	const d3d9::Draw &t = last();
	ASSERT_EQ(t.primitives, 1u);
	EXPECT_EQ(t.vertex_float(0, 2), 3.0f) << "z as given";
	EXPECT_EQ(t.vertex_float(2, 0), 7.0f);
	// Vertex 1 carries the second colour (green), so g is 1 and r is 0.
	EXPECT_EQ(t.vertex_float(1, 9), 1.0f);
	EXPECT_EQ(t.vertex_float(1, 8), 0.0f);
	EXPECT_EQ(t.vertex_float(2, 10), 1.0f);
}

TEST_F(Primitives, GroupsShareOneDrawAndGiveBackTheRunTheyInterrupted)
{
	start_on("-opengl");
	size_t before = draws();
	gfx::draw_primitives_start();
	for (int i = 0; i < 3; i++) {
		gfx::draw_filled_rectangle(quarn::white, {float(i * 10), 0}, {5, 5});
	}
	// Inside a group nothing is drawn until draw_primitives_end, which sends all three quads as
	// one draw of 6 triangles.
	EXPECT_EQ(draws(), before);
	gfx::draw_primitives_end();
	ASSERT_EQ(draws(), before + 1);
	EXPECT_EQ(last().primitives, 6u);

	// An untextured run started before: the group joins it and leaves it open.
	cache->start(false);
	gfx::draw_primitives_start();
	gfx::draw_filled_rectangle(quarn::white, {0, 0}, {5, 5});
	gfx::draw_primitives_end();
	EXPECT_EQ(draws(), before + 1);
	EXPECT_TRUE(cache->is_started());
	cache->end();
	EXPECT_EQ(draws(), before + 2);

	// Inside an image batch: the batch so far, the shape untextured, then
	// the batch again.
	Image *image = four_colours();
	before = draws();
	image->start_batch(true);
	image->draw({0, 0});
	gfx::draw_filled_rectangle(quarn::white, {10, 10}, {5, 5});
	// The rectangle draws the batch's first image and then itself untextured, which makes 2 draws.
	// The batch's image and repeat flag are then put back.
	EXPECT_EQ(draws(), before + 2);
	EXPECT_EQ(last().vertex_float(0, 6), 0.0f) << "the shape has no texture coordinates";
	EXPECT_EQ(cache->get_image(), image);
	EXPECT_TRUE(cache->get_repeat());
	image->draw({4, 0});
	image->end_batch();
	// The last draw holds only the image drawn after the interruption: one quad, 2 triangles.
	ASSERT_EQ(draws(), before + 3);
	EXPECT_EQ(last().primitives, 2u);
	EXPECT_EQ(last().textures.at(0), image->internal_data->video_texture);

	// An image inside a group: the group's run starts again untextured.
	before = draws();
	gfx::draw_primitives_start();
	gfx::draw_filled_rectangle(quarn::white, {0, 0}, {4, 4});
	image->draw({0, 0});
	EXPECT_TRUE(cache->is_started());
	EXPECT_EQ(cache->get_image(), nullptr);
	gfx::draw_filled_rectangle(quarn::white, {8, 0}, {4, 4});
	gfx::draw_primitives_end();
	// 3 draws: the first rectangle, the image, then the second rectangle in a new untextured run
	// that draw_primitives_end closes.
	EXPECT_EQ(draws(), before + 3);
	EXPECT_FALSE(cache->is_started());

	// A group inside a batch, and the batch's own image inside the group:
	// the image still draws textured, in a run of its own.
	image->start_batch();
	gfx::draw_primitives_start();
	before = draws();
	image->draw({0, 0});
	ASSERT_EQ(draws(), before + 1);
	EXPECT_EQ(last().textures.at(0), image->internal_data->video_texture);
	// Texture coordinates sit in floats 6 and 7; a non-zero one marks the textured draw.
	EXPECT_NE(last().vertex_float(1, 6), 0.0f) << "textured";
	EXPECT_EQ(cache->get_image(), nullptr) << "the group's run again";
	gfx::draw_primitives_end();
	EXPECT_EQ(cache->get_image(), image) << "then the batch's";
	// After the group ends, the batch is still open until end_batch.
	EXPECT_TRUE(image->batching);
	image->end_batch();
	EXPECT_FALSE(image->batching);
}
