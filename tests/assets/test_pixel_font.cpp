// Bitmap fonts from folders the tests write into an archive.
#include "qel/assets/pixel_font.h"
#include "qel/core/error.h"
#include "tests/assets/font_support.h"
#include "tests/assets/font_test_support.h"
#include "tests/gfx/images_support.h"

using qel::gfx::Font;
using qel::gfx::Pixel_Font;

namespace {

// A transparent picture with opaque pixels at the given places.
test::Picture picture(int w, int h, const std::vector<std::pair<int, int>> &opaque = {})
{
	// Four zero bytes a pixel, so every pixel starts with alpha 0; widening w to size_t keeps the
	// product out of int arithmetic.
	test::Picture p{w, h, test::Pixels(size_t(w) * h * 4, 0)};
	for (auto &at : opaque) {
		// Rows are laid out one after another, four bytes a pixel: pixel (67, 5) of a 300-wide
		// picture starts at (5 * 300 + 67) * 4 = 6268.
		size_t i = (size_t(at.second) * w + at.first) * 4;
		p.rgba[i] = p.rgba[i + 1] = p.rgba[i + 2] = p.rgba[i + 3] = 255;
	}
	return p;
}

std::vector<test::Zok_Member> folder(const test::Picture &image, const std::string &info, const std::string &glyphs)
{
	// The three members each test font folder here holds, all under gfx/fonts/px; tests that need
	// other folder names rewrite these paths.
	return {{"gfx/fonts/px/font.tga", test::tga_file(image)}, {"gfx/fonts/px/info.ini", info},
		{"gfx/fonts/px/glyphs.utf8", glyphs}};
}

class PixelFontTest : public Drawing_Test {
protected:
	void serve(const std::vector<test::Zok_Member> &members)
	{
		test::serve_engine_font(home.path(), members);
		start_on("+opengl");
	}
};

// An info.ini text and the height the font built from it should report.
struct Size_Case {
	const char *info;
	int size;
};

} // namespace

TEST_F(PixelFontTest, GlyphsLieOnTheGrid)
{
	// Size 8: cells 60 by 12, 5 a row; glyph 1 has an opaque pixel at column
	// offset 5 of its box, glyph 2 one at offset 16 (beyond the box).
	serve(folder(picture(300, 24, {{62 + 5, 2 + 3}, {122 + 16, 2}}), "size=8\nwide=1\n", "0123 56789"));
	Pixel_Font font("px");
	EXPECT_EQ(font.get_height(), 8);
	EXPECT_EQ(font.max_glyph_width, 16);
	struct Cell {
		char c;
		int x, y, w;
	};
	// Glyph n of the list sits at x = 2 + 60 * (n % 5), y = 2 + 12 * (n / 5): '7' is n = 7, so
	// (122, 14). The widths expected are two past the last opaque column offset in the box (offset
	// 5 gives 7), 2 for a box with no pixel in it, and 4 for the space.
	for (const Cell &cell : {Cell{'0', 2, 2, 2}, Cell{'1', 62, 2, 7}, Cell{'2', 122, 2, 2}, Cell{' ', 242, 2, 4},
		Cell{'5', 2, 14, 2}, Cell{'7', 122, 14, 2}}) {
		// The cast keeps a char above 127 from becoming a negative key.
		const Font::Glyph *g = font.glyphs.at(static_cast<unsigned char>(cell.c));
		EXPECT_EQ(g->x, cell.x) << cell.c;
		EXPECT_EQ(g->y, cell.y) << cell.c;
		EXPECT_EQ(g->w, cell.w) << cell.c;
		EXPECT_EQ(g->h, 8) << cell.c;
		EXPECT_EQ(g->sheet, 0) << cell.c;
	}
	// Neither x nor y is in the list; caching them still answers true, and the font stays in
	// loaded_fonts exactly once.
	EXPECT_TRUE(font.cache_glyphs("x"));
	EXPECT_TRUE(font.cache_glyphs("y"));
	EXPECT_EQ(std::count(Font::loaded_fonts.begin(), Font::loaded_fonts.end(), &font), 1);
	font.clear_cache();
	// "0123 56789" has ten code points, the count the glyph table returns to after clearing.
	EXPECT_EQ(font.glyphs.size(), 10u);
}

TEST_F(PixelFontTest, TheSizeLine)
{
	// A height of 10 is expected where no size key is read and 0 where the key is read but its
	// value is not a number; spaces round key and value and a CRLF ending are accepted, and the
	// key's case counts.
	const Size_Case cases[] = {
		{"size=8", 8},
		{" size = 8 \r\nwide=0\r\n", 8},
		{"\nsize=8", 10},           // an empty line ends the reading
		{"", 10},                   // an empty file
		{"\xef\xbb\xbfsize=8", 10}, // a byte-order mark is part of the key
		{"size=x", 0},
		{"size", 0},
		{"Size=8", 10},
	};
	std::vector<test::Zok_Member> members;
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		// Each case gets its own folder, f0, f1 and so on, so one archive serves them all.
		std::string name = "gfx/fonts/f" + std::to_string(i) + "/";
		members.push_back({name + "font.tga", test::tga_file(picture(300, 24))});
		members.push_back({name + "info.ini", cases[i].info});
		members.push_back({name + "glyphs.utf8", "a"});
	}
	serve(members);
	for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
		Pixel_Font font("f" + std::to_string(i));
		EXPECT_EQ(font.get_height(), cases[i].size) << cases[i].info;
	}
}

