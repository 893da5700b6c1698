// Tile-map cells, solidity, collisions, animated tiles and their clock.
#include <gtest/gtest.h>

#include <memory>

#include "assets_fixture.h"
#include "map_files.h"

using namespace qel;
using gfx::Tilemap;
using util::Point;

namespace {

// Maps read from the file system; no tile sheet exists.
class Tilemaps : public test::Assets_Test {
protected:
	// The map is written into the test's home directory and read back from there.
	std::unique_ptr<Tilemap> load(const std::string &bytes)
	{
		test::write_file(home / "m.map", bytes);
		return std::unique_ptr<Tilemap>(new Tilemap(home / "m.map", true));
	}

	// A 4 by 3 map of two layers: layer 0 holds tile (x, y) = (column,
	// row) in every cell, layer 1 is empty; cell (1, 1) is solid.
	std::unique_ptr<Tilemap> grid()
	{
		// Layer 0 holds its own (column, row) in each cell; layer 1 holds -1, -1 in every cell.
		std::vector<Point<int>> tiles, empty;
		for (int y = 0; y < 3; y++) {
			for (int x = 0; x < 4; x++) {
				tiles.push_back({x, y});
				empty.push_back({-1, -1});
			}
		}
		std::string solid(12, '\0');
		// Flags go row by row: index 5 is row 1, column 1.
		solid[5] = 1;
		return load(test::map_file(4, 3, solid, {tiles, empty}, {}));
	}

	static void clock_ms(int ms)
	{
		// The tile clock is shared by all maps; static_start rewinds it, each update at 1000 ticks
		// a second adds 1 ms, and the old rate returns afterwards.
		int rate = quarn::logic_rate;
		quarn::logic_rate = 1000;
		Tilemap::static_start();
		for (int i = 0; i < ms; i++) {
			Tilemap::update_all();
		}
		quarn::logic_rate = rate;
	}
};

Point<int> tile_of(Tilemap &map, int layer, Point<int> cell)
{
	// Starting at -7 makes an untouched output visible.
	Point<int> tile = {-7, -7};
	bool solid = false;
	map.get_tile(layer, cell, tile, solid);
	return tile;
}

} // namespace

TEST_F(Tilemaps, CellsAreReadWrittenAndGuardedByTheMapsBounds)
{
	std::unique_ptr<Tilemap> map = grid();
	EXPECT_EQ(map->get_num_layers(), 2);
	EXPECT_EQ(map->get_size().w, 4);
	EXPECT_EQ(map->get_size().h, 3);

	Point<int> tile = {-7, -7};
	bool solid = false;
	EXPECT_TRUE(map->get_tile(0, {1, 1}, tile, solid));
	EXPECT_EQ(tile.x, 1);
	EXPECT_EQ(tile.y, 1);
	EXPECT_TRUE(solid);
	// Column 4 and row 3 are one past the 4 by 3 map, -1 is before it, and layers 2 and -1 are not
	// among the two layers; each read answers false without writing, and each write answers false.
	for (auto outside : std::vector<std::pair<int, Point<int>>>{{0, {4, 0}}, {0, {0, 3}}, {0, {-1, 0}}, {2, {0, 0}},
		     {-1, {0, 0}}}) {
		tile = {-7, -7};
		solid = true;
		EXPECT_FALSE(map->get_tile(outside.first, outside.second, tile, solid));
		EXPECT_EQ(tile.x, -7) << "outputs untouched";
		EXPECT_TRUE(solid);
		EXPECT_FALSE(map->set_tile(outside.first, outside.second, {9, 9}, true));
	}
	// Cells outside the map count as solid.
	EXPECT_TRUE(map->is_solid(0, {-1, 0}));
	EXPECT_TRUE(map->is_solid(0, {4, 2}));
	EXPECT_FALSE(map->is_solid(0, {0, 0}));

	EXPECT_TRUE(map->set_tile(1, {3, 2}, {7, 8}, true));
	EXPECT_EQ(tile_of(*map, 1, {3, 2}).x, 7);
	EXPECT_TRUE(map->is_solid(5, {3, 2})) << "one flag per cell, whatever the layer";

	// Rectangles count only where they lie in the map.
	map->set_solid(0, {-2, -2}, {3, 3}, true);
	EXPECT_TRUE(map->is_solid(0, {0, 0}));
	EXPECT_FALSE(map->is_solid(0, {1, 0}));
	map->set_solid(0, {0, 0}, {100, 100}, false);
	EXPECT_FALSE(map->is_solid(0, {3, 2}));
	map->set_solid(0, {2147483600, 0}, {100, 100}, true);

	// The rectangle from (2, 1) of 5 by 5 is cut to columns 2 and 3, rows 1 and 2, where layers 0
	// and 1 trade tiles: at (3, 2) the 7 set above trades with layer 0's 3, and at (2, 1) layer 0
	// takes the empty -1.
	map->swap_tiles(0, 1, {2, 1}, {5, 5});
	EXPECT_EQ(tile_of(*map, 0, {3, 2}).x, 7);
	EXPECT_EQ(tile_of(*map, 1, {3, 2}).x, 3);
	EXPECT_EQ(tile_of(*map, 1, {2, 1}).x, 2);
	EXPECT_EQ(tile_of(*map, 0, {2, 1}).x, -1);
	EXPECT_EQ(tile_of(*map, 1, {1, 1}).x, -1) << "outside the rectangle";
	map->swap_tiles(0, 2, {0, 0}, {4, 3});
	map->swap_tiles(-1, 0, {0, 0}, {4, 3});
	EXPECT_EQ(tile_of(*map, 0, {0, 0}).x, 0) << "layers outside the map are ignored";
}

