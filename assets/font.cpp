/*
 * Measures and draws UTF-8 text from a glyph cache, reading inline codes along the way: '|' and
 * two hex digits pick a palette colour, '#' and six pick an RGB colour, and '@' and two pick an
 * extra glyph image. strip_codes can also drop '^' and '$'. Measuring and drawing first hand the
 * cache the text without its codes. They then decode the text into one shared code-point buffer
 * and walk it. draw repeats the walk once for each glyph sheet, drawing only that sheet's glyphs,
 * and fonts that call list_loaded have their caches cleared by release_all.
 */
#include "qel/assets/font.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "assets/text_codes.h"
#include "qel/core/quarn.h"
#include "qel/core/utf8.h"
#include "qel/core/util.h"
#include "qel/gfx/image.h"

namespace qel {
namespace gfx {

namespace internal {

// Stops at the end or at the first NUL. utf8_char_next must advance pos, and out loses its old
// contents.
void decode_text(const std::string &text, std::vector<uint32_t> &out)
{
	out.clear();
	int pos = 0;
	int size = int(text.size());
	while (pos < size && text[pos] != 0) {
		out.push_back(util::utf8_char_next(text, pos));
	}
}

std::string encode_text(const uint32_t *code_points, size_t count)
{
	std::string out;
	out.reserve(count);
	for (size_t i = 0; i < count; i++) {
		uint32_t c = code_points[i];
		if (c < 0x80) {
			out += char(c);
		}
		else {
			out += util::utf8_char_to_string(c);
		}
	}
	return out;
}

// Takes upper or lower case. Any other character yields c - '0', so "1f" gives 31 while "zz" gives
// 1258, and callers must range-check.
int hex_value(uint32_t high, uint32_t low)
{
	auto digit = [](uint32_t c) {
		if (c >= 'A' && c <= 'F') {
			return int(c - 'A') + 10;
		}
		if (c >= 'a' && c <= 'f') {
			return int(c - 'a') + 10;
		}
		return int(c) - '0';
	};
	return digit(high) * 16 + digit(low);
}

} // namespace internal

namespace {

const size_t alignment = 16;

// Shadow copies drawn before each glyph, as offsets from it.
const util::Point<float> drop_offsets[] = {{1, 0}, {0, 1}, {1, 1}};
// The eight neighbours of each pixel, so the shadow rings the glyph.
const util::Point<float> outline_offsets[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {-1, 1}, {1, 0}, {0, 1}, {1, 1}};

// One scratch buffer for the walks: drawing happens on the main thread only.
std::vector<uint32_t> &scratch()
{
	// Reused by every measure and draw, so a call that fills it invalidates what an earlier caller
	// decoded.
	static std::vector<uint32_t> code_points;
	return code_points;
}

// The text as the glyph cache needs it: without the codes the flags select.
// Most texts hold none, and are passed on without a copy.
bool cache_for(Font &font, const std::string &text, bool colour_codes, bool extra_glyph_codes)
{
	// The wrap codes are never listed, since strip_codes gets wrap_codes false.
	const char *codes = colour_codes ? (extra_glyph_codes ? "|#@" : "|#") : (extra_glyph_codes ? "@" : "");
	if (text.find_first_of(codes) == std::string::npos) {
		// When the cache refuses the text, both callers give up at once.
		return font.cache_glyphs(text);
	}
	return font.cache_glyphs(Font::strip_codes(text, colour_codes, false, extra_glyph_codes));
}

} // namespace

std::vector<Font *> Font::loaded_fonts;

void *Font::operator new(size_t size)
{
	if (size == 0) {
		void *none = nullptr;
		return none;
	}
	// Room for the alignment and for the whole raw pointer below the block.
	const size_t extra = alignment + sizeof(void *);
	// The sum below would wrap around past SIZE_MAX.
	if (size > SIZE_MAX - extra) {
		throw std::bad_alloc();
	}
	void *raw = malloc(size + extra);
	if (!raw) {
		throw std::bad_alloc();
	}
	// Leaves room for the raw pointer, then rounds up to 16. Example with 8-byte pointers: raw
	// 1004 gives start 1012 and aligned 1024. raw is stored in the 8 bytes below 1024, and at most
	// 23 of the 24 extra bytes are used.
	uintptr_t start = reinterpret_cast<uintptr_t>(raw) + sizeof(void *);
	uintptr_t aligned = (start + alignment - 1) & ~uintptr_t(alignment - 1);
	reinterpret_cast<void **>(aligned)[-1] = raw;
	return reinterpret_cast<void *>(aligned);
}

void Font::operator delete(void *block)
{
	if (block) {
		// Reads back the raw pointer stored below the block, so only blocks from this operator new
		// may come here.
		free(static_cast<void **>(block)[-1]);
	}
}

Font::Font()
{
}

Font::~Font()
{
}

void Font::list_loaded()
{
	// A font listed twice would have its cache cleared twice, so duplicates are refused.
	if (std::find(loaded_fonts.begin(), loaded_fonts.end(), this) == loaded_fonts.end()) {
		loaded_fonts.push_back(this);
	}
}

// Drops each code together with its argument digits. Example with colour codes: "a|0Fb" keeps 'a'
// and 'b' and gives "ab". A code that runs past the end drops the rest of the text, so "a#12"
// gives "a".
std::string Font::strip_codes(const std::string &text, bool colour_codes, bool wrap_codes, bool extra_glyph_codes)
{
	std::vector<uint32_t> cps;
	internal::decode_text(text, cps);
	std::vector<uint32_t> kept;
	kept.reserve(cps.size());
	size_t n = cps.size();
	for (size_t i = 0; i < n; i++) {
		uint32_t c = cps[i];
		size_t skip = 0;
		if (colour_codes && c == '|') {
			skip = 2;
		}
		else if (colour_codes && c == '#') {
			skip = 6;
		}
		else if (extra_glyph_codes && c == '@') {
			skip = 2;
		}
		else if (wrap_codes && (c == '^' || c == '$')) {
			continue;
		}
		else {
			kept.push_back(c);
			continue;
		}
		if (i + skip >= n) {
			break;
		}
		i += skip;
	}
	return internal::encode_text(kept.data(), kept.size());
}

// Adds each glyph's width, 5 for a glyph the cache lacks, and an extra glyph's image width plus 1.
// The final -1 takes off the last glyph's spacing, so a text with no drawn characters gives -1.
int Font::get_text_width(const std::string &text, bool colour_codes, bool extra_glyph_codes)
{
	if (!cache_for(*this, text, colour_codes, extra_glyph_codes)) {
		return 0;
	}
	std::vector<uint32_t> &cps = scratch();
	internal::decode_text(text, cps);
	size_t n = cps.size();
	int width = 0;
	for (size_t i = 0; i < n; i++) {
		uint32_t c = cps[i];
		// Colour codes change only the colour, so they add no width.
		if (colour_codes && (c == '|' || c == '#')) {
			size_t skip = c == '|' ? 2 : 6;
			if (i + skip >= n) {
				break;
			}
			i += skip;
		}
		else if (extra_glyph_codes && c == '@') {
			if (i + 2 >= n) {
				break;
			}
			auto it = extra_glyphs.find(internal::hex_value(cps[i + 1], cps[i + 2]));
			// '@' is measured only when extra_glyph_codes is set.
			width += it != extra_glyphs.end() ? it->second->size.w + 1 : 5;
			i += 2;
		}
		else {
			auto it = glyphs.find(c);
			width += it != glyphs.end() ? it->second->w : 5;
		}
	}
	return width - 1;
}

SDL_Color Font::draw(SDL_Color colour, const std::string &text, util::Point<float> position, bool colour_codes,
	bool centred, bool extra_glyph_codes, bool right_to_left)
{
	if (text.empty()) {
		return colour;
	}
	if (!cache_for(*this, text, colour_codes, extra_glyph_codes)) {
		return colour;
	}
	float x = position.x;
	if (centred) {
		// draw reads '@' whatever its flag says, so the width is taken with extra glyphs on. The
		// integer halving rounds down: a width of 7 moves x by 3.
		x -= float(get_text_width(text, colour_codes, true) / 2);
	}
	float y = position.y - 1;

	// Must follow the get_text_width call above, which fills this same buffer.
	std::vector<uint32_t> &cps = scratch();
	internal::decode_text(text, cps);
	size_t n = cps.size();
	const util::Point<float> *shadows = nullptr;
	size_t shadow_count = 0;
	if (shadow_type == SHADOW_DROP) {
		shadows = drop_offsets;
		shadow_count = sizeof(drop_offsets) / sizeof(drop_offsets[0]);
	}
	else if (shadow_type == SHADOW_OUTLINE) {
		shadows = outline_offsets;
		shadow_count = sizeof(outline_offsets) / sizeof(outline_offsets[0]);
	}

	SDL_Color current = colour;
	// A text of extra glyphs alone still needs a pass when no sheet exists yet.
	int passes = std::max(1, int(glyph_sheets.size()));
	// Every pass advances pen over every character, so glyphs on different sheets line up.
	// Resetting current makes each pass replay the colour codes from the start.
	for (int s = 0; s < passes; s++) {
		Image *sheet = s < int(glyph_sheets.size()) ? glyph_sheets[s] : nullptr;
		float pen = x;
		current = colour;
		if (sheet) {
			sheet->start_batch();
		}
		for (size_t i = 0; i < n; i++) {
			uint32_t c = cps[i];
			if (colour_codes && c == '|') {
				if (i + 2 >= n) {
					break;
				}
				int index = internal::hex_value(cps[i + 1], cps[i + 2]);
				// Digits that are not hex can leave the palette; such a code is ignored.
				if (index >= 0 && index < 256) {
					current = quarn::palette[index];
				}
				i += 2;
			}
			else if (colour_codes && c == '#') {
				if (i + 6 >= n) {
					break;
				}
				current.r = Uint8(internal::hex_value(cps[i + 1], cps[i + 2]));
				current.g = Uint8(internal::hex_value(cps[i + 3], cps[i + 4]));
				current.b = Uint8(internal::hex_value(cps[i + 5], cps[i + 6]));
				// A '#' colour is always opaque.
				current.a = 255;
				i += 6;
			}
			else if (c == '@') {
				if (i + 2 >= n) {
					break;
				}
				auto it = extra_glyphs.find(internal::hex_value(cps[i + 1], cps[i + 2]));
				i += 2;
				if (it == extra_glyphs.end()) {
					// Matches the 5 that get_text_width counts for an unknown extra glyph.
					pen += right_to_left ? -5 : 5;
					continue;
				}
				Image *image = it->second;
				float advance = float(image->size.w + 1);
				// The sheet's batch is closed around the image and reopened after it.
				if (sheet) {
					sheet->end_batch();
				}
				// Right to left, pen steps back before drawing, so the glyph's left edge sits at
				// pen.
				if (right_to_left) {
					pen -= advance;
				}
				image->start_batch();
				image->draw_tinted(current, {pen + extra_glyph_offset.x, y + extra_glyph_offset.y});
				image->end_batch();
				if (!right_to_left) {
					pen += advance;
				}
				if (sheet) {
					sheet->start_batch();
				}
			}
			else {
				auto it = glyphs.find(c);
				if (it == glyphs.end()) {
					// U+00A0, the no-break space, is left unreported when it has no glyph.
					if (c != 0xA0) {
						util::debugmsg("missing glyph! %u\n", unsigned(c));
					}
					continue;
				}
				const Glyph *g = it->second;
				if (right_to_left) {
					pen -= float(g->w);
				}
				// Only glyphs on this pass's sheet are drawn, each with its shadows first so that
				// the glyph covers them.
				if (g->sheet == s && sheet) {
					util::Point<float> source = {float(g->x), float(g->y)};
					util::Size<int> size = {g->w, g->h};
					for (size_t k = 0; k < shadow_count; k++) {
						sheet->draw_region_tinted(shadow_colour, source, size,
							{pen + shadows[k].x, y + shadows[k].y});
					}
					sheet->draw_region_tinted(current, source, size, {pen, y});
				}
				if (!right_to_left) {
					pen += float(g->w);
				}
			}
		}
		if (sheet) {
			sheet->end_batch();
		}
	}
	// The colour in force after the last code, so a caller can carry a coloured run into its next
	// call.
	return current;
}

void Font::add_extra_glyph(int code, Image *image)
{
	extra_glyphs[code] = image;
}

void Font::remove_extra_glyph(int code)
{
	extra_glyphs.erase(code);
}

void Font::set_extra_glyph_offset(util::Point<float> offset)
{
	extra_glyph_offset = offset;
}

void Font::enable_shadow(SDL_Color colour, Shadow_Type type)
{
	shadow_colour = colour;
	shadow_type = type;
}

void Font::disable_shadow()
{
	// shadow_colour is kept for the next enable_shadow.
	shadow_type = SHADOW_NONE;
}

void Font::static_start()
{
	// Only empties the list; the fonts themselves are untouched.
	loaded_fonts.clear();
}

void Font::release_all()
{
	for (Font *font : loaded_fonts) {
		font->clear_cache();
	}
}

} // namespace gfx
} // namespace qel
