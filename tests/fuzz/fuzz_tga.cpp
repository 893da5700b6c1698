// read_tga from memory: any input answers pixels or a LoadError, never a fault.
#include "harness.h"
#include "qel/core/error.h"
#include "qel/gfx/image.h"

void fuzz::run(const uint8_t *data, size_t size)
{
	SDL_RWops *file = stream(data, size);
	if (!file) {
		return;
	}
	// The conversion settings come from the input's length.
	qel::gfx::Image::ignore_palette = size & 1;
	qel::gfx::Image::premultiply_alpha = size & 2;
	qel::util::Size<int> image_size;
	SDL_Color palette[256];
	qel::util::Point<int> top_left = {-1, -1}, bottom_right = {-1, -1};
	bool alpha_present;
	unsigned char *pixels = nullptr;
	try {
		pixels = qel::gfx::read_tga(file, image_size, palette, &top_left, &bottom_right, &alpha_present);
	}
	catch (const qel::util::LoadError &) {
	}
	SDL_RWclose(file);
	if (pixels) {
		// Every byte of the picture is read, so a short buffer shows, and the
		// bounds lie inside it.
		touch(pixels, size_t(image_size.w) * image_size.h * 4);
		delete[] pixels;
		require(top_left.x >= -1 && top_left.y >= -1 && bottom_right.x < image_size.w &&
			bottom_right.y < image_size.h);
	}
}
