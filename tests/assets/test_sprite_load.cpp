// Reading sprite folders: JSON and CSV frame lists, both sheet kinds, errors.
#include <gtest/gtest.h>

#include <memory>

#include "assets_fixture.h"
#include "qel/core/error.h"
#include "sprite_folders.h"

using namespace qel;
using gfx::Image;
using gfx::Sprite;
using test::Frame;

namespace {

class SpriteLoad : public test::Assets_Test {};

std::string load_error(const std::string &folder)
{
	// Answers the error's message, or the empty string when construction succeeds and the sprite
	// is destroyed at the end of the try block.
	try {
		Sprite sprite(folder);
	}
	catch (util::Error &e) {
		return e.error_message;
	}
	return "";
}

} // namespace

TEST_F(SpriteLoad, AJsonFolderGivesEveryAnimationItsFramesDelaysAndBounds)
{
	std::string sheet = test::tga_file(test::sprite_sheet());
	// Stand has a TGA sheet; walk has only a PNG.
	test::Served_Data data(test::sprite_folder("hero", "[stand, walk]",
		{{"stand.json", test::frames_json(test::halves(100, 300))}, {"stand.tga", sheet},
			{"walk.json", test::frames_json({{4, 0, 4, 4, 50}})}, {"walk.png", test::png_file(test::sprite_sheet())}}));

	Sprite sprite("hero");
	std::string json_filename, directory;
	sprite.get_filenames(json_filename, directory);
	EXPECT_EQ(json_filename, "gfx/sprites/hero/sprite.json");
	EXPECT_EQ(directory, "gfx/sprites/hero");
	// The first listed animation is current, started at 0 ms with no previous name.
	EXPECT_EQ(sprite.get_animation(), "stand");
	EXPECT_EQ(sprite.get_previous_animation(), "");
	EXPECT_TRUE(sprite.is_started());
	EXPECT_EQ(sprite.get_elapsed(), 0u);
	EXPECT_FALSE(sprite.is_reversed());
	ASSERT_EQ(sprite.get_num_frames(), 2);
	// 100 + 300 ms.
	EXPECT_EQ(sprite.get_length(), 400u);
	EXPECT_EQ(sprite.get_frame_times(), (std::vector<unsigned int>{100, 300}));
	EXPECT_EQ(sprite.get_parent_image()->filename, "gfx/sprites/hero/stand.tga");
	Image *second = sprite.get_image(1);
	// Frame images are parts of one sheet: the second frame's root is the parent image and it
	// starts 4 pixels in.
	EXPECT_EQ(second->get_root(), sprite.get_parent_image());
	EXPECT_EQ(second->get_offset().x, 4);
	EXPECT_EQ(second->size.w, 4);
	// Indices past either end answer nullptr.
	EXPECT_EQ(sprite.get_image(2), nullptr);
	EXPECT_EQ(sprite.get_image(-1), nullptr);
	EXPECT_EQ(sprite.get_current_image(), sprite.get_image(0));

	// Union of (1, 1)-(1, 1) in the first frame and (2, 2)-(2, 2) in the second.
	util::Point<int> top_left, bottom_right;
	sprite.get_bounds(top_left, bottom_right);
	EXPECT_EQ(top_left.x, 1);
	EXPECT_EQ(top_left.y, 1);
	EXPECT_EQ(bottom_right.x, 2);
	EXPECT_EQ(bottom_right.y, 2);
	EXPECT_FALSE(Image::keep_data) << "restored after loading";

	Sprite::Animation *walk = sprite.get_animation("walk");
	ASSERT_NE(walk, nullptr);
	EXPECT_EQ(walk->parent_image->filename, "gfx/sprites/hero/walk.png") << "the PNG when there is no TGA";
	EXPECT_EQ(walk->length, 50u);
	EXPECT_TRUE(walk->looping);
	EXPECT_FALSE(walk->rand_start);
	EXPECT_EQ(sprite.get_animation("run"), nullptr);

	ASSERT_EQ(Sprite::loaded_sprites.size(), 1u);
	EXPECT_EQ(Sprite::loaded_sprites["gfx/sprites/hero"]->instances.size(), 1u);
}

