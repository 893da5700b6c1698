/*
 * Builds a bitmap font from a folder under gfx/fonts: the glyph sheet font.tga, the pixel size
 * from info.ini and the list of code points in glyphs.utf8. The constructor keeps the sheet's
 * pixels while it loads, then gives glyph i a grid cell of (6 × size + 12) by (size + 4) pixels,
 * filled row by row across the sheet, and measures each width from the sheet's alpha channel. The
 * sheet and glyphs belong to the font, and the destructor frees them and takes the font out of
 * loaded_fonts.
 */
#include "qel/assets/pixel_font.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "assets/text_codes.h"
#include "core/libutil.h"
#include "qel/core/error.h"
#include "qel/core/libutil.h"
#include "qel/core/strings.h"
#include "qel/core/tokenizer.h"
#include "qel/gfx/image.h"

namespace qel {
namespace gfx {

namespace {

// The whole file through the data layer; an empty file is an empty text.
std::string read_text(const std::string &name)
{
	int size = 0;
	SDL_RWops *file = util::open_file(name, &size, false);
	std::string text(size_t(std::max(size, 0)), '\0');
	bool complete = size <= 0 || util::internal::read_fully(file, reinterpret_cast<unsigned char *>(&text[0]), size, 32768);
	util::close_file(file);
	if (!complete) {
		throw util::LoadError(name);
	}
	// Text after the first NUL byte is dropped.
	return text.substr(0, text.find('\0'));
}

int read_size(const std::string &info)
{
	// The size is 10 when no size key is found. A later size line wins, and a value that is not a
	// number gives 0.
	int size = 10;
	util::Tokenizer lines(info, '\n');
	for (std::string line = lines.next(); !line.empty(); line = lines.next()) {
		util::Tokenizer pair(util::trim(line), '=');
		std::string key = pair.next();
		std::string value = pair.next();
		if (util::trim(key) == "size") {
			size = atoi(util::trim(value).c_str());
		}
	}
	return size;
}

} // namespace

Pixel_Font::Pixel_Font(const std::string &name)
{
	std::string folder = "gfx/fonts/" + name + "/";
	bool keep = Image::keep_data;
	// The sheet must keep its pixels for measuring, and the old setting is restored on both paths.
	Image::keep_data = true;
	Image *image = nullptr;
	try {
		image = new Image(folder + "font.tga", true, false);
	}
	catch (...) {
		Image::keep_data = keep;
		throw;
	}
	Image::keep_data = keep;
	glyph_sheets.push_back(image);

	// The glyphs are measured from the pixels; an image whose record was
	// shared before without them is read back.
	unsigned char *read_back = nullptr;
	try {
		height = read_size(read_text(folder + "info.ini"));
		util::Size<int> image_size = image->size;
		// Computed in 64 bits, so a huge size cannot wrap; size 10 gives 72 by 14 cells, and a
		// negative size is refused.
		long long wide = 6LL * height + 12, high = (long long)height + 4;
		if (wide <= 0 || high <= 0 || image_size.w < wide || image_size.h < high) {
			throw util::LoadError(folder + "font.tga: no whole glyph cell at size " + std::to_string(height));
		}
		max_glyph_width = 2 * height;
		int cell_w = int(wide), cell_h = int(high);
		int per_row = image_size.w / cell_w;

		std::string listed = util::load_text(folder + "glyphs.utf8");
		std::vector<uint32_t> cps;
		internal::decode_text(listed, cps);

		const unsigned char *pixels = image->get_loaded_data();
		if (!pixels) {
			read_back = Image::read_texture(image);
			pixels = read_back;
		}
		auto opaque = [&](int x, int y) {
			// Rows are stored bottom-up; nothing outside the image is read.
			if (!pixels || x < 0 || y < 0 || x >= image_size.w || y >= image_size.h) {
				return false;
			}
			size_t row = size_t(image_size.h - 1 - y);
			return pixels[(row * size_t(image_size.w) + size_t(x)) * 4 + 3] != 0;
		};

		for (size_t i = 0; i < cps.size(); i++) {
			int column = int(i % size_t(per_row));
			int row = int(i / size_t(per_row));
			// Each glyph starts 2 pixels into its cell.
			Glyph *glyph = new Glyph{cell_w * column + 2, cell_h * row + 2, 2, height, 0};
			if (cps[i] == ' ') {
				glyph->w = 4;
			}
			else if (height >= 1) {
				int widest = 0;
				// Scans columns 2·size − 1 down to 1 over size rows. The rightmost column holding
				// an opaque pixel, plus 2, gives the width, so an empty cell gets 2.
				for (int c = 2 * height - 1; c >= 1 && widest == 0; c--) {
					for (int r = 0; r < height; r++) {
						if (opaque(glyph->x + c, glyph->y + r)) {
							widest = c;
							break;
						}
					}
				}
				glyph->w = widest + 2;
			}
			// A code point listed twice keeps its last cell.
			Glyph *&slot = glyphs[cps[i]];
			delete slot;
			slot = glyph;
		}
	}
	catch (...) {
		// On failure the sheet, any glyphs made and the read-back copy are freed before
		// rethrowing.
		delete[] read_back;
		for (auto &entry : glyphs) {
			delete entry.second;
		}
		delete image;
		throw;
	}
	// The read-back copy is needed only while measuring.
	delete[] read_back;
}

Pixel_Font::~Pixel_Font()
{
	// The font is dropped from loaded_fonts only when it is there.
	auto it = std::find(loaded_fonts.begin(), loaded_fonts.end(), this);
	if (it != loaded_fonts.end()) {
		loaded_fonts.erase(it);
	}
	for (auto &entry : glyphs) {
		delete entry.second;
	}
	for (Image *sheet : glyph_sheets) {
		delete sheet;
	}
}

bool Pixel_Font::cache_glyphs(const std::string &)
{
	// Only lists the loaded fonts, and always reports success.
	list_loaded();
	return true;
}

void Pixel_Font::clear_cache()
{
}

int Pixel_Font::get_height()
{
	return height;
}

} // namespace gfx
} // namespace qel
