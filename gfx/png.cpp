/*
 * Decodes PNG files into RGBA buffers and encodes them back, through libpng. read_png checks the
 * signature and creates libpng's structures. It lets decode_png, which catches libpng errors with
 * setjmp, produce 8-bit RGBA rows stored bottom row first. read_png then premultiplies alpha and
 * collects the visible bounds and alpha flag in one pass. save_png opens the file and leaves the
 * writing to encode_png, which uses libpng's own jump buffer.
 */
#include "qel/gfx/png.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

#include "gfx/pixels.h"

namespace qel {
namespace gfx {

namespace {

using internal::premultiply;
using internal::widen_bounds;

// libpng callbacks.

void read_data(png_structp png, png_bytep data, png_size_t length)
{
	// A short read becomes a libpng error, which user_error_fn turns into the jump back to
	// decode_png.
	SDL_RWops *file = static_cast<SDL_RWops *>(png_get_io_ptr(png));
	if (SDL_RWread(file, data, length, 1) != 1) {
		png_error(png, "read error (loadpng calling pack_fread)");
	}
}

[[noreturn]] void user_error_fn(png_structp png, png_const_charp)
{
	// The error pointer is the jmp_buf registered in decode_png; the message is dropped.
	std::jmp_buf *jump = static_cast<std::jmp_buf *>(png_get_error_ptr(png));
	std::longjmp(*jump, 1);
}

// Everything libpng can jump out of; only plain values live here. Answers
// the pixels, bottom row first and not yet premultiplied, or null.
unsigned char *decode_png(png_structp png, png_infop info, SDL_RWops *file,
	png_uint_32 &width, png_uint_32 &height, SDL_Color *palette)
{
	std::jmp_buf jump;
	// Declared volatile so that, after longjmp, the handler sees the buffer that was allocated
	// rather than a stale register copy.
	unsigned char *volatile pixels = nullptr;
	if (setjmp(jump)) {
		delete[] pixels;
		return nullptr;
	}
	png_set_error_fn(png, &jump, user_error_fn, nullptr);
	png_set_read_fn(png, file, read_data);
	// read_png has already consumed the first four signature bytes.
	png_set_sig_bytes(png, 4);

	png_read_info(png, info);
	int bit_depth, colour_type, interlace;
	png_get_IHDR(png, info, &width, &height, &bit_depth, &colour_type, &interlace, nullptr, nullptr);
	// Images of more than max_image_pixels are rejected before any allocation.
	if (size_t(width) * height > max_image_pixels) {
		png_error(png, "image too large");
	}
	// Deflate makes at most 1032 bytes of one: a file too short for the
	// picture its header claims is cut, and nothing that size is allocated.
	Sint64 end = SDL_RWsize(file), position = SDL_RWtell(file);
	// Example: 4000×4000 at 8 bits and 4 channels needs 64,000,000 bytes. A remainder of 50,000
	// bytes can inflate to at most 51,600,000, so that file is refused. An unknown size or
	// position skips the check.
	size_t least = size_t(width) * height * bit_depth * png_get_channels(png, info) / 8;
	if (end >= 0 && position >= 0 && size_t(std::max<Sint64>(end - position, 0)) * 1032 < least) {
		png_error(png, "file too short for its picture");
	}

	// Together these transforms turn every colour type and depth into 8 bits per channel, RGB plus
	// alpha.
	png_set_packing(png);
	png_set_expand(png);
	if (colour_type == PNG_COLOR_TYPE_PALETTE) {
		png_set_palette_to_rgb(png);
	}
	if (png_get_valid(png, info, PNG_INFO_tRNS)) {
		png_set_tRNS_to_alpha(png);
	}
	if (bit_depth == 16) {
		png_set_strip_16(png);
	}
	if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
		png_set_gray_to_rgb(png);
	}
	// Opaque files get their alpha from libpng, so every row can be read
	// straight into the picture, which interlaced passes fill in turn.
	png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
	// Each interlaced pass reads into the same row pointers, and libpng merges the pass into what
	// is already there.
	int passes = png_set_interlace_handling(png);
	png_read_update_info(png, info);
	size_t stride = size_t(width) * 4;
	// Anything other than 4 bytes per pixel would overrun the rows written below.
	if (png_get_rowbytes(png, info) != stride) {
		png_error(png, "unexpected row size");
	}

	if (palette) {
		// The caller's palette must hold 256 entries; entries beyond the file's PLTE stay zero.
		memset(palette, 0, 256 * sizeof(SDL_Color));
		png_colorp entries;
		int count;
		if ((colour_type & PNG_COLOR_MASK_PALETTE) && png_get_PLTE(png, info, &entries, &count)) {
			for (int i = 0; i < std::min(count, 256); i++) {
				palette[i] = {entries[i].red, entries[i].green, entries[i].blue, 255};
			}
		}
	}

