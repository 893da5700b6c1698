// The bitmap-font folder over arbitrary bytes: the input is its font.tga,
// then info.ini and glyphs.utf8 as further members of the archive; a font
// that loads measures texts of its own glyphs and of the text codes.
#include <climits>
#include <string>

#include "game_data.h"
#include "harness.h"
#include "images_support.h"
#include "qel/assets/pixel_font.h"
#include "qel/core/error.h"

using namespace qel;

void fuzz::run(const uint8_t *data, size_t size)
{
	start_graphics();
	std::vector<test::Zok_Member> files = members(data, size, "gfx/fonts/fuzz/font.tga");
	std::string listed;
	for (const test::Zok_Member &file : files) {
		if (file.name == "gfx/fonts/fuzz/glyphs.utf8") {
			listed = file.bytes;
		}
	}
	try {
		// An input whose names no archive can hold reaches no reader.
		test::Served_Data served(files);
		gfx::Pixel_Font font("fuzz");
		require(font.get_height() == font.height);
		for (auto &entry : font.glyphs) {
			require(entry.second->sheet == 0 && entry.second->w >= 2);
		}
		for (const std::string &text : {listed, std::string("A b|0f#ff00ff@01 c\n"), listed + "$^" + listed}) {
			font.get_text_width(text, true, true);
			font.get_text_width(text, false, false);
			bool full;
			int lines, widest;
			font.draw_wrapped({255, 255, 255, 255}, text, {0.0f, 0.0f}, 40, font.get_height(), 3, 100, 10,
				true, full, lines, widest, true, false, 2, true);
			font.draw_wrapped({255, 255, 255, 255}, text, {0.0f, 0.0f}, INT_MAX, 0, -1, 0, 0, true, full,
				lines, widest, false, true, 0, false);
		}
	}
	catch (util::Error &) {
	}
}
