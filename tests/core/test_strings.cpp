// Text helpers, the tokenizer and the UTF-8 walkers, as tables of cases.
#include <gtest/gtest.h>

#include <cstdlib>

#include "qel/core/strings.h"
#include "qel/core/tokenizer.h"
#include "qel/core/utf8.h"

using namespace qel;

namespace {

// Pieces are gathered until next() returns an empty string, so an empty piece ends the list even
// when text follows it.
std::vector<std::string> pieces(const std::string &text, char delimiter, bool skip_doubled)
{
	util::Tokenizer t(text, delimiter, skip_doubled);
	std::vector<std::string> answer;
	for (std::string p = t.next(); !p.empty(); p = t.next()) {
		answer.push_back(p);
	}
	return answer;
}

} // namespace

TEST(Strings, Formatting)
{
	EXPECT_EQ(util::string_printf("%s=%d", "x", 42), "x=42");
	// Output is cut to 999 characters, whatever the length of the formatted text.
	EXPECT_EQ(util::string_printf("%s", std::string(1200, 'a').c_str()), std::string(999, 'a'));
	EXPECT_EQ(util::itos(0), "0");
	// INT_MIN is written as an expression because the literal 2147483648 does not fit in an int.
	EXPECT_EQ(util::itos(-2147483647 - 1), "-2147483648");
}

TEST(Strings, EscapeAndUnescape)
{
	struct Case {
		std::string text;
		char c;
		std::string escaped;
	} escapes[] = {
		{"a,b,c", ',', "a\\,b\\,c"},
		{"a\\b", ',', "a\\b"},
		{"\"q\"", '"', "\\\"q\\\""},
		{"", ',', ""},
	};
	// A backslash goes before each occurrence of the given character only; existing backslashes
	// are left as they are.
	for (const Case &c : escapes) {
		EXPECT_EQ(util::escape_string(c.text, c.c), c.escaped) << c.text;
	}

	struct Unescape {
		std::string text;
		std::string plain;
	} unescapes[] = {
		{"a\\nb", "a\nb"},
		{"\\t", "\t"},
		{"\\\"x\\\"", "\"x\""},
		{"\\\\n", "\\n"},
		{"\\q", "\\q"},
		{"\\\\\\q", "\\\\q"},
		{"end\\", "end\\"},
		{"", ""},
	};
	for (const Unescape &c : unescapes) {
		EXPECT_EQ(util::unescape_string(c.text), c.plain) << c.text;
	}
}

TEST(Strings, RemoveQuotes)
{
	struct Case {
		std::string text;
		std::string plain;
	} cases[] = {
		{"\"abc\"", "abc"},
		{"\"abc", "abc"},
		{"abc\"", "abc"},
		{"\"", ""},
		{"\"\"", ""},
		{"", ""},
		{"a\"b", "a\"b"},
	};
	// One leading and one trailing quote are removed where present; a quote inside the text stays.
	for (const Case &c : cases) {
		EXPECT_EQ(util::remove_quotes(c.text), c.plain) << c.text;
	}
}

TEST(Strings, TrimAndCase)
{
	struct Case {
		std::string text;
		std::string left, right, both;
	} cases[] = {
		{" \t\n\v\f\rx y \r\n", "x y \r\n", " \t\n\v\f\rx y", "x y"},
		{" \t \t", "", "", ""},
		{"\xa0x\xa0", "\xa0x\xa0", "\xa0x\xa0", "\xa0x\xa0"},
		{"", "", "", ""},
	};
	for (const Case &c : cases) {
		// Each trim works in place on its own copy; trim returns a reference to the string it was
		// given. The byte 0xa0 is not counted as a blank.
		std::string l = c.text, r = c.text, b = c.text;
		EXPECT_EQ(util::ltrim(l), c.left);
		EXPECT_EQ(util::rtrim(r), c.right);
		EXPECT_EQ(&util::trim(b), &b);
		EXPECT_EQ(b, c.both);
	}
	// Only ASCII letters change case; the bytes of the two-byte letter pass through unchanged.
	EXPECT_EQ(util::uppercase("abz\xc3\xa9Z1"), "ABZ\xc3\xa9Z1");
	EXPECT_EQ(util::lowercase("ABZ\xc3\x89z1"), "abz\xc3\x89z1");
}

