// The shared tile sheets: loading, padding and pixel questions.
#include <algorithm>

#include "assets/image_setting.h"
#include "assets/tilemap_sheets.h"
#include "qel/assets/tilemap.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/gfx/image.h"

namespace qel {
namespace gfx {

namespace internal {

Tile_Sheets tile_sheets;

std::vector<unsigned char> pad_tiles(const unsigned char *pixels, util::Size<int> size, int tile_size,
	util::Size<int> &padded_size)
{
	int ts = tile_size;
	int columns = size.w / ts, rows = size.h / ts;
	padded_size = {columns * (ts + 2), rows * (ts + 2)};
	std::vector<unsigned char> out(size_t(padded_size.w) * size_t(padded_size.h) * 4);
	// Positions count from the top; both buffers store their rows bottom-up.
	for (int y = 0; y < padded_size.h; y++) {
		int source_y = y / (ts + 2) * ts + std::min(std::max(y % (ts + 2) - 1, 0), ts - 1);
		const unsigned char *from = pixels + size_t(size.h - 1 - source_y) * size_t(size.w) * 4;
		unsigned char *to = out.data() + size_t(padded_size.h - 1 - y) * size_t(padded_size.w) * 4;
		for (int x = 0; x < padded_size.w; x++) {
			int source_x = x / (ts + 2) * ts + std::min(std::max(x % (ts + 2) - 1, 0), ts - 1);
			std::copy(from + size_t(source_x) * 4, from + size_t(source_x) * 4 + 4, to + size_t(x) * 4);
		}
	}
	return out;
}

} // namespace internal

namespace {

using internal::Image_Setting;
using internal::tile_sheets;

Image *load_sheet(int number, bool from_filesystem)
{
	std::string base = "tiles/tiles" + std::to_string(number);
	try {
		return new Image(base + ".tga", false, from_filesystem);
	}
	catch (util::Error &) {
	}
	try {
		return new Image(base + ".png", false, from_filesystem);
	}
	catch (util::Error &) {
	}
	return nullptr;
}

// The copy drawing uses: every tile with a border of its own edge pixels,
// so that filtering never reaches a neighbouring tile. A render target
// without a depth buffer, as a copy drawn on the device would be.
Image *padded_copy(Image *source)
{
	util::Size<int> size = source->internal_data->size;
	// A shared record may keep no pixels; the texture is read back then.
	std::vector<unsigned char> pixels;
	if (source->get_loaded_data()) {
		pixels.assign(source->get_loaded_data(), source->get_loaded_data() + size_t(size.w) * size_t(size.h) * 4);
	}
	else {
		unsigned char *read = Image::read_texture(source);
		pixels.assign(read, read + size_t(size.w) * size_t(size.h) * 4);
		delete[] read;
	}
	util::Size<int> padded_size;
	std::vector<unsigned char> padded = internal::pad_tiles(pixels.data(), size, quarn::tile_size, padded_size);
	Image_Setting no_depth(Image::create_depth_buffer, false);
	return new Image(padded_size, padded.data());
}

// The kept pixels of sheet 0 and its size, or null when the sheet keeps
// none or the tile lies outside it.
const unsigned char *tile_pixels(int column, int row, util::Size<int> &size)
{
	Image *sheet = Tilemap::get_sheet(0);
	if (!sheet || !sheet->internal_data || !sheet->get_loaded_data()) {
		return nullptr;
	}
	int ts = quarn::tile_size;
	size = sheet->internal_data->size;
	if (column < 0 || row < 0 || column >= size.w / ts || row >= size.h / ts) {
		return nullptr;
	}
	return sheet->get_loaded_data();
}

// Whether some pixel of the tile has an alpha that matches.
template <typename F> bool any_pixel(const unsigned char *pixels, util::Size<int> size, int column, int row, F f)
{
	int ts = quarn::tile_size;
	for (int y = row * ts; y < (row + 1) * ts; y++) {
		const unsigned char *line = pixels + size_t(size.h - 1 - y) * size_t(size.w) * 4;
		for (int x = column * ts; x < (column + 1) * ts; x++) {
			if (f(line[size_t(x) * 4 + 3])) {
				return true;
			}
		}
	}
	return false;
}

} // namespace

void Tilemap::reload_sheets(bool from_filesystem)
{
	release_sheets();
	// Padding needs whole tiles; without a tile size the plain images stay.
	bool pad = !from_filesystem && quarn::tile_size >= 1;
	tile_sheets.padded = pad;
	for (int number = 0; number < 256; number++) {
		Image *image;
		{
			// The padding is made from the file's own pixels.
			Image_Setting keep(Image::keep_data, Image::keep_data || pad);
			image = load_sheet(number, from_filesystem);
		}
		if (!image) {
			break;
		}
		util::Size<int> size = image->internal_data->size;
		if (pad && (size.w < quarn::tile_size || size.h < quarn::tile_size)) {
			// No whole tile to pad: the image stays, and no tile of it is drawn.
			if (!Image::keep_data) {
				image->destroy_data();
			}
		}
		else if (pad) {
			Image *padded;
			try {
				padded = padded_copy(image);
			}
			catch (...) {
				delete image;
				throw;
			}
			delete image;
			image = padded;
		}
		tile_sheets.images.push_back(image);
	}
}

void Tilemap::release_sheets()
{
	for (Image *sheet : tile_sheets.images) {
		delete sheet;
	}
	tile_sheets.images.clear();
}

Image *Tilemap::get_sheet(int index)
{
	if (index < 0 || size_t(index) >= tile_sheets.images.size()) {
		return nullptr;
	}
	return tile_sheets.images[size_t(index)];
}

bool Tilemap::has_alpha(int column, int row)
{
	if (quarn::tile_size < 1) {
		return false;
	}
	util::Size<int> size;
	const unsigned char *pixels = tile_pixels(column, row, size);
	return !pixels || any_pixel(pixels, size, column, row, [](unsigned char alpha) { return alpha != 255; });
}

bool Tilemap::all_clear(int column, int row)
{
	if (quarn::tile_size < 1) {
		return true;
	}
	util::Size<int> size;
	const unsigned char *pixels = tile_pixels(column, row, size);
	return pixels && !any_pixel(pixels, size, column, row, [](unsigned char alpha) { return alpha != 0; });
}

} // namespace gfx
} // namespace qel
