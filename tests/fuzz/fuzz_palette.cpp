// The GIMP palette reader over arbitrary bytes, served from the archive as
// the engine's default palette, then as a palette of a few colours.
#include <algorithm>

#include "game_data.h"
#include "harness.h"
#include "images_support.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/gfx/palette.h"

using namespace qel;

void fuzz::run(const uint8_t *data, size_t size)
{
	try {
		// An input whose names no archive can hold reaches no reader.
		test::Served_Data served(members(data, size, "gfx/palettes/palette.gpl"));
		int count = gfx::load_default_palette();
		require(count >= 0 && count <= 256);
		for (int i = 0; i < count; i++) {
			require(quarn::palette[i].a == 255);
		}
		// Nothing is written past the room given.
		SDL_Color colours[5];
		std::fill(colours, colours + 5, SDL_Color{1, 2, 3, 4});
		int few = gfx::load_palette("palette.gpl", colours, 4);
		require(few == std::min(count, 4));
		require(colours[4].r == 1 && colours[4].a == 4);
		for (int i = 0; i < few; i++) {
			require(colours[i].r == quarn::palette[i].r && colours[i].g == quarn::palette[i].g &&
				colours[i].b == quarn::palette[i].b);
		}
	}
	catch (util::Error &) {
	}
}
