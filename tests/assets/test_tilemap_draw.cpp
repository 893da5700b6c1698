// Tile sheets and what a map draws from them: padding, culling to the
// screen and clipping to the map's window.
#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

#include "assets_fixture.h"
#include "map_files.h"

using namespace qel;
using gfx::Image;
using gfx::Tilemap;
using util::Point;

namespace {

class MapDrawing : public test::Assets_Test {
protected:
	void SetUp() override
	{
		Assets_Test::SetUp();
		quarn::screen_size = {64, 48};
	}

	// A map of w by h cells, every one holding tile (1, 0) on layer 0.
	std::unique_ptr<Tilemap> filled(int w, int h, bool from_filesystem)
	{
		std::string bytes = test::map_file(w, h, std::string(size_t(w * h), '\0'),
			{std::vector<Point<int>>(size_t(w * h), Point<int>{1, 0})}, {});
		test::write_file(home / "m.map", bytes);
		if (from_filesystem) {
			return std::unique_ptr<Tilemap>(new Tilemap(home / "m.map", true));
		}
		test::Served_Data data({{"misc/maps/m.map", bytes}, {"gfx/images/tiles/tiles0.tga", sheet_file()}});
		return std::unique_ptr<Tilemap>(new Tilemap("m.map", false));
	}

	// Two 16-pixel tiles whose columns all differ.
	static test::Picture sheet()
	{
		test::Picture p = {32, 16, test::Pixels(32 * 16 * 4)};
		for (int y = 0; y < 16; y++) {
			for (int x = 0; x < 32; x++) {
				uint8_t *q = &p.rgba[size_t(y * 32 + x) * 4];
				q[0] = uint8_t(x * 8);
				q[1] = uint8_t(y * 16);
				q[2] = 7;
				q[3] = 255;
			}
		}
		return p;
	}

	static std::string sheet_file()
	{
		return test::tga_file(sheet());
	}

	void sheets_on_disk(const std::vector<std::string> &names)
	{
		mkdir((home / "tiles").c_str(), 0777);
		for (const std::string &name : names) {
			test::write_file(home / ("tiles/" + name), name.find(".png") != std::string::npos ?
				test::png_file(sheet()) : sheet_file());
		}
	}
};

} // namespace

TEST_F(MapDrawing, APaddedSheetRepeatsEveryTilesEdges)
{
	test::Served_Data data({{"gfx/images/tiles/tiles0.tga", sheet_file()}});
	Tilemap::reload_sheets(false);
	Image *padded = Tilemap::get_sheet(0);
	ASSERT_NE(padded, nullptr);
	EXPECT_EQ(Tilemap::get_sheet(1), nullptr);
	EXPECT_EQ(padded->size.w, 36);
	EXPECT_EQ(padded->size.h, 18);
	EXPECT_EQ(Image::loaded_images.size(), 0u) << "the source image is gone";

	unsigned char *pixels = Image::read_texture(padded);
	test::Pixels p = test::buffer_of(pixels, 36 * 18 * 4);
	// Red is 8 times the source column, green 16 times the source row;
	// rows are stored bottom-up.
	auto at = [&](int x, int y) { return &p[(size_t(17 - y) * 36 + size_t(x)) * 4]; };
	struct Case {
		int x, y, source_x, source_y;
	} cases[] = {{19, 1, 16, 0}, {18, 1, 16, 0}, {18, 0, 16, 0}, {35, 17, 31, 15}, {34, 16, 31, 15},
		{0, 5, 0, 4}, {17, 5, 15, 4}, {1, 8, 0, 7}, {20, 9, 17, 8}};
	for (const Case &c : cases) {
		EXPECT_EQ(at(c.x, c.y)[0], uint8_t(c.source_x * 8)) << c.x << "," << c.y;
		EXPECT_EQ(at(c.x, c.y)[1], uint8_t(c.source_y * 16)) << c.x << "," << c.y;
	}
}

TEST_F(MapDrawing, SheetsStopAtTheFirstMissingNumber)
{
	sheets_on_disk({"tiles0.png", "tiles2.tga"});
	Tilemap::reload_sheets(true);
	ASSERT_NE(Tilemap::get_sheet(0), nullptr);
	EXPECT_EQ(Tilemap::get_sheet(0)->filename, "tiles/tiles0.png");
	EXPECT_EQ(Tilemap::get_sheet(1), nullptr);
	EXPECT_EQ(Tilemap::get_sheet(0)->size.w, 32) << "file-system sheets are the plain images";
	Tilemap::reload_sheets(true);
	EXPECT_EQ(Tilemap::get_sheet(1), nullptr) << "reloading replaces the sheets";
}

