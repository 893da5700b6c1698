// The map file: golden bytes, reading back, corrupt files, and the pruning
// pre-pass of save with sheets that keep their pixels.
#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

#include "assets_fixture.h"
#include "map_files.h"
#include "qel/core/error.h"

using namespace qel;
using gfx::Image;
using gfx::Tilemap;
using util::Point;

namespace {

// Every load goes through the file system, so sheets come from home/tiles.
class MapFiles : public test::Assets_Test {
protected:
	std::unique_ptr<Tilemap> load(const std::string &bytes)
	{
		test::write_file(home / "in.map", bytes);
		return std::unique_ptr<Tilemap>(new Tilemap(home / "in.map", true));
	}

	// Returns the message of any util::Error that the load throws, or an empty string when it
	// loads.
	std::string load_error(const std::string &bytes)
	{
		try {
			load(bytes);
		}
		catch (util::Error &e) {
			return e.error_message;
		}
		return "";
	}

	// Saves to out.map and returns the bytes exactly as written.
	std::string saved(Tilemap &map)
	{
		map.save(home / "out.map");
		return test::read_file(home / "out.map");
	}

	// Sheet 0 on the file system: 16-pixel tiles clear, opaque, half
	// transparent, opaque; kept pixels so save can prune.
	void opaque_and_clear_sheet()
	{
		mkdir((home / "tiles").c_str(), 0777);
		test::write_file(home / "tiles/tiles0.tga", test::tga_file(test::tile_row(16,
			{{0, 0, 0, 0}, {255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 255}})));
		// The sheet loaded next keeps its pixels in memory, which pruning and the pixel checks
		// read; the tests set this back to false after loading.
		Image::keep_data = true;
	}
};

// The -7 seed shows through if get_tile writes nothing; the solid flag is read and dropped.
Point<int> tile_of(Tilemap &map, int layer, Point<int> cell)
{
	Point<int> tile = {-7, -7};
	bool solid = false;
	map.get_tile(layer, cell, tile, solid);
	return tile;
}

// The length is given because the bytes hold zeros, which would end a plain C string.
const std::string golden("KD8!\x02\x00\x01\x00\x01\x00\x00\x01\x03\x04\x00\x00\x00\x00", 18);

} // namespace

TEST_F(MapFiles, TheGoldenMapIsWrittenAndReadBackByteForByte)
{
	std::unique_ptr<Tilemap> map = load(golden);
	EXPECT_EQ(map->get_size().w, 2);
	EXPECT_EQ(map->get_size().h, 1);
	EXPECT_EQ(map->get_num_layers(), 1);
	EXPECT_FALSE(map->is_solid(0, {0, 0}));
	EXPECT_EQ(tile_of(*map, 0, {0, 0}).x, 3);
	EXPECT_EQ(tile_of(*map, 0, {0, 0}).y, 4);
	EXPECT_EQ(tile_of(*map, 0, {1, 0}).x, -1);
	EXPECT_TRUE(map->get_groups().empty());
	// A save must give the same 18 bytes back.
	EXPECT_EQ(saved(*map), golden);

	// More of everything: solids, two layers, groups with a negative type
	// and 16-bit fields.
	std::string rich = test::map_file(3, 2, std::string("\x01\x00\x00\x00\x01\x01", 6),
		{{{1, 2}, {-1, -1}, {255, 255}, {0, 0}, {-1, -1}, {9, 1}},
			{{-1, -1}, {4, 4}, {-1, -1}, {-1, -1}, {-1, -1}, {7, 7}}},
		{{-3, 1, 2, 3, 4}, {70000, 65535, 0, 1, 1}});
	// Group fields beyond 8 bits (65535) and a type of 70000 must survive the round trip.
	map = load(rich);
	EXPECT_TRUE(map->is_solid(0, {0, 0}));
	EXPECT_TRUE(map->is_solid(0, {2, 1}));
	EXPECT_FALSE(map->is_solid(0, {1, 0}));
	EXPECT_EQ(tile_of(*map, 0, {2, 0}).x, 255);
	EXPECT_EQ(tile_of(*map, 1, {1, 0}).y, 4);
	ASSERT_EQ(map->get_groups().size(), 2u);
	EXPECT_EQ(map->get_groups()[0].type, -3);
	EXPECT_EQ(map->get_groups()[0].h, 4);
	EXPECT_EQ(map->get_groups()[1].type, 70000);
	EXPECT_EQ(map->get_groups()[1].x, 65535);
	EXPECT_EQ(saved(*map), rich);
}

