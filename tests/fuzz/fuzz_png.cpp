// read_png from memory: any input answers pixels or null, never a fault.
#include <vector>

#include <zlib.h>

#include "harness.h"
#include "qel/gfx/png.h"

namespace {

uint32_t be32(const uint8_t *p)
{
	return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// Mutated chunks would almost all fail their checksums; mending them lets
// the input reach the decoder. The reader itself is left as it is.
void mend_checksums(std::vector<uint8_t> &png)
{
	size_t pos = 8;
	while (pos + 12 <= png.size()) {
		uint32_t length = be32(&png[pos]);
		if (length > png.size() - pos - 12) {
			break;
		}
		uint32_t crc = uint32_t(crc32(0, &png[pos + 4], length + 4));
		uint8_t *out = &png[pos + 8 + length];
		out[0] = uint8_t(crc >> 24);
		out[1] = uint8_t(crc >> 16);
		out[2] = uint8_t(crc >> 8);
		out[3] = uint8_t(crc);
		pos += 12 + length;
	}
}

} // namespace

void fuzz::run(const uint8_t *data, size_t size)
{
	std::vector<uint8_t> png(data, data + size);
	mend_checksums(png);
	SDL_RWops *file = stream(png.data(), png.size());
	if (!file) {
		return;
	}
	qel::util::Size<int> image_size;
	SDL_Color palette[256];
	qel::util::Point<int> top_left = {-1, -1}, bottom_right = {-1, -1};
	bool alpha_present;
	unsigned char *pixels = qel::gfx::read_png(file, image_size, palette, &top_left, &bottom_right, &alpha_present);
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
