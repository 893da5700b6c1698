// Image drawing: pixels read back from real OpenGL, and draws recorded on
// the Direct3D stand-in.
#include <climits>
#include <cmath>

#include "drawing_support.h"
#include "gfx/opengl/gl.h"
#include "qel/core/error.h"

using namespace qel;
using gfx::Image;

namespace {

class ImageDraw : public Drawing_Test {};

// One draw of the two-by-two image and the screen area it should leave: one letter per pixel, rows
// split by '|', '.' for black.
struct Pixel_Case {
	const char *name;
	void (*draw)(Image *image);
	int x, y, w, h;
	const char *expected;
};

// The plain draw reads from x 9 so a black column on each side shows where the image lands. Flags
// 1 swaps the columns, 2 the rows and 3 both. The region and the sub-image both take the right
// column only. Repeat tiles cover 5 by 3 with the 2 by 2 source, so the last column and row hold
// part tiles.
const Pixel_Case pixel_cases[] = {
	{"draw", [](Image *i) { i->draw({10, 10}); }, 9, 10, 4, 3, ".RG.|.BW.|...."},
	{"flags 1", [](Image *i) { i->draw({10, 10}, 1); }, 10, 10, 2, 2, "GR|WB"},
	{"flags 2", [](Image *i) { i->draw({10, 10}, 2); }, 10, 10, 2, 2, "BW|RG"},
	{"flags 3", [](Image *i) { i->draw({10, 10}, 3); }, 10, 10, 2, 2, "WB|GR"},
	{"region", [](Image *i) { i->draw_region({1, 0}, {1, 2}, {10, 10}); }, 10, 10, 2, 2, "G.|W."},
	{"sub-image", [](Image *i) {
		// A one-pixel-wide view of the source's right column, sharing its texture and drawn at its
		// own origin.
		Image right(i, {1, 0}, {1, 2});
		right.draw({10, 10});
	}, 10, 10, 2, 2, "G.|W."},
	{"stretch", [](Image *i) { i->stretch_region({0, 0}, {2, 2}, {10, 10}, {4, 4}); }, 10, 10, 5, 4,
		"RRGG.|RRGG.|BBWW.|BBWW."},
	{"repeat tiles", [](Image *i) { i->stretch_region_tinted_repeat(quarn::white, {0, 0}, {2, 2}, {10, 10}, {5, 3}); },
		10, 10, 6, 4, "RGRGR.|BWBWB.|RGRGR.|......"},
	{"repeat batch wraps the texture", [](Image *i) {
		// A repeat batch: stretching 2 by 2 over 6 by 4 repeats the texture three times across and
		// twice down.
		i->start_batch(true);
		i->stretch_region({0, 0}, {2, 2}, {10, 10}, {6, 4});
		i->end_batch();
	}, 10, 10, 7, 5, "RGRGRG.|BWBWBW.|RGRGRG.|BWBWBW.|......."},
	{"rotated a quarter turn about the centre", [](Image *i) { i->draw_rotated({1, 1}, {20, 20}, float(M_PI / 2)); },
		19, 19, 2, 2, "BR|WG"},
	{"scaled about the corner", [](Image *i) { i->draw_rotated_scaled({0, 0}, {30, 30}, 0.0f, 2.0f); }, 30, 30, 5, 4,
		"RRGG.|RRGG.|BBWW.|BBWW."},
	{"tinted", [](Image *i) { i->draw_tinted({255, 0, 0, 255}, {10, 10}); }, 10, 10, 2, 2, "R.|.R"},
};

} // namespace

