// The font base's text logic on a font of fixed glyphs: codes, widths,
// wrapping and the reveal, allocation.
#include <climits>
#include <cstdint>
#include <new>

#include "tests/assets/font_test_support.h"

using qel::gfx::Font;

namespace {

// The three flags pick which code kinds strip_codes removes. "colour" covers "|xx" and "#xxxxxx",
// "wrap" covers "^" and "$", and "extra" covers "@xx". Multi-byte UTF-8 characters around the
// codes pass through intact.
struct Strip_Case {
	const char *text;
	bool colour, wrap, extra;
	const char *stripped;
};

const Strip_Case strip_cases[] = {
	{"a|ffb#123456c@01d^e$f", true, true, true, "abcdef"},
	{"a|ffb#123456c@01d^e$f", false, false, false, "a|ffb#123456c@01d^e$f"},
	{"a|ffb@01d", true, false, false, "ab@01d"},
	{"a^b$c", false, true, false, "abc"},
	{"\xc3\xa9|00\xe2\x82\xac", true, false, false, "\xc3\xa9\xe2\x82\xac"},
	{"ab#12", true, false, false, "ab"}, // a code cut short ends the result
	{"ab@1", false, false, true, "ab"},
};

// The measured width is the sum of the glyph advances minus one, and the empty text measures -1.
struct Width_Case {
	const char *text;
	bool colour, extra;
	int width;
};

// a 7, b 3, space 4, "|#^$" 2 each, anything else 5.
const Width_Case width_cases[] = {
	{"", true, true, -1},
	{"a", false, false, 6},
	{"|ffab", true, false, 9},
	{"|ffab", false, false, 21},
	{"#00ff00a", true, false, 6},
	{"@01a", true, true, 11},  // no image under 01: 5
	{"@01", false, false, 14}, // off: three characters without glyphs
	{"a|f", true, false, 6},   // cut short
	{"a b", false, false, 13},
	{"\xc3\xa9", false, false, 4},
};

// consumed is what the call used up. lines, widest and full are the out-values. Rows with elapsed
// -1 reveal the whole text, and max_lines -1 sets no line limit.
struct Wrap_Case {
	const char *text;
	int width, max_lines, elapsed, ms_per_char, indent;
	bool colour;
	int consumed, lines, widest;
	bool full;
};

// A width of INT_MAX means no line is ever broken for width, so only the wrap codes and the reveal
// end lines.
const int unlimited = INT_MAX;

const Wrap_Case wrap_cases[] = {
	{"aaa bbb", 21, -1, -1, 0, 0, false, 7, 2, 20, true},
	{"aaa bbb", 21, 1, -1, 0, 0, false, 4, 1, 20, true},        // the box is full
	{"aaa bbb", 21, -1, -1, 0, 10, false, 7, 3, 20, true},      // the indent leaves no room
	{"b aaaa", 21, -1, -1, 0, 0, false, 6, 3, 20, true},        // a long word is broken
	{"aaa$bbb", unlimited, -1, -1, 0, 0, false, 7, 2, 20, true},
	{"aaa^bbb", unlimited, -1, -1, 0, 0, false, 4, 1, 20, true},
	{"aaa^bbb", unlimited, -1, 400, 100, 0, false, 4, 1, 20, true},  // "^" revealed
	{"aaa^bbb", unlimited, -1, 300, 100, 0, false, 2, 0, 13, false}, // cut short by the reveal
	{"aaa$$bbb", unlimited, -1, -1, 0, 0, false, 4, 1, 20, false},
	{"$bbb", unlimited, -1, -1, 0, 0, false, 4, 2, 8, true},
	{"aaaaa", unlimited, -1, 350, 100, 0, false, 2, 0, 13, false},
	{"|ffaaaaa", unlimited, -1, 350, 100, 0, true, 5, 0, 13, false}, // codes cost no time
	{"aa aaa", unlimited, -1, 300, 100, 0, false, 3, 0, 13, false},  // plus the space
	{"\xc3\xa9\xc3\xa9|ffaaa", unlimited, -1, 300, 100, 0, true, 5, 0, 9, false}, // characters, not bytes
	{"aaa bbb", 21, 0, -1, 0, 0, false, 0, 0, 0, false},
	{"", 21, -1, -1, 0, 0, false, 0, 1, 0, true},
};

} // namespace

TEST(Font, StripCodesDropsTheSelectedCodes)
{
	for (const Strip_Case &c : strip_cases) {
		EXPECT_EQ(Font::strip_codes(c.text, c.colour, c.wrap, c.extra), c.stripped) << c.text;
	}
}