TEST_F(Tilemaps, CollisionsExamineTheTilesUnderTheRectangle)
{
	std::unique_ptr<Tilemap> map = grid();
	struct Case {
		Point<int> top_left, bottom_right;
		bool solid;
	} cases[] = {
		{{-5, -5}, {15, 15}, false}, // cell (0, 0) only
		{{0, 0}, {16, 0}, false},    // cells (0, 0) and (1, 0)
		{{0, 0}, {16, 16}, true},    // reaches (1, 1)
		{{16, 16}, {16, 16}, true},
		{{31, 31}, {31, 31}, true},
		{{32, 16}, {1000, 1000}, false},
		{{-1000, 16}, {16, 16}, true},
		{{1000, 1000}, {2000, 2000}, false}, // lowered to cell (3, 2)
	};
	// With 16-pixel tiles a pixel falls in cell pixel / 16, the bottom-right corner included, and
	// corners are clamped into the map: (16, 16) and (31, 31) both lie in solid cell (1, 1), while
	// (32, 16) onward starts at column 2 and misses it.
	for (const Case &c : cases) {
		EXPECT_EQ(map->collides(0, c.top_left, c.bottom_right), c.solid)
			<< c.top_left.x << "," << c.top_left.y << " to " << c.bottom_right.x << "," << c.bottom_right.y;
	}
	// A tile size of 0 answers no collision.
	quarn::tile_size = 0;
	EXPECT_FALSE(map->collides(0, {16, 16}, {16, 16})) << "no tile size";

	quarn::tile_size = 16;
	for (auto size : std::vector<Point<int>>{{0, 3}, {3, 0}, {0, 0}}) {
		// Maps with a zero width or height collide with nothing, yet is_solid reports their cells
		// as outside and solid.
		std::unique_ptr<Tilemap> empty = load(test::map_file(size.x, size.y, "", {{}}, {}));
		EXPECT_FALSE(empty->collides(0, {0, 0}, {100, 100})) << size.x << " by " << size.y;
		EXPECT_TRUE(empty->is_solid(0, {0, 0}));
	}
}

TEST_F(Tilemaps, AnimatedTilesStepThroughTheirFrames)
{
	std::unique_ptr<Tilemap> map = grid();
	// Frame 0 is the tile itself; frame f after it is the f-th listed tile plus the cell's offset
	// in the rectangle. (3, 1) is (1, 1) into the rectangle at (2, 0), so it shows (11, 5), then
	// (21, 7), each for 100 ms, a 300 ms cycle: 550 is 250 into it, frame 2, and 650 is 50, frame
	// 0.
	Tilemap::Animation_Data wave = {2, 0, 2, 2, 100, {{10, 4}, {20, 6}}};
	map->add_animation_data(wave);
	map->add_animation_data({2, 0, 5, 5, 50, {{0, 0}}});
	// The second record covers (2, 0) to (6, 4), so (3, 1) lies in both and the earlier one wins.
	EXPECT_EQ(map->get_animation_data({3, 1})->x, 2);
	EXPECT_EQ(map->get_animation_data({3, 1})->delay, 100) << "the first that contains the tile";
	EXPECT_EQ(map->get_animation_data({4, 1})->delay, 50);
	EXPECT_EQ(map->get_animation_data({1, 1}), nullptr);

	struct Case {
		int ms;
		Point<int> tile;
	} cases[] = {{0, {3, 1}}, {99, {3, 1}}, {100, {11, 5}}, {199, {11, 5}}, {200, {21, 7}}, {299, {21, 7}},
		{300, {3, 1}}, {550, {21, 7}}, {650, {3, 1}}};
	for (const Case &c : cases) {
		clock_ms(c.ms);
		Point<int> t = map->get_animated_tile({3, 1});
		EXPECT_EQ(t.x, c.tile.x) << c.ms;
		EXPECT_EQ(t.y, c.tile.y) << c.ms;
		EXPECT_EQ(map->get_animated_tile({1, 1}).x, 1) << "in no rectangle";
	}

	// Delays of 0 or less keep their record and stay on frame 0.
	for (int delay : {0, -100}) {
		std::unique_ptr<Tilemap> other = grid();
		other->add_animation_data({0, 0, 1, 1, delay, {{5, 5}}});
		clock_ms(150);
		ASSERT_NE(other->get_animation_data({0, 0}), nullptr);
		EXPECT_EQ(other->get_animated_tile({0, 0}).x, 0) << delay;
	}
}

