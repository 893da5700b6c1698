// Tile sheets under the engine's own graphics start on both back ends:
// padded on load, released at the end.
#include <memory>
#include <sys/stat.h>

#include "map_files.h"
#include "qel/assets/tilemap.h"
#include "qel/gfx/image.h"
#include "gfx/opengl/gl.h"
#include "qel/gfx/present.h"
#include "tests/gfx/drawing_support.h"

using namespace qel;
using gfx::Image;
using gfx::Tilemap;

namespace {

// Adds nothing to Engine_Test; the tests below start and stop the engine themselves.
class TileSheetsEngine : public Engine_Test {};

} // namespace

TEST_F(TileSheetsEngine, SheetsArePaddedOnEitherBackEndAndGoWithTheGraphics)
{
	// Each pass starts and stops a whole engine, so sheet 0 is loaded and released once per back
	// end and both must give the same padded sheet.
	for (const char *back_end : {"+opengl", "-opengl"}) {
		args({back_end, "-multisampling"});
		start();
		// Each 16-pixel tile gains a one-pixel border on every side: two tiles give 2 * (16 + 2) =
		// 36 columns and 16 + 2 = 18 rows.
		quarn::tile_size = 16;
		{
			// Tile 0 red, tile 1 blue, opaque.
			test::Served_Data data({{"misc/maps/m.map", test::map_file(1, 1, std::string(1, '\0'), {{{1, 0}}}, {})},
				{"gfx/images/tiles/tiles0.tga", test::tga_file(test::tile_row(16, {{255, 0, 0, 255}, {0, 0, 255, 255}}))}});
			// Constructing the map loads sheet 0 from the served data, which exists only inside
			// this block.
			Tilemap map("m.map", false);
			Image *sheet = Tilemap::get_sheet(0);
			ASSERT_NE(sheet, nullptr) << back_end;
			EXPECT_EQ(sheet->size.w, 36) << back_end;
			EXPECT_EQ(sheet->size.h, 18) << back_end;
			// The first 36 * 4 bytes are one row of the sheet, so index x * 4 is column x's red
			// and x * 4 + 2 its blue.
			test::Pixels p = test::buffer_of(Image::read_texture(sheet), 36 * 18 * 4);
			// Columns 0 to 17 are tile 0 with its border, so its edge columns 0 and 17 repeat its
			// own red.
			for (int x : {0, 1, 16, 17}) {
				EXPECT_EQ(p[size_t(x) * 4], 255) << back_end << ", column " << x;
				EXPECT_EQ(p[size_t(x) * 4 + 2], 0) << back_end << ", column " << x;
			}
			// Columns 18 to 35 are tile 1 and its border, all blue.
			for (int x : {18, 19, 34, 35}) {
				EXPECT_EQ(p[size_t(x) * 4 + 2], 255) << back_end << ", column " << x;
				EXPECT_EQ(p[size_t(x) * 4], 0) << back_end << ", column " << x;
			}
		}
		// Stopping the engine must leave no sheet behind and no loaded image on either back end.
		stop();
		EXPECT_EQ(Tilemap::get_sheet(0), nullptr) << back_end;
		EXPECT_TRUE(Image::loaded_images.empty()) << back_end;
	}
}

namespace {

// The engine's drawing, one 16-pixel tile on a 64 by 64 screen.
class TileMapDraw : public Drawing_Test {
protected:
	// The tile size is set once the back end has started.
	void start_map(const char *back_end)
	{
		start_on(back_end);
		quarn::tile_size = 16;
	}

	// Red, blue and green tiles.
	static std::string sheet_file()
	{
		// Three 16-pixel tiles in a row: tile 0 red, 1 blue, 2 green.
		return test::tga_file(test::tile_row(16, {{255, 0, 0, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}}));
	}

	// Two cells: blue, then red; layer 1 holds green on the second.
	static std::string two_cells()
	{
		// Map 2 by 1 with no solid cell; layer 0 holds (1, 0) then (0, 0), and layer 1 leaves the
		// first cell empty.
		return test::map_file(2, 1, std::string(2, '\0'), {{{1, 0}, {0, 0}}, {{-1, -1}, {2, 0}}}, {});
	}
};

} // namespace

TEST_F(TileMapDraw, LayersAreDrawnInOrderCulledAndClipped)
{
	start_map("+opengl");
	test::Served_Data data({{"misc/maps/m.map", two_cells()}, {"gfx/images/tiles/tiles0.tga", sheet_file()}});
	Tilemap map("m.map", false);

	gfx::clear(quarn::black);
	map.draw(0, {8, 8}, false);
	read_back();
	// Drawn at (8, 8), the map covers x 8 to 39: blue for 16 columns, then red, with black on
	// either side.
	EXPECT_EQ(area(7, 8, 34, 1), ".BBBBBBBBBBBBBBBBRRRRRRRRRRRRRRRR.");
	EXPECT_EQ(area(8, 7, 1, 18), ".|B|B|B|B|B|B|B|B|B|B|B|B|B|B|B|B|.");

	gfx::clear(quarn::black);
	// Layers 0 to 5 are asked for, but only 0 and 1 exist; layer 1 is drawn after layer 0, so
	// green covers red. With the map 32 by 16 on a 64 by 64 screen, the window is y 24 to 40, so
	// row 30 lies inside it.
	map.draw(0, 5, {8, 24}, true);
	read_back();
	// The window is x 16 to 48: the first tile loses 8 columns; green on top.
	EXPECT_EQ(area(7, 30, 34, 1), ".........BBBBBBBBGGGGGGGGGGGGGGGG.");
	EXPECT_EQ(gfx::glGetError_ptr(), GLenum(GL_NO_ERROR));
}

TEST_F(TileMapDraw, FileSystemSheetsAreDrawnWithoutTheBorderOffset)
{
	start_map("+opengl");
	mkdir((home / "tiles").c_str(), 0777);
	test::write_file(home / "tiles/tiles0.tga", sheet_file());
	test::write_file(home / "m.map", two_cells());
	// From the file system, the sheet is read from home/tiles as a plain image.
	Tilemap map(home / "m.map", true);
	gfx::clear(quarn::black);
	map.draw(0, {0, 0}, false);
	read_back();
	// With no border to skip, the first tile starts at column 0 and still shows only blue.
	EXPECT_EQ(area(0, 0, 33, 1), "BBBBBBBBBBBBBBBBRRRRRRRRRRRRRRRR.");
	EXPECT_EQ(area(15, 0, 1, 17), "B|B|B|B|B|B|B|B|B|B|B|B|B|B|B|B|.");
}

// The -opengl back end counts its draw calls through draws().
TEST_F(TileMapDraw, AllLayersAreOneDrawCall)
{
	start_map("-opengl");
	test::Served_Data data({{"misc/maps/m.map", two_cells()}, {"gfx/images/tiles/tiles0.tga", sheet_file()}});
	Tilemap map("m.map", false);
	size_t before = draws();
	// Both layers go out in one draw call.
	map.draw(0, 1, {0, 0}, false);
	EXPECT_EQ(draws(), before + 1);
	// With the sheets released, draw issues no call at all.
	Tilemap::release_sheets();
	map.draw(0, 1, {0, 0}, false);
	EXPECT_EQ(draws(), before + 1) << "no sheet, nothing drawn";
}