TEST_F(ImageDraw, PixelsOfEveryFormOnOpenGL)
{
	start_on("+opengl");
	Image *image = four_colours();
	for (const Pixel_Case &c : pixel_cases) {
		gfx::clear(quarn::black);
		c.draw(image);
		read_back();
		EXPECT_EQ(area(c.x, c.y, c.w, c.h), c.expected) << c.name;
		// Every case, batched or not, must close its cache run.
		EXPECT_FALSE(cache->is_started()) << c.name;
	}
	// Repeat runs leave clamp-to-edge behind.
	GLint wrap = 0;
	gfx::glBindTexture_ptr(GL_TEXTURE_2D, image->get_opengl_texture());
	reinterpret_cast<decltype(&glGetTexParameteriv)>(SDL_GL_GetProcAddress("glGetTexParameteriv"))(
		GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
	// After the repeat batch, the texture is back on clamp-to-edge.
	EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
	EXPECT_EQ(gfx::glGetError_ptr(), GLenum(GL_NO_ERROR));
}

TEST_F(ImageDraw, OneDrawCallPerDrawOutsideABatchAndOneForABatch)
{
	start_on("-opengl");
	Image *image = four_colours();
	size_t before = draws();
	image->draw({0, 0});
	image->draw({4, 0});
	// Outside a batch each draw is its own draw call.
	EXPECT_EQ(draws(), before + 2);
	EXPECT_FALSE(image->batching);

	image->start_batch();
	EXPECT_TRUE(image->batching);
	// The sub-image shares the sheet's texture, so its draw joins the batch.
	Image sub(image, {1, 1}, {1, 1});
	image->draw({0, 0});
	sub.draw({4, 0});
	image->draw_rotated({1, 1}, {8, 8}, 1.0f);
	EXPECT_EQ(draws(), before + 2);
	image->end_batch();
	ASSERT_EQ(draws(), before + 3);
	// Three quads of two triangles each: 6 primitives in the single call.
	EXPECT_EQ(quarn::d3d_device->draws().back().primitives, 6u);
	EXPECT_FALSE(image->batching);
}

TEST_F(ImageDraw, InterruptedRunsAreStartedAgain)
{
	start_on("-opengl");
	Image *a = four_colours();
	Image *b = four_colours();
	size_t before = draws();

	// Another image inside a batch: the batch's quads so far, the other
	// image, then the batch goes on in a run of its own.
	a->start_batch();
	a->draw({0, 0});
	b->draw({4, 0});
	// b's draw first sends a's quad so far, then b's own: two calls before the batch ends.
	EXPECT_EQ(draws(), before + 2);
	EXPECT_TRUE(cache->is_started());
	EXPECT_EQ(cache->get_image(), a);
	a->draw({8, 0});
	a->end_batch();
	ASSERT_EQ(draws(), before + 3);
	const std::vector<d3d9::Draw> &all = quarn::d3d_device->draws();
	EXPECT_EQ(all[before].textures.at(0), a->internal_data->video_texture);
	EXPECT_EQ(all[before + 1].textures.at(0), b->internal_data->video_texture);
	// The three calls take textures a, b and a again, in draw order.
	EXPECT_EQ(all[before + 2].textures.at(0), a->internal_data->video_texture);

	// A repeat batch keeps its repeat after the interruption.
	a->start_batch(true);
	b->draw({4, 0});
	// The repeat flag is put back on the run that resumes after b.
	EXPECT_TRUE(cache->get_repeat());
	a->end_batch();

	// An image inside an untextured run: that run starts again untextured.
	before = draws();
	cache->start(false);
	SDL_Color c[3] = {quarn::white, quarn::white, quarn::white};
	// A single white triangle in the untextured run.
	cache->cache(c, {0, 0}, {4, 0}, {4, 4});
	a->draw({0, 0});
	// One call for the pending triangle, one for the image.
	EXPECT_EQ(draws(), before + 2);
	EXPECT_TRUE(cache->is_started());
	EXPECT_EQ(cache->get_image(), nullptr);
	cache->end();
}

TEST_F(ImageDraw, SubImagesSampleTheirSheetAndTilesCoverTheDestination)
{
	start_on("-opengl");
	std::vector<unsigned char> pixels(64 * 16 * 4, 255);
	Image sheet(pixels.data(), util::Size<int>{64, 16}, false);
	Image sprite(&sheet, {32, 0}, {8, 16});

	cache->start(false);
	sprite.draw({10, 20});
	// The draw ran in a run of its own, then the untextured one began again.
	EXPECT_TRUE(cache->is_started());
	cache->reset();
	const d3d9::Draw &d = quarn::d3d_device->draws().back();
	// The sprite spans x 32 to 40 of a 64-wide sheet, so its u runs from 0.5 to 0.625, each end
	// moved inward by 0.00001 before the division.
	EXPECT_NEAR(d.vertex_float(0, 6), (32 + 0.00001f) / 64, 1e-7);
	EXPECT_NEAR(d.vertex_float(1, 6), (40 - 0.00001f) / 64, 1e-7);
	EXPECT_EQ(d.vertex_float(0, 0), 10.0f);
	// Vertex 2 is the bottom-right corner: 20 + 16 = 36.
	EXPECT_EQ(d.vertex_float(2, 1), 36.0f);

	// 16 by 16 over 40 by 20: widths 16, 16, 8 and heights 16, 4.
	Image tile(&sheet, {0, 0}, {16, 16});
	size_t before = draws();
	tile.stretch_region_tinted_repeat(quarn::white, {0, 0}, {16, 16}, {100, 200}, {40, 20});
	// 40 / 16 rounds up to 3 columns and 20 / 16 to 2 rows: 6 tiles, 12 triangles, in a single
	// call.
	ASSERT_EQ(draws(), before + 1);
	const d3d9::Draw &tiles = quarn::d3d_device->draws().back();
	ASSERT_EQ(tiles.primitives, 12u);
	const float corners[6][4] = {{100, 200, 116, 216}, {116, 200, 132, 216}, {132, 200, 140, 216},
		{100, 216, 116, 220}, {116, 216, 132, 220}, {132, 216, 140, 220}};
	for (int t = 0; t < 6; t++) {
		// Tile t starts at vertex 6t, and its vertex 2 is the opposite corner.
		EXPECT_EQ(tiles.vertex_float(t * 6, 0), corners[t][0]) << t;
		EXPECT_EQ(tiles.vertex_float(t * 6, 1), corners[t][1]) << t;
		EXPECT_EQ(tiles.vertex_float(t * 6 + 2, 0), corners[t][2]) << t;
		EXPECT_EQ(tiles.vertex_float(t * 6 + 2, 1), corners[t][3]) << t;
	}
	// The partial tile shows the source's top-left part.
	EXPECT_NEAR(tiles.vertex_float(2 * 6 + 2, 6), (8 - 0.00001f) / 64, 1e-7);

	// Nothing to tile with, or nothing to cover: nothing drawn.
	before = draws();
	// A zero source width, a zero source height, then a zero destination width.
	tile.stretch_region_tinted_repeat(quarn::white, {0, 0}, {0, 16}, {0, 0}, {40, 20});
	tile.stretch_region_tinted_repeat(quarn::white, {0, 0}, {16, 0}, {0, 0}, {40, 20});
	tile.stretch_region_tinted_repeat(quarn::white, {0, 0}, {16, 16}, {0, 0}, {0, 20});
	EXPECT_EQ(draws(), before);
	EXPECT_EQ(cache->get_vertex_count(), 0);
	sheet.release();
}

TEST_F(ImageDraw, TileCountsNearTheIntLimitNeitherWrapNorGrowTheCache)
{
	// big is 2^30, so INT_MAX / big is just under 2.
	const int big = 1 << 30;
	for (const char *back_end : {"+opengl", "-opengl"}) {
		start_on(back_end);
		std::string where = back_end;
		Image *image = four_colours();

		// Two columns and two rows: the rounding up of INT_MAX / 2^30 must not wrap.
		gfx::clear(quarn::black);
		// Draws are counted only on the Direct3D back end.
		size_t before = quarn::opengl ? 0 : draws();
		image->stretch_region_tinted_repeat(quarn::white, {0, 0}, {big, big}, {0, 0}, {INT_MAX, INT_MAX});
		if (quarn::opengl) {
			read_back();
			EXPECT_EQ(area(0, 0, 2, 2), "RR|RR") << "the first tile covers the screen";
			// A single 2^30 tile covers the whole screen, so even the far corner is red.
			EXPECT_EQ(at(side - 1, side - 1), test::red);
		}
		else {
			ASSERT_EQ(draws(), before + 1);
			const d3d9::Draw &tiles = quarn::d3d_device->draws().back();
			ASSERT_EQ(tiles.primitives, 8u);
			// The second column and row both start at 2^30.
			EXPECT_EQ(tiles.vertex_float(6, 0), float(big)) << "the second column";
			EXPECT_EQ(tiles.vertex_float(12, 1), float(big)) << "the second row";
		}

		// Six vertices a tile beyond an int, or beyond what the cache can grow
		// to: refused before anything is allocated, with the batch's quad kept.
		struct Refused { util::Size<int> source, dest; const char *message; };
		// 65536 by 65536 is 2^32 tiles. 357913942 tiles make 2,147,483,652 vertices, past INT_MAX;
		// 357913941 make 2,147,483,646, which fits an int but not the cache.
		const Refused refused[] = {
			{{1, 1}, {INT_MAX, INT_MAX}, "Memory error: too many tiles in stretch_region_tinted_repeat"},
			{{1, 1}, {65536, 65536}, "Memory error: too many tiles in stretch_region_tinted_repeat"},
			{{2, 1}, {2 * 357913942, 1}, "Memory error: too many tiles in stretch_region_tinted_repeat"},
			{{2, 1}, {2 * 357913941, 1}, "Memory error: out of memory in maybe_resize_cache"},
		};
		image->start_batch();
		image->draw({0, 0});
		// Recorded so each refusal can be shown to leave the cache's size alone.
		int capacity = cache->get_capacity();
		before = quarn::opengl ? 0 : draws();
		for (const Refused &r : refused) {
			try {
				image->stretch_region_tinted_repeat(quarn::white, {0, 0}, r.source, {0, 0}, r.dest);
				ADD_FAILURE() << where << " " << r.dest.w << " by " << r.dest.h;
			}
			catch (util::MemoryError &e) {
				EXPECT_EQ(e.error_message, r.message) << where;
			}
			// Six vertices are the one quad drawn at the start of the batch.
			EXPECT_EQ(cache->get_vertex_count(), 6) << where;
			EXPECT_EQ(cache->get_capacity(), capacity) << where;
			EXPECT_TRUE(image->batching);
		}
		image->end_batch();
		if (!quarn::opengl) {
			ASSERT_EQ(draws(), before + 1);
			// Only the kept quad is drawn, as two triangles.
			EXPECT_EQ(quarn::d3d_device->draws().back().primitives, 2u);
		}
		else {
			EXPECT_EQ(gfx::glGetError_ptr(), GLenum(GL_NO_ERROR));
		}
		// Each back end gets its own images and start, so the ones from this pass go before
		// stopping.
		images.clear();
		stop();
	}
}

TEST_F(ImageDraw, ADrawThatThrowsLeavesNoRunOpenForTheDrawsAfterIt)
{
	start_on("+opengl");
	Image *a = four_colours();
	Image *b = four_colours();
	// 2,147,483,646 vertices: a count, but more than the cache can grow to.
	auto refused = [&] {
		// 357913941 tiles of six vertices each.
		EXPECT_THROW(a->stretch_region_tinted_repeat(quarn::white, {0, 0}, {2, 1}, {0, 0}, {2 * 357913941, 1}),
			util::MemoryError);
	};

	gfx::clear(quarn::black);
	refused();
	// With no batch, the throw leaves no run started and a not batching.
	EXPECT_FALSE(cache->is_started());
	EXPECT_FALSE(a->batching);
	a->draw({10, 10});
	read_back();
	EXPECT_EQ(area(10, 10, 2, 2), "RG|BW") << "the next draw reaches the screen";

	// Inside another image's batch: the batch goes on, and so do the draws.
	gfx::clear(quarn::black);
	b->start_batch();
	b->draw({20, 20});
	refused();
	// Thrown from a inside b's batch, the refusal leaves b's run open on b's image.
	EXPECT_TRUE(cache->is_started());
	EXPECT_EQ(cache->get_image(), b);
	EXPECT_FALSE(a->batching);
	a->draw({10, 10});
	b->draw({30, 30});
	b->end_batch();
	read_back();
	EXPECT_EQ(area(10, 10, 2, 2), "RG|BW");
	EXPECT_EQ(area(20, 20, 2, 2), "RG|BW");
	EXPECT_EQ(area(30, 30, 2, 2), "RG|BW");

	// The image's own batch, interrupted by an untextured run: its flag stays.
	a->start_batch();
	cache->start(false);
	refused();
	// The untextured run now holds the cache, and a keeps its batching flag through the throw.
	EXPECT_TRUE(a->batching);
	EXPECT_TRUE(cache->is_started());
	EXPECT_EQ(cache->get_image(), nullptr);
	cache->end();
	a->end_batch();
	// Ending the untextured run, then a's batch, leaves nothing started.
	EXPECT_FALSE(cache->is_started());
	EXPECT_EQ(gfx::glGetError_ptr(), GLenum(GL_NO_ERROR));
}
