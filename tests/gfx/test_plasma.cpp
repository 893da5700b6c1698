/*
 * Checks gfx::internal::plasma_values against an independent implementation of the plasma rule for
 * several seeds, then checks that the edges wrap smoothly. Last, it checks that gfx::gen_plasma
 * turns those values into a 128 by 64 image whose pixels are a colour scaled by each value.
 * expected_plasma reseeds the engine's random generator, so both computations draw the same
 * numbers in the same order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "drawing_support.h"
#include "gfx/context.h"
#include "gfx/plasma.h"
#include "qel/core/mt19937ar.h"
#include "qel/gfx/plasma.h"

using namespace qel;

namespace {

// The rule written out once more: 8 by 16 random values, each doubling the
// nine-cell average of the cells it came from, wrapping at the edges.
std::vector<std::vector<int>> expected_plasma(int seed)
{
	// Seeding must match plasma_values exactly, because the draws fill the 8 by 16 grid row by
	// row.
	util::srand(unsigned(seed));
	std::vector<std::vector<int>> grid(8, std::vector<int>(16));
	for (auto &row : grid) {
		for (int &v : row) {
			v = util::rand(0, 255);
		}
	}
	// Three doublings: 8x16, then 16x32, then 32x64, and finally 64 rows by 128 columns.
	for (int step = 0; step < 3; step++) {
		// h and w are the new, doubled size; offsets wrap modulo the new size and are then halved
		// to find the coarse cell.
		int h = int(grid.size()) * 2, w = int(grid[0].size()) * 2;
		std::vector<std::vector<int>> next(static_cast<size_t>(h), std::vector<int>(static_cast<size_t>(w)));
		for (int i = 0; i < h; i++) {
			for (int j = 0; j < w; j++) {
				int sum = 0;
				for (int di : {-1, 0, 1}) {
					for (int dj : {-1, 0, 1}) {
						// Example at i = 0, di = -1 with h = 16: (0 - 1 + 16) % 16 = 15, and 15 /
						// 2 = 7, which is the last coarse row.
						sum += grid[size_t(((i + di + h) % h) / 2)][size_t(((j + dj + w) % w) / 2)];
					}
				}
				// Integer division truncates. An average of values in 0..255 stays in 0..255.
				next[size_t(i)][size_t(j)] = sum / 9;
			}
		}
		grid = next;
	}
	return grid;
}

} // namespace

// plasma_values is row-major, 128 values per row, so entry r * 128 + c is row r, column c.
TEST(Plasma, FollowsTheRuleForEachSeed)
{
	for (int seed : {0, 1, 42, 9999}) {
		std::vector<int> values = gfx::internal::plasma_values(seed);
		std::vector<std::vector<int>> expected = expected_plasma(seed);
		ASSERT_EQ(values.size(), size_t(128 * 64));
		ASSERT_EQ(expected.size(), 64u);
		for (int r = 0; r < 64; r++) {
			for (int c = 0; c < 128; c++) {
				int v = values[size_t(r * 128 + c)];
				ASSERT_EQ(v, expected[size_t(r)][size_t(c)]) << seed << " at " << r << ", " << c;
				ASSERT_GE(v, 0);
				ASSERT_LE(v, 255);
			}
		}
		// A second call with the same seed must repeat the whole vector, so no hidden state may
		// carry over between calls.
		EXPECT_EQ(gfx::internal::plasma_values(seed), values) << "the same seed, the same plasma";
	}
}

// Compares the left and right edge columns with two neighbours in the middle; the same 40 limit
// holds for both when wrapping is smooth.
TEST(Plasma, WrapsSmoothlyAtItsEdges)
{
	std::vector<int> v = gfx::internal::plasma_values(3);
	int worst_edge = 0, worst_inside = 0;
	for (int r = 0; r < 64; r++) {
		worst_edge = std::max(worst_edge, std::abs(v[size_t(r * 128)] - v[size_t(r * 128 + 127)]));
		worst_inside = std::max(worst_inside, std::abs(v[size_t(r * 128 + 63)] - v[size_t(r * 128 + 64)]));
	}
	EXPECT_LE(worst_edge, 40);
	EXPECT_LE(worst_inside, 40);
}

class PlasmaImage : public Drawing_Test {
};

// Each channel is the colour times value / 255, truncated; alpha is the value itself. For example,
// value 255 gives 200, 100, 50, 255.
TEST_F(PlasmaImage, IsTheColourScaledByTheValues)
{
	start_on("+opengl");
	std::vector<int> values = gfx::internal::plasma_values(5);
	// Needs a live OpenGL context, because the image is a texture.
	gfx::Image *plasma = gfx::gen_plasma(5, 1.0f, 0.0f, SDL_Color{200, 100, 50, 255});
	EXPECT_EQ(plasma->size.w, 128);
	EXPECT_EQ(plasma->size.h, 64);
	// The returned buffer is RGBA, four bytes per pixel in the same row-major order as the values,
	// and the caller frees it with delete[].
	unsigned char *pixels = gfx::Image::read_texture(plasma);
	for (size_t i : {size_t(0), size_t(1000), size_t(128 * 64 - 1)}) {
		double f = values[i] / 255.0;
		EXPECT_EQ(pixels[i * 4], int(200 * f));
		EXPECT_EQ(pixels[i * 4 + 1], int(100 * f));
		EXPECT_EQ(pixels[i * 4 + 2], int(50 * f));
		EXPECT_EQ(pixels[i * 4 + 3], int(f * 255));
	}
	delete[] pixels;
	delete plasma;
}