TEST_F(MapFiles, TheReaderTakesAnyLowBitAndOnlyOneAsSolid)
{
	// Solid bytes 2 and 1; a tile entry starting with 3 and a fourth byte of 9.
	std::string bytes = std::string("KD8!\x02\x00\x01\x00\x01", 9) + "\x02\x01" + std::string("\x03\x05\x06\x09\x02", 5);
	std::unique_ptr<Tilemap> map = load(bytes);
	EXPECT_FALSE(map->is_solid(0, {0, 0}));
	// Solid byte 2 reads as not solid and 1 as solid.
	EXPECT_TRUE(map->is_solid(0, {1, 0}));
	EXPECT_EQ(tile_of(*map, 0, {0, 0}).x, 5);
	EXPECT_EQ(tile_of(*map, 0, {0, 0}).y, 6);
	EXPECT_EQ(tile_of(*map, 0, {1, 0}).x, -1) << "an even first byte is an empty cell";
	// A file that ends right after the layers is read as having no groups.
	EXPECT_TRUE(map->get_groups().empty()) << "the file ends before the group count";
}

TEST_F(MapFiles, CorruptFilesAreLoadErrorsAndTrailingBytesAreAccepted)
{
	std::string path = home / "in.map";
	struct Case {
		const char *what;
		std::string bytes;
		std::string error;
	} cases[] = {
		{"empty", "", "Load error: " + path + ": no map header"},
		{"a short header", "KD8!\x01", "Load error: " + path + ": no map header"},
		{"the largest map in a header alone", std::string("KD8!\xff\xff\xff\xff\xff", 9),
			"Load error: " + path + ": the file is shorter than its map"},
		{"one cell short", golden.substr(0, 9) + std::string("\x00\x01\x03", 3),
			"Load error: " + path + ": the file is shorter than its map"},
		{"a tile cut short", golden.substr(0, 11) + std::string("\x00\x01\x03", 3),
			"Load error: " + path + ": the file ends inside a tile"},
		{"groups cut short", golden.substr(0, 16) + std::string("\x01\x00\x05\x00\x00\x00", 6),
			"Load error: " + path + ": the file ends inside the groups"},
		{"trailing bytes", golden + "extra", ""},
		{"one byte of a group count", golden.substr(0, 16) + std::string("\x01", 1),
			"Load error: " + path + ": the file ends inside the group count"},
		{"no group count", golden.substr(0, 16), ""},
	};
	// An empty expected error means the bytes must load.
	for (const Case &c : cases) {
		EXPECT_EQ(load_error(c.bytes), c.error) << c.what;
	}
	// Bytes after the last group are ignored too.
	EXPECT_EQ(load_error(test::map_file(1, 1, "\x01", {{{2, 3}}}, {{5, 1, 1, 1, 1}}) + "more"), "");
}

TEST_F(MapFiles, AFileCutAtAnyByteIsALoadErrorNamingIt)
{
	// Two layers of solid and empty cells and one group, as save writes them.
	std::unique_ptr<Tilemap> map = load(test::map_file(3, 1, std::string("\x01\x00\x01", 3),
		{{{1, 2}, {-1, -1}, {3, 4}}, {{-1, -1}, {5, 6}, {-1, -1}}}, {{-2, 1, 0, 2, 1}}));
	std::string file = saved(*map);
	// One group takes 12 bytes and its count 2, so they are taken off the end. What is left is 9
	// header bytes, 3 solid bytes, then the layers, where a tile takes 4 bytes and an empty cell
	// 1: 9 + 3 + 9 + 6 = 27.
	size_t layers_end = file.size() - 2 - 12;
	ASSERT_EQ(layers_end, 9 + 3 + (4 + 1 + 4) + (1 + 4 + 1));

	// Every other cut must fail, since each leaves a field unfinished.
	for (size_t cut = 0; cut < file.size(); cut++) {
		// Cutting here drops the group count, which is allowed, as in the "no group count" case
		// above.
		if (cut == layers_end) {
			continue;
		}
		std::string error = load_error(file.substr(0, cut));
		// rfind from 0 finds a match only at the start, so this checks that the message begins
		// with the error prefix and the path.
		EXPECT_EQ(error.rfind("Load error: " + home / "in.map" + ": ", 0), 0u) << "cut at " << cut << ": " << error;
	}

	// Cut after the layers, whole, and with extra bytes: all three forms must read the same cells.
	for (const std::string &bytes : {file.substr(0, layers_end), file, file + "more"}) {
		std::unique_ptr<Tilemap> back = load(bytes);
		EXPECT_TRUE(back->is_solid(0, {2, 0}));
		EXPECT_FALSE(back->is_solid(0, {1, 0}));
		EXPECT_EQ(tile_of(*back, 0, {2, 0}).y, 4);
		EXPECT_EQ(tile_of(*back, 1, {1, 0}).x, 5);
		EXPECT_EQ(tile_of(*back, 1, {2, 0}).x, -1);
		EXPECT_EQ(back->get_groups().size(), bytes.size() == layers_end ? 0u : 1u) << bytes.size();
	}
	EXPECT_EQ(load(file + "more")->get_groups()[0].type, -2);
}

