/*
 * Helpers for image-reader tests. decode runs a reader over bytes held in memory and captures
 * every output it fills in. bottom_up and premultiplied build the expected pixels to compare
 * against, and open_descriptors counts open files so a test can spot a leak. Pixels are 4 bytes
 * each, RGBA, top row first.
 */
#ifndef QEL_TEST_IMAGE_FILES_SUPPORT_H
#define QEL_TEST_IMAGE_FILES_SUPPORT_H

#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "qel/gfx/png.h"
#include "qel/gfx/tga.h"

namespace test {

using Pixels = std::vector<uint8_t>;
using Reader = unsigned char *(*)(SDL_RWops *, qel::util::Size<int> &, SDL_Color *,
	qel::util::Point<int> *, qel::util::Point<int> *, bool *);

// A picture in straight colour, top row first.
struct Picture {
	int w, h;
	Pixels rgba;
};

// What a reader answered for a file.
struct Decoded {
	bool ok = false;
	Pixels pixels;
	// A size no reader would give, so a field the reader never wrote stands out.
	qel::util::Size<int> size = {-7, -7};
	qel::util::Point<int> top_left = {-1, -1}, bottom_right = {-1, -1};
	bool alpha_present = false;
	SDL_Color palette[256];
};

// Reads bytes from memory; the reader's errors pass through.
inline Decoded decode(Reader reader, const std::string &bytes)
{
	struct Stream {
		SDL_RWops *rw;
		~Stream()
		{
			if (rw) {
				SDL_RWclose(rw);
			}
		}
	} file = {SDL_RWFromConstMem(bytes.data(), int(bytes.size()))};
	Decoded d;
	// The same marker byte in every entry, so palette entries the reader never wrote can be told
	// apart from written ones.
	memset(d.palette, 0xab, sizeof d.palette);
	unsigned char *p = reader(file.rw, d.size, d.palette, &d.top_left, &d.bottom_right, &d.alpha_present);
	if (p) {
		d.ok = true;
		// The buffer holds w*h pixels of 4 bytes each. For example, 3 by 2 gives 24 bytes.
		d.pixels.assign(p, p + size_t(d.size.w) * d.size.h * 4);
		delete[] p;
	}
	return d;
}

inline Pixels bottom_up(const Pixels &rgba, int w, int h)
{
	Pixels out(rgba.size());
	for (int y = 0; y < h; y++) {
		// Row y goes to row h-1-y. With h = 2, rows 0 and 1 swap, and with h = 3 the middle row
		// stays in place.
		memcpy(&out[size_t(h - 1 - y) * w * 4], &rgba[size_t(y) * w * 4], size_t(w) * 4);
	}
	return out;
}

inline Pixels bottom_up(const Picture &p)
{
	return bottom_up(p.rgba, p.w, p.h);
}

// The readers' premultiplication: single-precision product, truncated.
inline uint8_t premultiplied(uint8_t c, uint8_t a)
{
	float f = a / 255.0f;
	float v = c * f;
	// The conversion truncates. For example, c = 200 and a = 128 give 200 * 0.50196 = 100.39,
	// which becomes 100.
	return uint8_t(v);
}

inline Pixels premultiplied(Pixels rgba)
{
	for (size_t i = 0; i < rgba.size(); i += 4) {
		for (int c = 0; c < 3; c++) {
			rgba[i + c] = premultiplied(rgba[i + c], rgba[i + 3]);
		}
	}
	return rgba;
}

inline int open_descriptors()
{
	int n = 0;
	// The count includes "." and ".." and the descriptor opendir itself holds, so only the
	// difference between two calls means anything.
	if (DIR *d = opendir("/proc/self/fd")) {
		while (readdir(d)) {
			n++;
		}
		closedir(d);
	}
	return n;
}

} // namespace test

#endif
