/*
 * Reads and writes TGA images. read_tga parses the 18-byte header and checks type, depth and
 * colour map. It skips the id, then loads or skips the colour map, and sizes a buffer to what the
 * rest of the stream can fill. It then decodes raw or run-length pixels through TGA_Picture, which
 * places each pixel by row order and, through optional pointers, records opaque bounds and partial
 * alpha. merge_bytes turns one file value into RGBA. save_tga writes either 32-bit BGRA or 8-bit
 * indices looked up in quarn::palette, optionally with a palette and with run-length packets from
 * encode_rle.
 */
#include "qel/gfx/tga.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "gfx/pixels.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"
#include "qel/gfx/image.h"

namespace qel {
namespace gfx {

namespace {

using internal::premultiply;
using internal::widen_bounds;

// TGA reading.

void read_exact(SDL_RWops *file, void *data, size_t bytes, const char *where)
{
	// A zero-byte request reads nothing, so an empty id field or colour map passes.
	if (bytes && SDL_RWread(file, data, 1, bytes) != bytes) {
		throw util::LoadError(std::string("unexpected end of file in ") + where);
	}
}

// The pixel index counts in file order, from 0.
util::LoadError end_of_file_at(size_t pixel)
{
	return util::LoadError("unexpected end of file at pixel " + std::to_string(pixel));
}

// Where the file's pixels go, and what they tell about the picture.
struct TGA_Picture {
	// RGBA, 4 bytes a pixel.
	unsigned char *pixels;
	size_t capacity; // pixels the buffer holds: fewer than the picture's for a cut file
	int width, height;
	// Taken from descriptor bit 0x20: the file's first row is the picture's top.
	bool top_first;
	// Either pointer may be null, which turns bounds tracking off.
	util::Point<int> *top_left, *bottom_right;
	bool *alpha_present;

	// Maps a file-order index to its place in the buffer; an index at or past capacity throws, so
	// a cut file fails at its first missing pixel.
	unsigned char *at(size_t i) const
	{
		if (i >= capacity) {
			throw end_of_file_at(i);
		}
		// A cut file never completes: its pixels stay in file order.
		if (capacity < size_t(width) * height) {
			return pixels + i * 4;
		}
		// Rows are stored bottom first. With height 4 and top_first set, file pixel width + 2 lies
		// in row 1, which becomes buffer row 2.
		size_t row = i / width;
		if (top_first) {
			row = height - 1 - row;
		}
		return pixels + (row * width + i % width) * 4;
	}

	// Bounds are widened by opaque pixels only, using file-order coordinates (i % width, i /
	// width), which are not flipped.
	void note(size_t i, bool transparent, bool partial) const
	{
		if (!transparent && top_left && bottom_right) {
			widen_bounds(*top_left, *bottom_right, int(i % width), int(i / width));
		}
		if (partial && alpha_present) {
			*alpha_present = true;
		}
	}

