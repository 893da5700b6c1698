#ifndef QEL_ASSETS_FONT_H
#define QEL_ASSETS_FONT_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "qel/core/types.h"

namespace qel {
namespace gfx {

class Image;

// The base of the engine's fonts: glyph rectangles on sheet images, extra
// glyphs a text embeds by code, a shadow, and all the text logic. Codes in
// drawn text: "|hh" a palette colour, "#rrggbb" a colour, "@hh" an extra
// glyph; draw_wrapped also reads "$" (line break) and "^" (page break).
class Font {
public:
	struct Glyph {
		int x, y, w, h; // w is also the pen advance
		int sheet;      // index into glyph_sheets
	};

	enum Shadow_Type { SHADOW_NONE = 0, SHADOW_DROP = 1, SHADOW_OUTLINE = 2 };

	// 16-byte aligned blocks from the process heap; std::bad_alloc when
	// there is none.
	static void *operator new(size_t size);
	static void operator delete(void *block);

	Font();
	virtual ~Font() = 0;
	Font(const Font &) = delete;
	Font &operator=(const Font &) = delete;

	// Every code point of the text has a glyph afterwards, or false.
	virtual bool cache_glyphs(const std::string &text) = 0;
	virtual void clear_cache() = 0;
	// The pen advance of the text minus 1 (the empty text measures -1); 0
	// when the glyphs cannot be cached.
	virtual int get_text_width(const std::string &text, bool colour_codes, bool extra_glyph_codes);
	virtual int get_height() = 0;

	static std::string strip_codes(const std::string &text, bool colour_codes, bool wrap_codes,
		bool extra_glyph_codes);

	// Answers the text colour after the last character.
	SDL_Color draw(SDL_Color colour, const std::string &text, util::Point<float> position, bool colour_codes = false,
		bool centred = false, bool extra_glyph_codes = false, bool right_to_left = false);

	// Lays the text out in lines no wider than max_width (INT_MAX: no
	// limit), revealing ms_per_char milliseconds a character (0: all at
	// once); answers the characters consumed, where a following call goes on.
	int draw_wrapped(SDL_Color colour, const std::string &text, util::Point<float> position, int max_width,
		int line_height, int max_lines, int elapsed, int ms_per_char, bool measure_only, bool &full, int &lines,
		int &widest, bool colour_codes, bool centred, int first_line_indent, bool extra_glyph_codes);

	// The images are borrowed and must outlive their registration.
	void add_extra_glyph(int code, Image *image);
	void remove_extra_glyph(int code);
	void set_extra_glyph_offset(util::Point<float> offset);

	void enable_shadow(SDL_Color colour, Shadow_Type type);
	void disable_shadow();

	static void static_start();
	// Clears the glyph cache of every listed font (device loss).
	static void release_all();

	// The fonts whose caches release_all clears.
	static std::vector<Font *> loaded_fonts;

	std::map<unsigned int, Glyph *> glyphs;
	std::vector<Image *> glyph_sheets;
	int max_glyph_width = 0;
	int height = 0;
	std::map<int, Image *> extra_glyphs;
	util::Point<float> extra_glyph_offset = {0.0f, 0.0f};
	SDL_Color shadow_colour = {0, 0, 0, 255};
	Shadow_Type shadow_type = SHADOW_NONE;

protected:
	// Lists the font once.
	void list_loaded();
};

} // namespace gfx
} // namespace qel

#endif
