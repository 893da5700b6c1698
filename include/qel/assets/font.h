#ifndef QEL_ASSETS_FONT_H
#define QEL_ASSETS_FONT_H

#include <string>

#include <SDL2/SDL.h>

#include "qel/core/types.h"

namespace qel {
namespace gfx {

// The abstract font.
class Font {
public:
	virtual ~Font();
	virtual int get_text_width(const std::string &text, bool colour_codes, bool extra_glyph_codes);
	virtual int get_height();
	// Answers the text colour after the last character.
	SDL_Color draw(SDL_Color colour, const std::string &text, util::Point<float> position, bool colour_codes = false,
		bool centred = false, bool extra_glyph_codes = false, bool right_to_left = false);
	static void static_start();
	// Every font gives up its glyph sheets (device loss).
	static void release_all();
};

} // namespace gfx
} // namespace qel

#endif