TEST_F(MapDrawing, OnlyTheVisibleCellsAreDrawn)
{
	std::unique_ptr<Tilemap> map = filled(10, 10, false);
	struct Case {
		Point<float> position;
		int first_column, columns, first_row, rows;
	} cases[] = {
		{{-20, -40}, 1, 5, 2, 4},   // columns 1 to (20 + 64) / 16, rows 2 to (40 + 48) / 16
		{{0, 0}, 0, 5, 0, 4},
		{{-144, -144}, 9, 1, 9, 1}, // the last cell only
		{{-1000, 0}, 9, 1, 0, 4},  // capped at the last column
	};
	for (const Case &c : cases) {
		std::vector<Tilemap::Drawn_Tile> tiles = map->get_drawn_tiles(0, c.position, false);
		ASSERT_EQ(tiles.size(), size_t(c.columns * c.rows)) << c.position.x << "," << c.position.y;
		EXPECT_FLOAT_EQ(tiles[0].destination.x, c.position.x + float(c.first_column * 16));
		EXPECT_FLOAT_EQ(tiles[0].destination.y, c.position.y + float(c.first_row * 16));
		EXPECT_FLOAT_EQ(tiles[0].source.x, 19.0f) << "tile (1, 0) inside its border";
		EXPECT_FLOAT_EQ(tiles[0].source.y, 1.0f);
		EXPECT_EQ(tiles[0].size.w, 16);
	}
	EXPECT_TRUE(map->get_drawn_tiles(1, {0, 0}, false).empty()) << "no such layer";
	EXPECT_TRUE(map->get_drawn_tiles(-1, {0, 0}, false).empty());
	map->draw(-3, 7, {0, 0}, true);
	map->draw(0, {0, 0}, false);

	// A tile outside the sheet and an empty cell are skipped.
	map->set_tile(0, {0, 0}, {2, 0}, false);
	map->set_tile(0, {1, 0}, {-1, -1}, false);
	EXPECT_EQ(map->get_drawn_tiles(0, {0, 0}, false).size(), 18u);

	// Animated tiles are drawn as their frame of the moment.
	map->add_animation_data({1, 0, 1, 1, 100, {{0, 0}}});
	quarn::logic_rate = 10;
	Tilemap::update_all();
	EXPECT_FLOAT_EQ(map->get_drawn_tiles(0, {0, 0}, false)[0].source.x, 1.0f);

	Tilemap::release_sheets();
	EXPECT_TRUE(map->get_drawn_tiles(0, {0, 0}, false).empty()) << "no sheet";
	map->draw(0, {0, 0}, false);
}

TEST_F(MapDrawing, SheetsFromTheFileSystemAreDrawnWithoutPadding)
{
	sheets_on_disk({"tiles0.tga"});
	std::unique_ptr<Tilemap> map = filled(2, 2, true);
	std::vector<Tilemap::Drawn_Tile> tiles = map->get_drawn_tiles(0, {0, 0}, false);
	ASSERT_EQ(tiles.size(), 4u);
	EXPECT_FLOAT_EQ(tiles[0].source.x, 16.0f);
	EXPECT_FLOAT_EQ(tiles[0].source.y, 0.0f);
}

TEST_F(MapDrawing, ClippingCutsTilesToTheMapsWindow)
{
	// A 2 by 2 map (32 pixels square) on a 64 by 48 screen: the window is
	// x 16 to 48, y 8 to 40.
	std::unique_ptr<Tilemap> map = filled(2, 2, false);
	std::vector<Tilemap::Drawn_Tile> tiles = map->get_drawn_tiles(0, {10, 20}, true);
	ASSERT_EQ(tiles.size(), 4u);
	const Tilemap::Drawn_Tile &top_left = tiles[0];
	EXPECT_FLOAT_EQ(top_left.destination.x, 16.0f);
	EXPECT_FLOAT_EQ(top_left.source.x, 19.0f + 6.0f);
	EXPECT_EQ(top_left.size.w, 10);
	EXPECT_EQ(top_left.size.h, 16);
	const Tilemap::Drawn_Tile &bottom_right = tiles[3];
	EXPECT_FLOAT_EQ(bottom_right.destination.x, 26.0f);
	EXPECT_EQ(bottom_right.size.w, 16);
	EXPECT_FLOAT_EQ(bottom_right.destination.y, 36.0f);
	EXPECT_EQ(bottom_right.size.h, 4) << "cut at the window's bottom";

	// Cut by a whole tile: skipped; unclipped, all four are drawn whole.
	EXPECT_EQ(map->get_drawn_tiles(0, {-8, 8}, true).size(), 2u);
	tiles = map->get_drawn_tiles(0, {10, 20}, false);
	ASSERT_EQ(tiles.size(), 4u);
	EXPECT_EQ(tiles[0].size.w, 16);
}

TEST_F(MapDrawing, ASheetSmallerThanATileHasNoTilesToDraw)
{
	test::Served_Data data({{"gfx/images/tiles/tiles0.tga", test::tga_file(test::tile_row(8, {{1, 2, 3, 255}}))},
		{"misc/maps/m.map", test::map_file(1, 1, std::string(1, '\0'), {{{0, 0}}}, {})}});
	Tilemap map("m.map", false);
	ASSERT_NE(Tilemap::get_sheet(0), nullptr);
	EXPECT_TRUE(map.get_drawn_tiles(0, {0, 0}, false).empty());
	EXPECT_TRUE(Tilemap::has_alpha(0, 0));

	// Without a tile size the plain image stays, and nothing is drawn.
	quarn::tile_size = 0;
	Tilemap::reload_sheets(false);
	ASSERT_NE(Tilemap::get_sheet(0), nullptr);
	EXPECT_EQ(Tilemap::get_sheet(0)->size.w, 8);
	EXPECT_TRUE(map.get_drawn_tiles(0, {0, 0}, false).empty());
}
