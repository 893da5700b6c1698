#ifndef QEL_GFX_TGA_H
#define QEL_GFX_TGA_H

#include <cstdint>
#include <string>

#include <SDL2/SDL.h>

#include "qel/core/types.h"
#include "qel/gfx/pixels.h"

// TGA files in the engine's pixel form; colour is premultiplied when
// Image::premultiply_alpha is set, and colour maps are tied to
// quarn::palette as the image settings say.
namespace qel {
namespace gfx {

struct TGA_Header {
	uint8_t id_length;
	uint8_t colour_map_type;
	uint8_t image_type;
	uint16_t first_entry;
	uint16_t map_length;
	uint8_t entry_size;
	int16_t x_origin;
	int16_t y_origin;
	int16_t width;
	int16_t height;
	uint8_t pixel_depth;
	uint8_t descriptor;
	SDL_Color colour_map[256];
};

// Answers a new[] buffer of width * height * 4 bytes, or null when file is
// null. Every out-parameter but size may be null. The caller opens the
// stream and closes it afterwards.
//
// read_tga throws util::LoadError for a file it cannot read. It widens the
// caller's bounds in place (file rows; -1 counts as unset); alpha_present
// tells whether some alpha lies strictly between 0 and 255.
unsigned char *read_tga(SDL_RWops *file, util::Size<int> &size, SDL_Color *palette,
	util::Point<int> *top_left, util::Point<int> *bottom_right, bool *alpha_present);

// Writes the rows as given, bottom row first: true colour with rgba, else
// indices into quarn::palette. Throws util::Error when the file cannot be
// opened or written; false for null pixels.
bool save_tga(const std::string &filename, const unsigned char *pixels, util::Size<int> size, bool rgba);

// Converts one TGA pixel value into dest; true when the pixel is fully
// transparent. partial_alpha tells whether its alpha lies strictly between
// 0 and 255 (left alone for an 8-bit value without a colour map, which
// writes nothing).
bool merge_bytes(unsigned char *dest, const unsigned char *src, int bytes_per_pixel,
	const TGA_Header *header, bool *partial_alpha);
// The quarn::palette index of an RGBA pixel: 0 for alpha 0, else the first
// entry of the same colour; a missing colour is logged and answers 0.
int find_colour_in_palette(const unsigned char *pixel);

} // namespace gfx
} // namespace qel

#endif