TEST_F(SpriteLoad, TheAbsoluteFormReadsTheFolderAsNamed)
{
	test::Served_Data data({{"elsewhere/x/sprite.json", "[a]"},
		{"elsewhere/x/a.json", test::frames_json({{0, 0, 2, 2, 10}})},
		{"elsewhere/x/a.tga", test::tga_file(test::sprite_sheet())}});
	// With true as the third argument, the first string is kept as the recorded JSON name and the
	// second is the folder read as named; the entry is keyed by that folder.
	Sprite sprite("recorded.json", "elsewhere/x", true);
	std::string json_filename, directory;
	sprite.get_filenames(json_filename, directory);
	EXPECT_EQ(json_filename, "recorded.json");
	EXPECT_EQ(directory, "elsewhere/x");
	EXPECT_EQ(sprite.get_length(), 10u);
	EXPECT_EQ(Sprite::loaded_sprites.count("elsewhere/x"), 1u);
}

TEST_F(SpriteLoad, ACsvListUsesTheFirstRowsSizeAndEndsAtAnEmptyLineOrField)
{
	// The header line is skipped and values may be padded with spaces or quoted; the second row
	// asks for 2 by 2, but the first row's 4 by 4 is used for every frame.
	std::string rows = "duration,x,y,w,h\n"
		"  100,0,0,4,4  \n"
		"\"200\",\"4\",0,2,2\n"
		"300,0,0,4,4\n";
	struct Case {
		const char *what;
		std::string csv;
		size_t frames;
	} cases[] = {
		{"all rows", rows, 3},
		{"an empty line ends it", rows + "\n400,0,0,4,4\n", 3},
		{"an empty field ends it", "h\n100,0,0,4,4\n200,,0,4,4\n300,0,0,4,4\n", 1},
		{"a short row ends it", "h\n100,0,0,4,4\n200,0,0\n", 1},
		{"a header alone", "h\n", 0},
	};
	// Reading stops at the first empty line, empty field or row with too few fields and keeps the
	// rows before it, so the empty field in row 2 leaves one frame.
	for (const Case &c : cases) {
		// The data is served anew for each case and released at the end of the iteration.
		test::Served_Data data(test::sprite_folder("c", "[run]",
			{{"run.csv", c.csv}, {"run.tga", test::tga_file(test::sprite_sheet())}}));
		Sprite sprite("c");
		ASSERT_EQ(size_t(sprite.get_num_frames()), c.frames) << c.what;
		if (c.frames == 3) {
			EXPECT_EQ(sprite.get_frame_times(), (std::vector<unsigned int>{100, 200, 300}));
			Image *second = sprite.get_image(1);
			EXPECT_EQ(second->get_offset().x, 4);
			EXPECT_EQ(second->size.w, 4) << "the first row's width";
			EXPECT_EQ(second->size.h, 4) << "the first row's height";
		}
	}
}

// Each frame member missing in turn (here in the third frame) makes the
// JSON list fail, and the CSV list is read instead; the JSON attempt's
// sheet and frames are gone by then.
TEST_F(SpriteLoad, AFrameMissingAnyMemberFallsBackToTheCsvList)
{
	const std::string members[] = {"frame", "x", "y", "w", "h", "duration"};
	for (const std::string &missing : members) {
		std::string rectangle;
		// The rectangle joins the remaining keys with commas: missing w gives {"frame": {"x": 4,
		// "y": 4, "h": 4}, "duration": 7}, and missing frame gives {"duration": 7}.
		for (const char *key : {"x", "y", "w", "h"}) {
			if (missing != key) {
				rectangle += std::string(rectangle.empty() ? "" : ", ") + "\"" + key + "\": 4";
			}
		}
		std::string third = "{" + (missing == "frame" ? "" : "\"frame\": {" + rectangle + "}") +
			(missing == "duration" ? "" : std::string(missing == "frame" ? "" : ", ") + "\"duration\": 7") + "}";
		std::string json = "{\"frames\": [{\"frame\": {\"x\": 0, \"y\": 0, \"w\": 4, \"h\": 4}, \"duration\": 1}, "
			"{\"frame\": {\"x\": 0, \"y\": 0, \"w\": 4, \"h\": 4}, \"duration\": 2}, " + third + "]}";
		test::Served_Data data(test::sprite_folder("f", "[a]",
			{{"a.json", json}, {"a.csv", test::frames_csv({{0, 0, 4, 4, 55}})},
				{"a.tga", test::tga_file(test::sprite_sheet())}}));
		Sprite sprite("f");
		EXPECT_EQ(sprite.get_frame_times(), (std::vector<unsigned int>{55})) << missing;
		// Only the CSV attempt's sheet is loaded, holding one reference, so nothing from the JSON
		// attempt lingers.
		ASSERT_EQ(Image::loaded_images.size(), 1u) << missing;
		EXPECT_EQ(Image::loaded_images[0]->refcount, 1) << "the JSON attempt's sheet was freed: " << missing;
	}
}