TEST_F(MapFiles, MissingMapsAreFileNotFoundErrors)
{
	// FAIL only runs if the constructor returns instead of throwing.
	try {
		Tilemap map(home / "none.map", true);
		FAIL();
	}
	catch (util::FileNotFoundError &e) {
		EXPECT_EQ(e.error_message, "File not found: " + home / "none.map");
	}
	// A name without the file-system flag is looked up under misc/maps/ in the served data.
	test::Served_Data data({{"misc/maps/level.map", golden}});
	Tilemap served("level.map", false);
	EXPECT_EQ(tile_of(served, 0, {0, 0}).x, 3);
	EXPECT_THROW(Tilemap("other.map", false), util::FileNotFoundError);
}

TEST_F(MapFiles, SavePrunesClearAndHiddenTilesInMemoryAndInTheFile)
{
	opaque_and_clear_sheet();
	// Cell by cell, layers 0, 1, 2 from the bottom up:
	// 0: half, opaque, clear -> the clear one goes, then the opaque one
	//    hides the half one below it
	// 1: opaque, half, empty -> the half one does not hide anything
	// 2: half, outside the sheet, half -> nothing goes
	// 3: clear, clear, opaque -> all but the top one go
	std::string bytes = test::map_file(4, 1, std::string(4, '\0'),
		{{{2, 0}, {1, 0}, {2, 0}, {0, 0}}, {{1, 0}, {2, 0}, {9, 0}, {0, 0}}, {{0, 0}, {-1, -1}, {2, 0}, {3, 0}}}, {});
	std::unique_ptr<Tilemap> map = load(bytes);
	// The sheet is already loaded with its pixels, so later images need not keep theirs.
	Image::keep_data = false;
	ASSERT_NE(Tilemap::get_sheet(0), nullptr);
	ASSERT_NE(Tilemap::get_sheet(0)->get_loaded_data(), nullptr);

	std::string file = saved(*map);
	// Tile x per cell and layer after the save; -1 is an empty cell.
	int expected[4][3] = {{-1, 1, -1}, {1, 2, -1}, {2, 9, 2}, {-1, -1, 3}};
	for (int x = 0; x < 4; x++) {
		for (int layer = 0; layer < 3; layer++) {
			EXPECT_EQ(tile_of(*map, layer, {x, 0}).x, expected[x][layer]) << "cell " << x << " layer " << layer;
		}
	}
	// The saved file holds the same pruned cells as the map in memory.
	std::unique_ptr<Tilemap> back = load(file);
	for (int x = 0; x < 4; x++) {
		for (int layer = 0; layer < 3; layer++) {
			EXPECT_EQ(tile_of(*back, layer, {x, 0}).x, expected[x][layer]) << "file: cell " << x << " layer " << layer;
		}
	}
}

TEST_F(MapFiles, ASaveThatCannotOpenItsFileChangesNothing)
{
	opaque_and_clear_sheet();
	std::unique_ptr<Tilemap> map = load(test::map_file(1, 1, std::string(1, '\0'), {{{0, 0}}}, {}));
	// The save throws before it prunes anything.
	EXPECT_THROW(map->save(home / "no/such/folder/out.map"), util::Error);
	EXPECT_EQ(tile_of(*map, 0, {0, 0}).x, 0) << "the clear tile is still there";
	// Once a save can open its file, the clear tile is written as empty.
	EXPECT_EQ(saved(*map), test::map_file(1, 1, std::string(1, '\0'), {{{-1, -1}}}, {}));
}

TEST_F(MapFiles, PixelQuestionsOnSheetZero)
{
	// With no sheet loaded, every tile counts as having alpha and none as all clear.
	EXPECT_TRUE(Tilemap::has_alpha(0, 0)) << "no sheet";
	EXPECT_FALSE(Tilemap::all_clear(0, 0));
	opaque_and_clear_sheet();
	Tilemap::reload_sheets(true);
	Image::keep_data = false;
	struct Case {
		Point<int> tile;
		bool has_alpha, all_clear;
	} cases[] = {{{0, 0}, true, true}, {{1, 0}, false, false}, {{2, 0}, true, false}, {{3, 0}, false, false},
		{{4, 0}, true, false}, {{0, 1}, true, false}, {{-1, 0}, true, false}};
	for (const Case &c : cases) {
		EXPECT_EQ(Tilemap::has_alpha(c.tile.x, c.tile.y), c.has_alpha) << c.tile.x << "," << c.tile.y;
		EXPECT_EQ(Tilemap::all_clear(c.tile.x, c.tile.y), c.all_clear) << c.tile.x << "," << c.tile.y;
	}
	// With a tile size of 0, the answers flip: no alpha, all clear.
	quarn::tile_size = 0;
	EXPECT_FALSE(Tilemap::has_alpha(0, 0));
	EXPECT_TRUE(Tilemap::all_clear(1, 0));
}