	pixels = new unsigned char[stride * height];
	for (int pass = 0; pass < passes; pass++) {
		for (png_uint_32 y = 0; y < height; y++) {
			// Row y of the file is stored at height-1-y, so the buffer's first row is the bottom
			// of the image.
			png_read_row(png, pixels + (height - 1 - y) * stride, nullptr);
		}
	}
	png_read_end(png, nullptr);
	return pixels;
}

bool encode_png(FILE *file, const unsigned char *pixels, util::Size<int> size, bool alpha)
{
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	if (!png) {
		return false;
	}
	png_infop info = png_create_info_struct(png);
	if (!info) {
		png_destroy_write_struct(&png, nullptr);
		return false;
	}
	size_t stride = size_t(size.w) * 4;
	std::vector<png_bytep> rows(size.h);
	for (int r = 0; r < size.h; r++) {
		// Rows are handed over in buffer order, so the file's first row is the buffer's first row.
		rows[r] = const_cast<png_bytep>(pixels + r * stride);
	}
	// libpng's write errors land here, and both write structures are freed before reporting
	// failure.
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		return false;
	}
	png_init_io(png, file);
	png_set_IHDR(png, info, size.w, size.h, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
		PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	if (!alpha) {
		// Without alpha the buffer still has 4 bytes per pixel, and the filler setting tells
		// libpng to drop the fourth.
		png_set_filler(png, 0, PNG_FILLER_AFTER);
	}
	png_write_image(png, rows.data());
	png_write_end(png, nullptr);
	png_destroy_write_struct(&png, &info);
	return true;
}

} // namespace

unsigned char *read_png(SDL_RWops *file, util::Size<int> &size, SDL_Color *palette,
	util::Point<int> *top_left, util::Point<int> *bottom_right, bool *alpha_present)
{
	if (!file) {
		return nullptr;
	}
	png_byte signature[4];
	// Anything unreadable or without the PNG signature gives null before libpng is set up.
	if (SDL_RWread(file, signature, 1, 4) != 4 || png_sig_cmp(signature, 0, 4) != 0) {
		return nullptr;
	}
	png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	if (!png) {
		return nullptr;
	}
	png_infop info = png_create_info_struct(png);
	if (!info) {
		png_destroy_read_struct(&png, nullptr, nullptr);
		return nullptr;
	}
	png_uint_32 width = 0, height = 0;
	unsigned char *pixels = decode_png(png, info, file, width, height, palette);
	// The structures are freed whether decoding succeeded or not; pixels alone survives.
	png_destroy_read_struct(&png, &info, nullptr);
	if (!pixels) {
		return nullptr;
	}
	size = {int(width), int(height)};

	// -1 marks bounds as unset. A fully transparent image keeps all four at -1. y counts from the
	// bottom row, as the buffer is stored.
	util::Point<int> tl = {-1, -1}, br = {-1, -1};
	bool alpha = false;
	unsigned char *p = pixels;
	for (int y = 0; y < size.h; y++) {
		for (int x = 0; x < size.w; x++, p += 4) {
			unsigned char a = p[3];
			if (a != 255) {
				alpha = true;
				p[0] = premultiply(p[0], a);
				p[1] = premultiply(p[1], a);
				p[2] = premultiply(p[2], a);
			}
			// Any pixel with nonzero alpha counts as visible for the bounds, including partly
			// transparent ones.
			if (a != 0) {
				widen_bounds(tl, br, x, y);
			}
		}
	}
	if (top_left) {
		*top_left = tl;
	}
	if (bottom_right) {
		*bottom_right = br;
	}
	if (alpha_present) {
		*alpha_present = alpha;
	}
	// The caller owns this new[] buffer.
	return pixels;
}

bool save_png(const std::string &filename, const unsigned char *pixels, util::Size<int> size, bool alpha)
{
	// Empty sizes or null pixels give false without creating the file.
	if (!pixels || size.w <= 0 || size.h <= 0) {
		return false;
	}
	FILE *file = fopen(filename.c_str(), "wb");
	if (!file) {
		return false;
	}
	bool ok = encode_png(file, pixels, size, alpha);
	// Buffered bytes reach the file only here.
	if (fclose(file) != 0) {
		// A failing close turns an otherwise successful encode into false.
		ok = false;
	}
	return ok;
}

} // namespace gfx
} // namespace qel
