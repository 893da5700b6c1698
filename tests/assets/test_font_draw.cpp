// Drawing on the Direct3D stand-in, whose draws keep their vertices.
#include "qel/core/util.h"
#include "tests/assets/font_test_support.h"

using qel::gfx::Font;
using qel::gfx::Image;
using test::Quad;

namespace {

const test::RGBA red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, grey = {10, 20, 30, 40};

// The fixture makes three 32 by 32 images: two serve as glyph sheets and the third as an extra
// glyph. first records the draw count after setup, so quads() sees only the test's own draws.
class FontDraw : public Drawing_Test {
protected:
	void SetUp() override
	{
		Drawing_Test::SetUp();
		start_on("-opengl");
		for (int i = 0; i < 3; i++) {
			images.emplace_back(new Image(qel::util::Size<int>{32, 32}));
		}
		sheets = {images[0].get(), images[1].get()};
		first = draws();
	}

	// This is the Direct3D texture behind an image, which the recorded quads carry.
	IDirect3DTexture9 *texture(Image *image) { return image->internal_data->video_texture; }
	IDirect3DTexture9 *sheet(int n) { return texture(sheets[n]); }
	std::vector<Quad> quads() { return test::drawn_quads(first); }

	std::vector<Image *> sheets;
	size_t first = 0;
};

struct Shadow_Case {
	Font::Shadow_Type type;
	std::vector<std::pair<float, float>> copies;
};

} // namespace

TEST_F(FontDraw, EveryGlyphHasTheColourOfTheCodesBeforeItOnEverySheet)
{
	test::Fixed_Font font(sheets);
	// Code "|01" takes palette entry 1, set here to grey.
	qel::quarn::palette[1] = {10, 20, 30, 40};
	SDL_Color end = font.draw({255, 0, 0, 255}, "a|01c#00ff00b", {10, 20}, true);
	// The quads are grouped by sheet: "a" and "b" on sheet 0 come first, then "c" on sheet 1. The
	// x positions still follow the text: a at 10 to 17, c at 17 to 21, b at 21. A baseline y of 20
	// comes out as 19.
	std::vector<Quad> expected = {{sheet(0), 10, 19, 7, red}, {sheet(0), 21, 19, 3, green},
		{sheet(1), 17, 19, 4, grey}};
	EXPECT_EQ(quads(), expected);
	// draw returns the colour in force at the end, here the green of "#00ff00".
	EXPECT_EQ(end.g, 255);
	// Only the visible characters are cached; the codes are not.
	EXPECT_EQ(font.cached, std::vector<std::string>{"acb"});
}

TEST_F(FontDraw, CodesThatAreNotHexNeverLeaveThePalette)
{
	test::Fixed_Font font(sheets);
	font.draw({255, 0, 0, 255}, "|zza|!!b", {0, 20}, true);
	// Invalid hex leaves the colour red.
	std::vector<Quad> expected = {{sheet(0), 0, 19, 7, red}, {sheet(0), 7, 19, 3, red}};
	EXPECT_EQ(quads(), expected);
}

TEST_F(FontDraw, RightToLeftAndCentred)
{
	test::Fixed_Font font(sheets);
	// Right to left from x 30, "a" ends at 30 (23 + 7), and "b" comes before it at 20 + 3 = 23.
	font.draw({255, 0, 0, 255}, "ab", {30, 20}, false, false, false, true);
	// Centred on 30, "ab" measures 7 + 3 - 1 = 9. Half of that in integers is 4, so the text
	// starts at 26.
	font.draw({255, 0, 0, 255}, "ab", {30, 40}, false, true);
	std::vector<Quad> expected = {{sheet(0), 23, 19, 7, red}, {sheet(0), 20, 19, 3, red},
		{sheet(0), 26, 39, 7, red}, {sheet(0), 33, 39, 3, red}};
	EXPECT_EQ(quads(), expected);
}

TEST_F(FontDraw, ShadowCopiesComeBeforeTheGlyph)
{
	const Shadow_Case cases[] = {
		{Font::SHADOW_NONE, {}},
		{Font::SHADOW_DROP, {{1, 0}, {0, 1}, {1, 1}}},
		{Font::SHADOW_OUTLINE, {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {-1, 1}, {1, 0}, {0, 1}, {1, 1}}},
	};
	test::Fixed_Font font(sheets);
	for (const Shadow_Case &c : cases) {
		first = draws();
		font.enable_shadow({0, 255, 0, 255}, c.type);
		font.draw({255, 0, 0, 255}, "a", {10, 21});
		std::vector<Quad> expected;
		for (auto &d : c.copies) {
			// A drop shadow adds three copies (right, down, diagonal) and an outline adds eight
			// around the glyph. All of them are drawn in the shadow colour before the glyph
			// itself.
			expected.push_back({sheet(0), 10 + d.first, 20 + d.second, 7, green});
		}
		expected.push_back({sheet(0), 10, 20, 7, red});
		EXPECT_EQ(quads(), expected) << c.type;
	}
}

TEST_F(FontDraw, ExtraGlyphsInterruptTheSheetAndDrawWithoutOne)
{
	Image *extra = images[2].get();
	test::Fixed_Font font(sheets);
	font.add_extra_glyph(0x5a, extra);
	font.set_extra_glyph_offset({1, 2});
	font.draw({255, 0, 0, 255}, "@5Aa@00b", {10, 21});
	// The extra image for code 0x5a draws at the set offset (1, 2) from (10, 20) and is 32 wide.
	// The quads are listed in their draw order.
	std::vector<Quad> expected = {{texture(extra), 11, 22, 32, red}, {sheet(0), 43, 20, 7, red},
		{sheet(0), 55, 20, 3, red}, {texture(extra), 11, 22, 32, red}};
	EXPECT_EQ(quads(), expected);

	// Extra glyphs alone need no sheet.
	test::Fixed_Font bare;
	// A font with no sheets can still draw extra glyphs, and "@01" draws glyph 1.
	bare.add_extra_glyph(1, extra);
	first = draws();
	bare.draw({0, 255, 0, 255}, "@01", {0, 1});
	expected = {{texture(extra), 0, 0, 32, green}};
	EXPECT_EQ(quads(), expected);
}

TEST_F(FontDraw, MissingGlyphsAreLoggedAndTakeNoRoom)
{
	test::Fixed_Font font(sheets);
	// This error level makes missing glyphs be logged.
	qel::quarn::error_level = 3;
	test::Stdout_Capture capture;
	font.draw({255, 0, 0, 255}, "aZ\xc2\xa0" "b", {0, 1});
	std::string logged = capture.stop();
	// "Z" (code 90) is logged, but the non-breaking space (160) is not. Neither one takes width,
	// so "b" follows "a" at 7.
	EXPECT_NE(logged.find("missing glyph! 90\n"), std::string::npos) << logged;
	EXPECT_EQ(logged.find("missing glyph! 160"), std::string::npos) << logged;
	std::vector<Quad> expected = {{sheet(0), 0, 0, 7, red}, {sheet(0), 7, 0, 3, red}};
	EXPECT_EQ(quads(), expected);
}