	// Pixel i from one file value; an 8-bit value without a colour map
	// writes nothing, so it stays transparent black.
	void convert(size_t i, const unsigned char *value, int bytes, const TGA_Header &header,
		bool &transparent, bool &partial) const
	{
		unsigned char *dest = at(i);
		memset(dest, 0, 4);
		partial = false;
		// merge_bytes reports whether the pixel is fully transparent and sets partial for alpha
		// strictly between 0 and 255.
		transparent = merge_bytes(dest, value, bytes, &header, &partial);
		note(i, transparent, partial);
	}
};

// Multi-byte fields are little-endian; origins, width and height are read as signed, so a width
// above 32767 comes out negative and is rejected later.
TGA_Header parse_tga_header(const unsigned char *b)
{
	TGA_Header h = {};
	h.id_length = b[0];
	h.colour_map_type = b[1];
	h.image_type = b[2];
	h.first_entry = uint16_t(b[3] | b[4] << 8);
	h.map_length = uint16_t(b[5] | b[6] << 8);
	h.entry_size = b[7];
	h.x_origin = int16_t(b[8] | b[9] << 8);
	h.y_origin = int16_t(b[10] | b[11] << 8);
	h.width = int16_t(b[12] | b[13] << 8);
	h.height = int16_t(b[14] | b[15] << 8);
	h.pixel_depth = b[16];
	h.descriptor = b[17];
	return h;
}

void read_colour_map(SDL_RWops *file, TGA_Header &header)
{
	// A type 1 map accepts only 24-bit entries and only 8-bit pixels.
	if (header.colour_map_type == 1) {
		if (header.entry_size != 24) {
			throw util::LoadError("can't handle anything but 24 bit palettes");
		}
		if (header.pixel_depth != 8) {
			throw util::LoadError("can only read 8 bpp paletted images");
		}
		// Entry k of the file is colour first_entry + k.
		std::vector<unsigned char> map(size_t(header.map_length) * 3);
		read_exact(file, map.data(), map.size(), "colour map");
		// All map_length entries are read, but those landing past index 255 are dropped:
		// first_entry 250 with 10 entries stores only 6.
		for (size_t k = 0; k < header.map_length && header.first_entry + k < 256; k++) {
			const unsigned char *bgr = &map[k * 3];
			header.colour_map[header.first_entry + k] = {bgr[2], bgr[1], bgr[0], 255};
		}
	}
	else {
		// With map type 0, entry_size / 8 × map_length bytes are skipped; a zero length skips
		// nothing.
		std::vector<unsigned char> skipped(size_t(header.entry_size / 8) * header.map_length);
		read_exact(file, skipped.data(), skipped.size(), "colour map");
	}
}

// The pixels the rest of the stream can yield at most: one a value when
// uncompressed, 128 a packet (a header and one value) when run-length
// encoded; the whole picture when the stream's size is unknown.
size_t pixels_left(SDL_RWops *file, const TGA_Header &header, size_t count)
{
	Sint64 end = SDL_RWsize(file), position = SDL_RWtell(file);
	if (end < 0 || position < 0) {
		return count;
	}
	size_t left = end > position ? size_t(end - position) : 0;
	size_t bytes = header.pixel_depth / 8;
	// For example, with 400 bytes left at 24 bits, run-length data can yield at most 400 / 4 × 128
	// = 12800 pixels, and raw data 400 / 3 = 133.
	size_t most = header.image_type >= 9 ? left / (1 + bytes) * 128 : left / bytes;
	return std::min(count, most);
}

void read_tga_pixels(SDL_RWops *file, const TGA_Header &header, const TGA_Picture &picture)
{
	const int bytes = header.pixel_depth / 8;
	const size_t count = size_t(picture.width) * picture.height;
	bool transparent, partial;
	// Types 1 and 2 are uncompressed and are read one row at a time.
	if (header.image_type == 1 || header.image_type == 2) {
		size_t row_bytes = size_t(picture.width) * bytes;
		std::vector<unsigned char> row(row_bytes);
		for (size_t start = 0; start < count; start += picture.width) {
			size_t got = SDL_RWread(file, row.data(), 1, row_bytes);
			if (got < row_bytes) {
				// For width 10 at 3 bytes, a row read that gets 14 bytes reports pixel start + 4.
				throw end_of_file_at(start + got / bytes);
			}
			for (int x = 0; x < picture.width; x++) {
				picture.convert(start + x, &row[size_t(x) * bytes], bytes, header, transparent, partial);
			}
		}
		return;
	}
	// Holds the packet header byte and one value of up to 4 bytes.
	unsigned char packet[5];
	std::vector<unsigned char> values(size_t(127) * bytes);
	size_t i = 0;
	while (i < count) {
		if (SDL_RWread(file, packet, 1, 1 + bytes) != size_t(1 + bytes)) {
			throw end_of_file_at(i);
		}
		// The low 7 bits plus one give 1 to 128 pixels, cut to the pixels still wanted, so a
		// packet running past the picture's end is truncated.
		size_t n = std::min(size_t(packet[0] & 0x7f) + 1, count - i);
		// Both kinds of packet carry their first value right after the header.
		picture.convert(i, packet + 1, bytes, header, transparent, partial);
		// For a run, the converted first pixel is copied, and the same transparency and partial
		// flags are noted for each copy.
		if (packet[0] & 0x80) {
			for (size_t k = 1; k < n; k++) {
				memcpy(picture.at(i + k), picture.at(i), 4);
				picture.note(i + k, transparent, partial);
			}
		}
		else if (n > 1) {
			// For a raw packet, the other n - 1 values follow the first.
			size_t wanted = (n - 1) * bytes;
			size_t got = SDL_RWread(file, values.data(), 1, wanted);
			if (got < wanted) {
				throw end_of_file_at(i + 1 + got / bytes);
			}
			for (size_t k = 1; k < n; k++) {
				picture.convert(i + k, &values[(k - 1) * bytes], bytes, header, transparent, partial);
			}
		}
		i += n;
	}
}

// TGA writing.

void write_bytes(SDL_RWops *file, const std::string &filename, const void *data, size_t bytes)
{
	// The file is closed before throwing, so the caller must not close it again.
	if (bytes && SDL_RWwrite(file, data, 1, bytes) != bytes) {
		SDL_RWclose(file);
		throw util::Error("Write error writing to " + filename);
	}
}

// Writes value as two little-endian bytes.
void put16(unsigned char *dest, int value)
{
	dest[0] = value & 0xff;
	dest[1] = (value >> 8) & 0xff;
}

// Packets never cross a row; runs and raw stretches compare the indices, so
// pixels that are written alike are exactly the ones that merge.
std::vector<unsigned char> encode_rle(const std::vector<unsigned char> &index, size_t width)
{
	std::vector<unsigned char> out;
	for (size_t start = 0; start < index.size(); start += width) {
		size_t last = start + width - 1;
		size_t p = start;
		while (p <= last) {
			if (p == last) {
				out.push_back(0);
				out.push_back(index[p]);
				break;
			}
			size_t n = 1;
			// Runs are capped at 128 pixels, the most one packet header can count.
			while (p + n <= last && n < 128 && index[p + n] == index[p + n - 1]) {
				n++;
			}
			if (n >= 2) {
				out.push_back(0x80 | (n - 1));
				out.push_back(index[p]);
				p += n;
				continue;
			}
			// A raw stretch grows until a value equals its predecessor, up to 128 values.
			while (p + n <= last && n < 128 && index[p + n] != index[p + n - 1]) {
				n++;
			}
			// Of two, the second may start a run: write only the first.
			if (n == 2) {
				n = 1;
			}
			out.push_back(n - 1);
			out.insert(out.end(), index.begin() + p, index.begin() + p + n);
			p += n;
		}
	}
	return out;
}

} // namespace

// Returns a new[] buffer that the caller owns, or nullptr only when file is null; every other
// failure throws util::LoadError.
unsigned char *read_tga(SDL_RWops *file, util::Size<int> &size, SDL_Color *palette,
	util::Point<int> *top_left, util::Point<int> *bottom_right, bool *alpha_present)
{
	if (!file) {
		return nullptr;
	}
	unsigned char raw[18];
	read_exact(file, raw, sizeof raw, "header");
	TGA_Header header = parse_tga_header(raw);
	// size is set from the header even when a later check throws.
	size = {header.width, header.height};
	if (alpha_present) {
		*alpha_present = false;
	}

	int type = header.image_type;
	if (type != 1 && type != 2 && type != 9 && type != 10) {
		throw util::LoadError("can only handle image type 1, 2, 9 and 10");
	}
	int depth = header.pixel_depth;
	if (depth != 8 && depth != 16 && depth != 24 && depth != 32) {
		throw util::LoadError("can only handle pixel depths of 8, 16, 24 and 32");
	}
	if (header.colour_map_type > 1) {
		throw util::LoadError("can only handle colour map types of 0 and 1");
	}
	if (size.w < 0 || size.h < 0 || size_t(size.w) * size.h > max_image_pixels) {
		throw util::LoadError("can't handle an image of " + std::to_string(size.w) + " by " +
			std::to_string(size.h) + " pixels");
	}

	// id_length is one byte, so 255 bytes always hold it.
	unsigned char id[255];
	read_exact(file, id, header.id_length, "header");
	read_colour_map(file, header);

	// A header may claim far more than the file holds: the buffer is never
	// larger than what the data left can fill.
	size_t capacity = pixels_left(file, header, size_t(size.w) * size.h);
	// The unique_ptr frees the buffer if decoding throws.
	std::unique_ptr<unsigned char[]> pixels(new unsigned char[capacity * 4]);
	TGA_Picture picture = {pixels.get(), capacity, size.w, size.h, (header.descriptor & 0x20) != 0,
		top_left, bottom_right, alpha_present};
	read_tga_pixels(file, header, picture);

	if (palette) {
		// The whole colour map is copied; entries the file did not set stay zero from
		// parse_tga_header.
		memcpy(palette, header.colour_map, sizeof header.colour_map);
	}
	return pixels.release();
}

// Returns false for null pixels; otherwise it returns true or throws util::Error.
bool save_tga(const std::string &filename, const unsigned char *pixels, util::Size<int> size, bool rgba)
{
	if (!pixels) {
		return false;
	}
	// The reader takes width and height as signed 16-bit numbers.
	if (size.w < 0 || size.h < 0 || size.w > 32767 || size.h > 32767) {
		throw util::Error("Image too large to write to " + filename);
	}
	SDL_RWops *file = SDL_RWFromFile(filename.c_str(), "wb");
	if (!file) {
		throw util::Error("Couldn't open " + filename + " for writing");
	}
	const size_t count = size_t(size.w) * size.h;
	unsigned char header[18] = {};
	put16(header + 12, size.w);
	put16(header + 14, size.h);
	std::vector<unsigned char> data;
	if (rgba) {
		// Type 2 with 32 bits and 8 alpha bits; bit 0x20 is clear, so the first row written is the
		// bottom, as read_tga stores it.
		header[2] = 2;
		header[16] = 32;
		header[17] = 8;
		write_bytes(file, filename, header, sizeof header);
		data.resize(count * 4);
		// RGBA becomes the file's BGRA.
		for (size_t i = 0; i < count; i++) {
			const unsigned char *p = pixels + i * 4;
			unsigned char *d = &data[i * 4];
			d[0] = p[2];
			d[1] = p[1];
			d[2] = p[0];
			d[3] = p[3];
		}
	}
	else {
		// Colour map type 1 with 24-bit entries and 8-bit pixels; image type 9 is run-length
		// encoded, 1 is raw.
		header[1] = 1;
		header[2] = Image::save_rle ? 9 : 1;
		// Without save_palettes the map length is 0, so the header announces a map with no entries
		// and read_colour_map reads none.
		put16(header + 5, Image::save_palettes ? 256 : 0);
		header[7] = 24;
		header[16] = 8;
		write_bytes(file, filename, header, sizeof header);
		if (Image::save_palettes) {
			unsigned char map[256 * 3];
			for (int i = 0; i < 256; i++) {
				map[i * 3] = quarn::palette[i].b;
				map[i * 3 + 1] = quarn::palette[i].g;
				map[i * 3 + 2] = quarn::palette[i].r;
			}
			write_bytes(file, filename, map, sizeof map);
		}
		std::vector<unsigned char> index(count);
		for (size_t i = 0; i < count; i++) {
			// Each pixel becomes its index in quarn::palette, looked up by find_colour_in_palette.
			index[i] = static_cast<unsigned char>(find_colour_in_palette(pixels + i * 4));
		}
		data = Image::save_rle ? encode_rle(index, size.w) : index;
	}
	write_bytes(file, filename, data.data(), data.size());
	// A failure while closing, where buffered data is flushed, also counts as a write error.
	if (SDL_RWclose(file) != 0) {
		throw util::Error("Write error writing to " + filename);
	}
	return true;
}

// Writes 4 bytes of RGBA to dest and returns true when the pixel is fully transparent;
// partial_alpha must not be null.
bool merge_bytes(unsigned char *dest, const unsigned char *src, int bytes_per_pixel,
	const TGA_Header *header, bool *partial_alpha)
{
	if (header->colour_map_type == 1) {
		// With ignore_palette set, the index selects from quarn::palette instead of the file's
		// map.
		const SDL_Color &c = (Image::ignore_palette ? quarn::palette : header->colour_map)[src[0]];
		*partial_alpha = false;
		// Magenta 255,0,255 marks transparency and becomes all-zero RGBA.
		if (c.r == 255 && c.g == 0 && c.b == 255) {
			memset(dest, 0, 4);
			return true;
		}
		dest[0] = c.r;
		dest[1] = c.g;
		dest[2] = c.b;
		dest[3] = 255;
		return false;
	}
	switch (bytes_per_pixel) {
	case 4: {
		unsigned char a = src[3];
		dest[0] = src[2];
		dest[1] = src[1];
		dest[2] = src[0];
		dest[3] = a;
		// With premultiply_alpha set, colour channels are scaled by alpha before the pixel is
		// stored.
		if (Image::premultiply_alpha) {
			for (int i = 0; i < 3; i++) {
				dest[i] = premultiply(dest[i], a);
			}
		}
		*partial_alpha = a != 0 && a != 255;
		return a == 0;
	}
	case 3:
		dest[0] = src[2];
		dest[1] = src[1];
		dest[2] = src[0];
		dest[3] = 255;
		*partial_alpha = false;
		return false;
	case 2: {
		// Five bits each for red, green and blue, shifted up 3. For example, 0x801f gives red 0,
		// green 0, blue 248, alpha 255.
		int word = src[0] | src[1] << 8;
		dest[0] = ((word >> 10) & 0x1f) << 3;
		dest[1] = ((word >> 5) & 0x1f) << 3;
		dest[2] = (word & 0x1f) << 3;
		dest[3] = (word & 0x8000) ? 255 : 0;
		*partial_alpha = false;
		return !(word & 0x8000);
	}
	default:
		// A one-byte value without a colour map writes nothing and is not counted as transparent.
		return false;
	}
}

// Fully transparent pixels map to 0; otherwise the first entry whose RGB matches wins, and an
// unmatched colour is reported and also gives 0.
int find_colour_in_palette(const unsigned char *pixel)
{
	if (pixel[3] == 0) {
		return 0;
	}
	for (int i = 0; i < 256; i++) {
		const SDL_Color &c = quarn::palette[i];
		if (c.r == pixel[0] && c.g == pixel[1] && c.b == pixel[2]) {
			return i;
		}
	}
	util::errormsg("Error: colour %d,%d,%d not found!\n", pixel[0], pixel[1], pixel[2]);
	return 0;
}

} // namespace gfx
} // namespace qel