TEST_F(PixelFontTest, EveryCodePointOfTheListTakesACell)
{
	// A final line break, a CR and a byte-order mark each take a cell; "a"
	// listed twice keeps its later cell.
	serve(folder(picture(300, 24), "size=8", "\xef\xbb\xbf" "a\xc3\xa9" "a\r\n"));
	Pixel_Font font("px");
	// Six code points go in, but the second a replaces the first, leaving five keys: the mark in
	// cell 0, é in cell 2 (x 122), a in cell 3 (x 182), CR in cell 4 (x 242) and the line feed in
	// cell 5, the first of the second row (y 14).
	EXPECT_EQ(font.glyphs.size(), 5u);
	EXPECT_EQ(font.glyphs.at(0xFEFF)->x, 2);
	EXPECT_EQ(font.glyphs.at(0xE9)->x, 122);
	EXPECT_EQ(font.glyphs.at('a')->x, 182);
	EXPECT_EQ(font.glyphs.at('\r')->x, 242);
	EXPECT_EQ(font.glyphs.at('\n')->y, 14);
}

TEST_F(PixelFontTest, CellsBelowTheImageAreNeverRead)
{
	// One row of cells; the sixth and seventh code points lie below it.
	serve(folder(picture(300, 12, {{2 + 3, 2}}), "size=8", "abcdefg"));
	Pixel_Font font("px");
	// A 12-pixel image holds only row 0; f and g fall in row 1 at y 14, and g's width of 2 is that
	// of a box with no pixel read.
	EXPECT_EQ(font.glyphs.at('a')->w, 5);
	EXPECT_EQ(font.glyphs.at('f')->y, 14);
	EXPECT_EQ(font.glyphs.at('g')->w, 2);
}

TEST_F(PixelFontTest, ASharedImageRecordStillGivesItsPixels)
{
	serve(folder(picture(300, 24, {{2 + 4, 3}}), "size=8", "a"));
	// The sheet is loaded on its own first and its record holds no pixel data; the font built
	// after it must still measure a, whose pixel at column offset 4 gives width 6.
	qel::gfx::Image first("gfx/fonts/px/font.tga", true, false);
	ASSERT_EQ(first.get_loaded_data(), nullptr);
	Pixel_Font font("px");
	EXPECT_EQ(font.glyphs.at('a')->w, 6);
}

TEST_F(PixelFontTest, AFontWithoutAWholeCellIsRefused)
{
	// A 59-pixel-wide sheet cannot hold one 60-pixel cell.
	std::vector<test::Zok_Member> members = folder(picture(59, 24), "size=8", "a");
	for (auto &m : folder(picture(300, 24), "size=-2", "a")) {
		// substr(12) drops the 12 characters of "gfx/fonts/px", so each copy keeps "/font.tga" and
		// the like under the new folder name.
		members.push_back({"gfx/fonts/neg" + m.name.substr(12), m.bytes});
	}
	// An 11-pixel sheet is lower than one 12-pixel row.
	for (auto &m : folder(picture(300, 11), "size=8", "a")) {
		members.push_back({"gfx/fonts/low" + m.name.substr(12), m.bytes});
	}
	// Twice the size does not fit an int.
	for (auto &m : folder(picture(300, 24), "size=1500000000", "a")) {
		members.push_back({"gfx/fonts/huge" + m.name.substr(12), m.bytes});
	}
	serve(members);
	for (const char *name : {"px", "neg", "low", "huge"}) {
		EXPECT_THROW(Pixel_Font font(name), qel::util::LoadError) << name;
	}
	// A folder that is not served at all throws the base error type.
	EXPECT_THROW(Pixel_Font font("none"), qel::util::Error);
	EXPECT_EQ(qel::gfx::Image::get_unfreed_count(), 0);
}

TEST_F(PixelFontTest, DrawsTheSameAfterClearingTheCache)
{
	serve(folder(picture(300, 24, {{2 + 3, 2}}), "size=8", "ab"));
	Pixel_Font font("px");
	// a's pixel at column offset 3 gives width 5 and the empty b width 2; the same answer after
	// clear_cache shows the glyphs come back alike.
	EXPECT_EQ(font.get_text_width("ab", false, false), 5 + 2 - 1);
	font.clear_cache();
	EXPECT_EQ(font.get_text_width("ab", false, false), 5 + 2 - 1);
}

TEST_F(PixelFontTest, TheEngineFallsBackToItWhenTheTrueTypeCellIsTooLarge)
{
	std::vector<test::Zok_Member> members;
	for (auto &m : folder(picture(300, 24), "size=8", "ab")) {
		members.push_back({"gfx/fonts/font" + m.name.substr(12), m.bytes});
	}
	test::serve_engine_font(home.path(), members);
	// Files are served, then arguments set, then static_start runs; font_size is changed after
	// that and before start_all.
	args({"+opengl", "-multisampling"});
	static_start();
	// A size of 1000 makes the TrueType cell too large, so start_all is expected to pick the pixel
	// font in gfx/fonts/font.
	qel::quarn::font_size = 1000;
	qel::quarn::start_all(side, side, false, side, side);
	EXPECT_NE(dynamic_cast<Pixel_Font *>(qel::quarn::font), nullptr);
}