TEST(Font, MeasuresTheTextWithItsCodes)
{
	test::Fixed_Font font;
	for (const Width_Case &c : width_cases) {
		EXPECT_EQ(font.get_text_width(c.text, c.colour, c.extra), c.width) << c.text;
	}
	// The last text handed to cache_glyphs is the last case's text. This shows that measuring
	// caches the text before it measures.
	EXPECT_EQ(font.cached.back(), "\xc3\xa9");
}

TEST(Font, AFontThatCannotCacheMeasuresAndWrapsNothing)
{
	test::Fixed_Font font;
	font.cacheable = false;
	// When cache_glyphs fails, the width is 0 and draw returns the colour it was given unchanged
	// (r = 1).
	EXPECT_EQ(font.get_text_width("ab", false, false), 0);
	EXPECT_EQ(font.draw({1, 2, 3, 4}, "ab", {0, 0}).r, 1);
	bool full = true;
	int lines = 9, widest = 9;
	EXPECT_EQ(font.draw_wrapped({}, "ab", {0, 0}, 100, 10, -1, -1, 0, true, full, lines, widest, false, false, 0,
		false), 0);
	EXPECT_TRUE(full);
	EXPECT_EQ(lines, 9);
	EXPECT_EQ(widest, 9);
}

TEST(Font, WrapsAndRevealsTheText)
{
	test::Fixed_Font font;
	for (const Wrap_Case &c : wrap_cases) {
		// The out-values are seeded with the opposite or sentinel values, so each one must be
		// written by the call.
		bool full = !c.full;
		int lines = -7, widest = -7;
		int consumed = font.draw_wrapped({}, c.text, {0, 0}, c.width, 10, c.max_lines, c.elapsed, c.ms_per_char,
			true, full, lines, widest, c.colour, false, c.indent, false);
		EXPECT_EQ(consumed, c.consumed) << c.text << " " << c.width << " " << c.elapsed;
		EXPECT_EQ(lines, c.lines) << c.text << " " << c.width << " " << c.elapsed;
		EXPECT_EQ(widest, c.widest) << c.text << " " << c.width << " " << c.elapsed;
		EXPECT_EQ(full, c.full) << c.text << " " << c.width << " " << c.elapsed;
	}
}

TEST(Font, APageBreakLeavesTheRestForTheNextCall)
{
	test::Fixed_Font font;
	std::string text = "aaa^bbb";
	bool full = false;
	int lines = 0, widest = 0;
	int consumed = font.draw_wrapped({}, text, {0, 0}, unlimited, 10, -1, -1, 0, true, full, lines, widest, false,
		false, 0, false);
	// The first call stops after "aaa^", which is 4 bytes. The caller passes the rest to the next
	// call.
	ASSERT_EQ(consumed, 4);
	font.draw_wrapped({}, text.substr(4), {0, 0}, unlimited, 10, -1, -1, 0, true, full, lines, widest, false, false,
		0, false);
	// "bbb" measures 3 * 3 - 1 = 8 on its own line.
	EXPECT_EQ(widest, 8);
	EXPECT_EQ(lines, 1);
}

TEST(Font, BlocksAreAlignedAndImpossibleSizesThrow)
{
	Font *font = new test::Fixed_Font();
	// Fonts are allocated on 16-byte boundaries.
	EXPECT_EQ(reinterpret_cast<uintptr_t>(font) % 16, 0u);
	delete font;
	// Sizes this close to SIZE_MAX cannot be allocated and must throw std::bad_alloc.
	for (size_t size : {SIZE_MAX, SIZE_MAX - 16, SIZE_MAX / 2 * 2}) {
		EXPECT_THROW(Font::operator new(size), std::bad_alloc) << size;
	}
	Font::operator delete(nullptr);
}

TEST(Font, SettingsAndTheListOfLoadedFonts)
{
	test::Fixed_Font font;
	font.enable_shadow({1, 2, 3, 4}, Font::SHADOW_OUTLINE);
	font.disable_shadow();
	// Disabling the shadow sets its type to none but keeps its colour.
	EXPECT_EQ(font.shadow_type, Font::SHADOW_NONE);
	EXPECT_EQ(font.shadow_colour.b, 3);
	font.add_extra_glyph(3, nullptr);
	font.remove_extra_glyph(3);
	// Removing an extra glyph that was never added is allowed.
	font.remove_extra_glyph(4);
	EXPECT_TRUE(font.extra_glyphs.empty());
	Font::loaded_fonts.push_back(&font);
	Font::static_start();
	// static_start empties the list of loaded fonts.
	EXPECT_TRUE(Font::loaded_fonts.empty());
}