TEST(Strings, SystemLanguage)
{
	// With LC_MESSAGES unset and LC_ALL set empty, LANG decides; a non-empty LC_ALL wins over
	// LANG, as de_AT beats fr_FR. Unlisted languages, C and an empty value give english.
	unsetenv("LC_ALL");
	unsetenv("LC_MESSAGES");
	struct Case {
		const char *lc_all, *lang;
		std::string language;
	} cases[] = {
		{"", "es_MX.UTF-8", "spanish"},
		{"de_AT", "fr_FR", "german"},
		{"", "pt_BR", "brazilian"},
		{"", "pt_PT@euro", "portuguese"},
		{"", "nl_BE", "dutch"},
		{"", "ru_RU.KOI8-R", "russian"},
		{"", "en_GB", "english"},
		{"", "ja_JP", "english"},
		{"", "C", "english"},
		{"", "", "english"},
	};
	for (const Case &c : cases) {
		setenv("LC_ALL", c.lc_all, 1);
		setenv("LANG", c.lang, 1);
		EXPECT_EQ(util::get_system_language(), c.language) << c.lc_all << " " << c.lang;
	}
}

TEST(Tokenizer, Pieces)
{
	using V = std::vector<std::string>;
	struct Case {
		std::string text;
		char delimiter;
		bool skip_doubled;
		V pieces;
	} cases[] = {
		{"a,,b", ',', true, {"a,", "b"}},
		{"a,,b", ',', false, {"a"}},
		{"a,,,b", ',', true, {"a,,", "b"}},
		{"a\\,b,c", ',', false, {"a\\,b", "c"}},
		{"whole", ',', false, {"whole"}},
		{",a", ',', false, {}},
		{"a,b,", ',', false, {"a", "b"}},
		{"data/a/b", '/', false, {"data", "a", "b"}},
		{"", ',', false, {}},
	};
	// With skip_doubled, a doubled delimiter stays inside the piece, so "a,,b" gives "a," and "b";
	// without it, the empty piece after "a" ends the list. A trailing delimiter adds no piece, and
	// a backslash-escaped delimiter is kept with its backslash.
	for (const Case &c : cases) {
		EXPECT_EQ(pieces(c.text, c.delimiter, c.skip_doubled), c.pieces)
			<< c.text << " skip_doubled " << c.skip_doubled;
	}
}

TEST(Tokenizer, TheEndStaysTheEnd)
{
	// Once the text is used up, every later call returns an empty string.
	util::Tokenizer t("whole", ',');
	EXPECT_EQ(t.next(), "whole");
	EXPECT_EQ(t.next(), "");
	EXPECT_EQ(t.next(), "");
}

