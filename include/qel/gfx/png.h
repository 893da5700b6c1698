#ifndef QEL_GFX_PNG_H
#define QEL_GFX_PNG_H

#include <string>

#include <SDL2/SDL.h>

#include "qel/core/types.h"
#include "qel/gfx/pixels.h"

// PNG files in the engine's pixel form, colour always premultiplied.
namespace qel {
namespace gfx {

// Answers a new[] buffer of width * height * 4 bytes, or null when file is
// null. Every out-parameter but size may be null. The caller opens the
// stream and closes it afterwards.
//
// read_png never throws: a file it cannot read answers null. Its bounds are
// the smallest and largest x and stored row of the pixels that are not fully
// transparent, (-1, -1) when there are none; alpha_present tells whether
// some alpha is not 255.
unsigned char *read_png(SDL_RWops *file, util::Size<int> &size, SDL_Color *palette,
	util::Point<int> *top_left, util::Point<int> *bottom_right, bool *alpha_present);

// Writes the rows as given, top row first; false on any failure.
bool save_png(const std::string &filename, const unsigned char *pixels, util::Size<int> size, bool alpha);

} // namespace gfx
} // namespace qel

#endif
