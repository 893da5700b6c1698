// Word wrapping and the typewriter reveal of every font.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "assets/text_codes.h"
#include "qel/assets/font.h"

namespace qel {
namespace gfx {

namespace {

// Why a line stopped: the end of the text, the width limit, '^' (a page end) or '$' (a line
// break).
enum class Line_End { TEXT, OVERFLOW, PAGE, BREAK };

// The characters shown after elapsed milliseconds: codes that show nothing
// cost no time, an extra glyph one character.
int reveal_count(const std::vector<uint32_t> &cps, int elapsed, int ms_per_char, bool colour_codes,
	bool extra_glyph_codes)
{
	// A rate of 0 reveals everything at once.
	if (ms_per_char == 0) {
		return 1000000;
	}
	// Codes add their own length to count, so they cost no time: with 100 ms per character, 300 ms
	// gives 3; in "#123456Hi" the '#' adds 7 to make 10, which covers all nine code points.
	int count = elapsed / ms_per_char;
	size_t n = cps.size();
	for (size_t i = 0; count > 0 && i < n && i < size_t(count);) {
		uint32_t c = cps[i];
		size_t skip = 0;
		if (colour_codes && (c == '|' || c == '#')) {
			skip = c == '|' ? 2 : 6;
		}
		else if (extra_glyph_codes && c == '@') {
			skip = 2;
		}
		if (skip == 0) {
			i++;
			continue;
		}
		count += int(skip) + 1 - (c == '@' ? 1 : 0);
		if (i + skip >= n) {
			break;
		}
		i += skip + 1;
	}
	return count;
}

} // namespace

int Font::draw_wrapped(SDL_Color colour, const std::string &text, util::Point<float> position, int max_width,
	int line_height, int max_lines, int elapsed, int ms_per_char, bool measure_only, bool &full, int &lines,
	int &widest, bool colour_codes, bool centred, int first_line_indent, bool extra_glyph_codes)
{
	// If glyph caching fails, the method returns 0 without setting full, lines or widest.
	if (!cache_glyphs(strip_codes(text, colour_codes, true, extra_glyph_codes))) {
		return 0;
	}
	full = false;
	float y = position.y;
	// -1 lines means no limit, and a negative elapsed means fully revealed.
	if (max_lines == -1) {
		max_lines = 1000000;
	}
	if (elapsed < 0) {
		elapsed = 1000000;
	}
	std::vector<uint32_t> cps;
	internal::decode_text(text, cps);
	int reveal = reveal_count(cps, elapsed, ms_per_char, colour_codes, extra_glyph_codes);
	if (max_lines < 1) {
		lines = 0;
		widest = 0;
		return 0;
	}

	// A line overflows only when its width exceeds max_width + 1; long long keeps the sum from
	// overflowing.
	const long long limit = max_width == INT_MAX ? INT_MAX : (long long)max_width + 1;
	const int total = int(cps.size());
	int consumed = 0;
	int line_count = 0;
	int widest_line = 0;
	bool first = true;
	for (;;) {
		// The first line is narrower by its indent.
		long long line_limit = first ? limit - first_line_indent : limit;
		long long w = 0;
		int n = 0, last_space = 0, skip = 0, shown = 0;
		bool space_met = false;
		Line_End end = Line_End::TEXT;
		uint32_t overflow_char = 0;
		for (int k = consumed; k < total; k++) {
			uint32_t c = cps[k];
			if (c == ' ') {
				space_met = true;
			}
			bool control = true;
			// A colour or glyph code makes the next 2 or 6 code points add no width; control
			// characters only test for overflow and never add width.
			if (colour_codes && (c == '|' || c == '#')) {
				skip = c == '|' ? 2 : 6;
			}
			else if (extra_glyph_codes && c == '@') {
				skip = 2;
			}
			else if (c != '^' && c != '$') {
				control = false;
			}
			if (control) {
				if (c == '^' || c == '$') {
					end = c == '^' ? Line_End::PAGE : Line_End::BREAK;
					break;
				}
				if (w > line_limit) {
					end = Line_End::OVERFLOW;
					overflow_char = c;
					break;
				}
			}
			else {
				if (skip > 0) {
					skip--;
				}
				else {
					auto it = glyphs.find(c);
					// A character with no cached glyph counts as 5 pixels wide.
					w += it != glyphs.end() ? it->second->w : 5;
				}
				if (w > line_limit) {
					end = Line_End::OVERFLOW;
					overflow_char = c;
					break;
				}
				if (c == ' ') {
					// The position of the space itself, so cutting at last_space leaves the space
					// out of the line.
					last_space = n;
				}
			}
			n++;
			// Only code points before the reveal count are shown.
			if (consumed + n < reveal) {
				shown++;
			}
		}

		int take = n;
		// An empty line after the first ends the wrapping.
		if (n == 0 && !first) {
			if (consumed >= total) {
				full = true;
			}
			break;
		}
		if (n == 0) {
			take = 0;
		}
		else if (end == Line_End::PAGE) {
			if (consumed + n < reveal) {
				full = true;
			}
		}
		else if (end == Line_End::OVERFLOW) {
			// With no space on the line, a first line gives up its word and draws nothing, unless
			// the overflow fell on a space; later lines break mid-word; otherwise the line ends at
			// its last space.
			if (!space_met) {
				take = first && overflow_char != ' ' ? 0 : n;
			}
			else if (overflow_char != ' ') {
				take = last_space;
			}
		}

		// A partly revealed line is drawn shorter; whole then becomes false and stops the loop.
		int count = std::min(take, shown);
		std::string line = internal::encode_text(cps.data() + consumed, size_t(count));
		widest_line = std::max(widest_line, get_text_width(strip_codes(line, colour_codes, true, extra_glyph_codes),
			true, true));
		if (!measure_only) {
			float x = position.x + (first ? float(first_line_indent) : 0.0f);
			colour = draw(colour, line, {x, y}, colour_codes, centred, true, false);
		}

		consumed += count;
		bool go_on = true;
		bool whole = count == take;
		// A space at the cut is eaten; otherwise the '^' or '$' of a fully shown line is consumed,
		// and '^' ends the call so that the next call starts on the next page.
		if (consumed < total && cps[consumed] == ' ') {
			consumed++;
		}
		else if (whole && end == Line_End::PAGE) {
			consumed++;
			go_on = false;
		}
		else if (whole && end == Line_End::BREAK) {
			consumed++;
		}
		if (end == Line_End::PAGE) {
			go_on = false;
		}
		y += float(line_height);
		if (whole) {
			line_count++;
			if (line_count >= max_lines) {
				full = true;
			}
		}
		else {
			go_on = false;
		}

		if (consumed >= total) {
			full = true;
			break;
		}
		if (consumed >= reveal || line_count >= max_lines || !go_on) {
			break;
		}
		first = false;
	}
	lines = line_count;
	widest = widest_line;
	// The number of code points consumed, from which the caller can resume.
	return consumed;
}

} // namespace gfx
} // namespace qel