TEST(Utf8, LengthsAndCodePoints)
{
	struct Case {
		std::string text;
		int len;
		int bytes_of_two;
		int first;
	} cases[] = {
		{"\xc3\xa9", 1, 2, 0xe9},
		{"a\xc3", 2, 2, 'a'},
		{"\xc3", 1, 1, 0xc0},
		{"\xe2\x82\xac!", 2, 4, 0x20ac},
		{"\xf0\x9f\x98\x80x", 2, 5, 0x1f600},
		{"\x80zzz", 1, 4, 0x3aeba},
		{std::string("ab\0cd", 5), 2, 2, 'a'},
		{"", 0, 0, 0},
	};
	// A lead byte with no continuation counts as one character and decodes to 0xc0, and a NUL ends
	// the text, so "ab\0cd" is two characters long; utf8_len_bytes reports the bytes taken by the
	// first two characters, capped at the text.
	for (const Case &c : cases) {
		EXPECT_EQ(util::utf8_len(c.text), c.len) << c.text;
		EXPECT_EQ(util::utf8_len_bytes(c.text, 2), c.bytes_of_two) << c.text;
		EXPECT_EQ(util::utf8_char(c.text, 0), c.first) << c.text;
	}
	// A count of -1 means every character, 6 bytes here; 0 and other negative counts give 0.
	EXPECT_EQ(util::utf8_len_bytes("h\xc3\xa9llo", -1), 6);
	EXPECT_EQ(util::utf8_len_bytes("h\xc3\xa9llo", 0), 0);
	EXPECT_EQ(util::utf8_len_bytes("h\xc3\xa9llo", -2), 0);
	// utf8_char takes a character index and gives 0 past the end; utf8_char_offset takes a byte
	// offset, and offset 1 is where the two-byte letter starts.
	EXPECT_EQ(util::utf8_char("h\xc3\xa9llo", 1), 0xe9);
	EXPECT_EQ(util::utf8_char("h\xc3\xa9llo", 5), 0);
	EXPECT_EQ(util::utf8_char_offset("h\xc3\xa9llo", 1), 0xe9);
	EXPECT_EQ(util::utf8_char_offset("h\xc3\xa9llo", 9), 0);
}

TEST(Utf8, NextNeverPassesTheEnd)
{
	std::string text = std::string("a\0\xe2\x82\xac\xc3", 6);
	std::vector<uint32_t> seen;
	int pos = 0;
	// Each call decodes one character and moves pos past it, stopping at the end of the text; the
	// NUL decodes as 0 but still moves pos, and the truncated lead byte gives 0xc0.
	while (pos < static_cast<int>(text.size())) {
		seen.push_back(util::utf8_char_next(text, pos));
	}
	EXPECT_EQ(seen, (std::vector<uint32_t>{'a', 0, 0x20ac, 0xc0}));
	EXPECT_EQ(pos, 6);
	// At the end, the call returns 0 and leaves pos where it is.
	EXPECT_EQ(util::utf8_char_next(text, pos), 0u);
	EXPECT_EQ(pos, 6);
}

TEST(Utf8, ToString)
{
	struct Case {
		uint32_t code_point;
		std::string bytes;
	} cases[] = {
		{0, ""},
		{'A', "A"},
		{0xe9, "\xc3\xa9"},
		{0x7ff, "\xdf\xbf"},
		{0x20ac, "\xe2\x82\xac"},
		{0x1f600, "\xf0\x9f\x98\x80"},
		{0x200000 | 'A', "A"},
		{0xe00000, ""},
	};
	// Code point 0 gives an empty string, 0x200000 | 'A' gives "A" and 0xe00000 gives nothing.
	for (const Case &c : cases) {
		EXPECT_EQ(util::utf8_char_to_string(c.code_point), c.bytes) << std::hex << c.code_point;
	}
}

TEST(Utf8, Substrings)
{
	std::string hello = "h\xc3\xa9llo";
	struct Case {
		int start, count;
		std::string piece;
	} cases[] = {
		{1, 3, "\xc3\xa9ll"},
		{-1, 2, ""},
		{0, -1, hello},
		{-5, 1, "h"},
		{3, -1, "lo"},
		{2, 0, ""},
		{2, -3, ""},
		{4, 10, "o"},
		{9, -1, ""},
	};
	// Start and count are in characters; count -1 takes the rest, any other negative count or a
	// start past the end gives "", and a count running past the end is clipped.
	for (const Case &c : cases) {
		EXPECT_EQ(util::utf8_substr(hello, c.start, c.count), c.piece) << c.start << " " << c.count;
	}
	// The NUL ends the text, so only "ab" comes back.
	EXPECT_EQ(util::utf8_substr(std::string("ab\0cd", 5), 0, -1), "ab");
}