TEST_F(SpriteLoad, ErrorsLeaveTheConstructorAndFreeWhatWasLoaded)
{
	std::string sheet = test::tga_file(test::sprite_sheet());
	std::string good = test::frames_json({{0, 0, 4, 4, 10}});
	// In the second case a loads from its JSON and b has neither list, so the error names b.csv
	// and a's sheet must be freed too; in the fourth the PNG does not stand in for the TGA a CSV
	// list needs.
	struct Case {
		const char *what;
		std::vector<test::Zok_Member> members;
		std::string error;
	} cases[] = {
		{"no sprite.json", {{"gfx/sprites/other/sprite.json", "[a]"}},
			"File not found: gfx/sprites/e/sprite.json"},
		{"no frame list at all", test::sprite_folder("e", "[a, b]", {{"a.json", good}, {"a.tga", sheet}}),
			"File not found: gfx/sprites/e/b.csv"},
		{"no frames hash, no CSV", test::sprite_folder("e", "[a]", {{"a.json", "{\"x\": 1}"}, {"a.tga", sheet}}),
			"File not found: gfx/sprites/e/a.csv"},
		{"a CSV without its TGA", test::sprite_folder("e", "[a]", {{"a.csv", "h\n1,0,0,1,1\n"},
			{"a.png", test::png_file(test::sprite_sheet())}}), "Load error: Could not read gfx/sprites/e/a.tga"},
		{"a name twice", test::sprite_folder("e", "[a, a]", {{"a.json", good}, {"a.tga", sheet}}),
			"Duplicate animation!"},
	};
	for (const Case &c : cases) {
		test::Served_Data data(c.members);
		EXPECT_EQ(load_error("e"), c.error) << c.what;
		// Every failure leaves no image, no sprite entry, and keep_data false.
		EXPECT_TRUE(Image::loaded_images.empty()) << c.what;
		EXPECT_TRUE(Sprite::loaded_sprites.empty()) << c.what;
		EXPECT_FALSE(Image::keep_data) << c.what;
	}
}

// A listing without members, and an animation without frames: nothing
// divides by zero or reads a missing frame.
TEST_F(SpriteLoad, NoAnimationAndNoFramesAnswerEmptyValues)
{
	// none lists no animations; empty lists one whose frame list is empty but whose sheet loads.
	test::Served_Data data(test::join(test::sprite_folder("none", "{}", {}),
		test::sprite_folder("empty", "[a]", {{"a.json", "{\"frames\": []}"}, {"a.tga", test::tga_file(test::sprite_sheet())}})));
	for (const char *folder : {"none", "empty"}) {
		Sprite sprite(folder);
		sprite.set_rand_start(true);
		bool has_animation = std::string(folder) == "empty";
		// Only empty has an animation to set, so only it answers true; rand_start is on, and a
		// length of 0 still leaves the clock at 0.
		EXPECT_EQ(sprite.set_animation(sprite.get_animation()), has_animation) << folder;
		EXPECT_EQ(sprite.get_elapsed(), 0u) << folder;
		EXPECT_EQ(sprite.get_num_frames(), 0) << folder;
		EXPECT_EQ(sprite.get_length(), 0u) << folder;
		EXPECT_EQ(sprite.get_current_frame(), 0) << folder;
		EXPECT_EQ(sprite.get_current_image(), nullptr) << folder;
		EXPECT_EQ(sprite.get_image(0), nullptr) << folder;
		EXPECT_TRUE(sprite.get_frame_times().empty()) << folder;
		EXPECT_TRUE(sprite.is_finished()) << folder;
		util::Point<int> top_left, bottom_right;
		sprite.get_bounds(top_left, bottom_right);
		// With no frames the bounds stay at -1.
		EXPECT_EQ(top_left.x, -1) << folder;
		EXPECT_EQ(bottom_right.y, -1) << folder;
		// Only empty loaded a sheet.
		EXPECT_EQ(sprite.get_parent_image() != nullptr, has_animation) << folder;

		// An end callback on a length of 0 fires at the next tick, once.
		int calls = 0;
		sprite.set_animation(sprite.get_animation(), [](void *d) { ++*static_cast<int *>(d); }, &calls);
		sprite.update();
		sprite.update();
		EXPECT_EQ(calls, 1) << folder;
		EXPECT_EQ(sprite.get_elapsed(), 16u) << folder;
	}
}
