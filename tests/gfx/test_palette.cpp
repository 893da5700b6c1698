/*
 * Tests gfx::load_palette on GIMP palette text served as an in-memory archive member under
 * gfx/palettes/. read_palette captures the log of one load and gathers the returned colours. The
 * table-driven test checks which lines become colours, which are reported as syntax errors by line
 * number, and how the maximum limits the count. The last test checks that a wrong header and a
 * missing file raise different exceptions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_state.h"
#include "images_support.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/gfx/palette.h"
#include "test_support.h"

using namespace qel;

namespace {

// One palette entry without its alpha, compared field by field so whole vectors can be checked
// with EXPECT_EQ.
struct Colour {
	int r, g, b;
	bool operator==(const Colour &o) const { return r == o.r && g == o.g && b == o.b; }
};

// Lets gtest print a failing colour as (r, g, b).
std::ostream &operator<<(std::ostream &out, const Colour &c)
{
	return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// What one load produced: the colours and the captured log text.
struct Read {
	std::vector<Colour> colours;
	std::string log;
};

// The file served as "gfx/palettes/p.gpl" and read with that maximum.
Read read_palette(const std::string &text, int max = 256)
{
	// The member stays served only while data is alive, so the load must happen inside this
	// function.
	test::Served_Data data(std::vector<test::Zok_Member>{{"gfx/palettes/p.gpl", text}});
	// Tags are turned off so the captured log holds only the message text the cases compare
	// against.
	quarn::log_tags = false;
	quarn::error_level = 3;
	// Sized for the largest maximum the cases pass; only the first n entries are read back.
	SDL_Color colours[256];
	Read read;
	// Capture starts before the load so every syntax-error message lands in read.log.
	test::Stdout_Capture capture;
	int n = gfx::load_palette("p.gpl", colours, max);
	read.log = capture.stop();
	// Every entry the loader fills must be opaque, whatever the file says.
	for (int i = 0; i < n; i++) {
		EXPECT_EQ(colours[i].a, 255);
		read.colours.push_back(Colour{colours[i].r, colours[i].g, colours[i].b});
	}
	return read;
}

} // namespace

TEST(Palette, ReadsColoursAndReportsOtherLinesByNumber)
{
	test::Engine_State engine_state;
	struct Case {
		std::string text;
		int max;
		std::vector<Colour> colours;
		std::string log;
	};
	const std::string header = "GIMP Palette\n";
	// Values are cut to a byte: 300 becomes 44 (300 - 256) and -1 becomes 255. A NUL ends a line's
	// text without an error. The one 1500-character line is expected to report two lines, 2 and 3,
	// and the colour after it is still read.
	const Case cases[] = {
		{header + "Name: test\nColumns: 16\n# a comment\n  1 2 3 red\n4 5 6\n7 8 9\tnamed", 256,
			{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
			"Syntax error on line 2 of gfx/palettes/p.gpl.\nSyntax error on line 3 of gfx/palettes/p.gpl.\n"},
		{header + "1 1 1\n2 2 2\n3 3 3\n", 2, {{1, 1, 1}, {2, 2, 2}}, ""},
		{header + "300 -1 128\n", 256, {{44, 255, 128}}, ""},
		{header + "\n10 20\n1 2 3\n", 256, {{1, 2, 3}},
			"Syntax error on line 2 of gfx/palettes/p.gpl.\nSyntax error on line 3 of gfx/palettes/p.gpl.\n"},
		{header + "1 2 3\n" + std::string("4 5 6\0tail\n", 11) + "7 8 9\n", 256, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
			""},
		{header + std::string(1500, 'x') + "\n1 2 3\n", 256, {{1, 2, 3}},
			"Syntax error on line 2 of gfx/palettes/p.gpl.\nSyntax error on line 3 of gfx/palettes/p.gpl.\n"},
		{header, 256, {}, ""},
		{header + "1 2 3\n", 0, {}, ""},
	};
	// The first 60 characters of the text identify a failing case.
	for (const Case &c : cases) {
		Read read = read_palette(c.text, c.max);
		EXPECT_EQ(read.colours, c.colours) << c.text.substr(0, 60);
		EXPECT_EQ(read.log, c.log) << c.text.substr(0, 60);
	}
}

// The header match is case-sensitive, so "GIMP palette" fails like an empty file or another
// palette format.
TEST(Palette, RefusesFilesThatAreNoGimpPalette)
{
	for (const std::string text : {"", "GIMP palette\n1 2 3\n", "JASC-PAL\n"}) {
		test::Served_Data data(std::vector<test::Zok_Member>{{"gfx/palettes/p.gpl", text}});
		SDL_Color colours[4];
		try {
			gfx::load_palette("p.gpl", colours, 4);
			ADD_FAILURE() << text;
		}
		catch (util::LoadError &e) {
			EXPECT_EQ(e.error_message, "Load error: not a GIMP palette: gfx/palettes/p.gpl");
		}
	}
	// Only other.gpl exists, so asking for p.gpl fails before any header check.
	test::Served_Data data(std::vector<test::Zok_Member>{{"gfx/palettes/other.gpl", "GIMP Palette\n"}});
	SDL_Color colours[4];
	EXPECT_THROW(gfx::load_palette("p.gpl", colours, 4), util::FileNotFoundError);
}