TEST_F(Tilemaps, CycleLengthsBeyondThirtyTwoBitsAndLongRuns)
{
	std::unique_ptr<Tilemap> map = grid();
	// Five frames of 10^9 ms: a cycle longer than 32 bits hold.
	map->add_animation_data({0, 0, 1, 1, 1000000000, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}});
	quarn::logic_rate = 1;
	for (int i = 0; i < 4500000; i++) {
		Tilemap::update_all();
		if (i + 1 == 1000000) {
			EXPECT_EQ(map->get_animated_tile({0, 0}).x, 1) << "at 10^9 ms";
		}
	}
	EXPECT_DOUBLE_EQ(Tilemap::get_elapsed(), 4.5e9);
	EXPECT_EQ(map->get_animated_tile({0, 0}).x, 4) << "at 4.5 * 10^9 ms";

	// A rate below 1 counts as 1 tick a second.
	quarn::logic_rate = 0;
	Tilemap::static_start();
	Tilemap::update_all();
	EXPECT_DOUBLE_EQ(Tilemap::get_elapsed(), 1000.0);
}

TEST_F(Tilemaps, AFrameShowsOnTheTickThatReachesItsTime)
{
	// Three frames of 100 ms on tile (0, 0) and of 50 ms on tile (0, 1);
	// frame f shows column 10 * f.
	std::unique_ptr<Tilemap> map = grid();
	// Each rectangle covers one tile with two listed frames, so x / 10 is the frame number.
	map->add_animation_data({0, 0, 1, 1, 100, {{10, 0}, {20, 0}}});
	map->add_animation_data({0, 1, 1, 1, 50, {{10, 1}, {20, 1}}});
	struct Case {
		int rate, ticks;
		int frame_100, frame_50;
	} cases[] = {
		{60, 2, 0, 0}, {60, 3, 0, 1}, {60, 5, 0, 1}, {60, 6, 1, 2}, {60, 11, 1, 0}, {60, 12, 2, 1}, {60, 17, 2, 2},
		{60, 18, 0, 0}, {50, 2, 0, 0}, {50, 3, 0, 1}, {50, 4, 0, 1}, {50, 5, 1, 2}, {50, 10, 2, 1}, {50, 14, 2, 2},
		{50, 15, 0, 0},
	};
	// At 60 a second a tick is 16.67 ms: 3 ticks make exactly 50 ms and show the 50 ms tile's
	// frame 1, 2 ticks make 33.3 and still show frame 0, and 18 ticks make 300, wrapping both.
	for (const Case &c : cases) {
		quarn::logic_rate = c.rate;
		// Rewinding before each case keeps the cases from adding up.
		Tilemap::static_start();
		for (int i = 0; i < c.ticks; i++) {
			Tilemap::update_all();
		}
		EXPECT_EQ(map->get_animated_tile({0, 0}).x / 10, c.frame_100) << c.ticks << " ticks at " << c.rate;
		EXPECT_EQ(map->get_animated_tile({0, 1}).x / 10, c.frame_50) << c.ticks << " ticks at " << c.rate;
		EXPECT_DOUBLE_EQ(Tilemap::get_elapsed(), c.ticks * 1000.0 / c.rate);
	}
}

TEST_F(Tilemaps, TheClockNeitherStallsNorDriftsOverThirtyDays)
{
	std::unique_ptr<Tilemap> map = grid();
	map->add_animation_data({0, 0, 1, 1, 100, {{1, 0}, {2, 0}}});
	quarn::logic_rate = 60;
	// 30 days of 60 ticks a second is 155,520,000 ticks; the loop stops one short.
	const int64_t days = 30 * 60 * 60 * 60 * 24;
	for (int64_t i = 1; i < days; i++) {
		Tilemap::update_all();
	}
	// 2,591,999,983.3 ms: frame 25,919,999 counted from 0.
	EXPECT_EQ(map->get_animated_tile({0, 0}).x, 2);
	Tilemap::update_all();
	double before = Tilemap::get_elapsed();
	// The last tick lands on exactly 2,592,000,000 ms, frame 25,920,000, a multiple of 3, so frame
	// 0.
	EXPECT_EQ(before, 30 * 24 * 3600 * 1000.0);
	EXPECT_EQ(map->get_animated_tile({0, 0}).x, 0);
	Tilemap::update_all();
	// One more tick still adds 1000 / 60 ms, so the large total has not lost precision.
	EXPECT_NEAR(Tilemap::get_elapsed() - before, 1000.0 / 60, 1e-6);

	// A new rate goes on from where the old one was.
	quarn::logic_rate = 1000;
	Tilemap::update_all();
	// The next tick at 1000 a second adds 1 ms to the total.
	EXPECT_NEAR(Tilemap::get_elapsed() - before, 1000.0 / 60 + 1, 1e-6);
	EXPECT_EQ(map->get_animated_tile({0, 0}).x, 0) << "17 ms past a boundary";
}
