/*
 * Converts RGBA pixels between straight and premultiplied alpha and tracks the bounds of visible
 * pixels. premultiply is the shared truncating product that the decoders use, and straight inverts
 * it exactly. Undoing then redoing premultiplication therefore gives back the stored bytes.
 */
#include "qel/gfx/pixels.h"

#include <algorithm>

#include "gfx/pixels.h"

namespace qel {
namespace gfx {

namespace internal {

// Truncates toward zero, so 200 at alpha 128 gives 200 × 0.50196 = 100.39, stored as 100.
unsigned char premultiply(unsigned char c, unsigned char a)
{
	float factor = a / 255.0f;
	float product = c * factor;
	return static_cast<unsigned char>(product);
}

// bottom_right needs no unset check: starting at -1, the first non-negative coordinate wins the
// max.
void widen_bounds(util::Point<int> &top_left, util::Point<int> &bottom_right, int x, int y)
{
	if (top_left.x == -1 || x < top_left.x) {
		top_left.x = x;
	}
	if (top_left.y == -1 || y < top_left.y) {
		top_left.y = y;
	}
	bottom_right.x = std::max(bottom_right.x, x);
	bottom_right.y = std::max(bottom_right.y, y);
}

} // namespace internal

namespace {

using internal::premultiply;

// Fully transparent pixels carry no colour, so 0 is returned.
unsigned char straight(unsigned char p, unsigned char a)
{
	if (a == 0) {
		return 0;
	}
	// The readers truncate in single precision, so start from the exact
	// quotient and step to the smallest colour they map onto p.
	int c = std::min(255, (p * 255 + a - 1) / a);
	while (c > 0 && premultiply(c - 1, a) >= p) {
		c--;
	}
	while (c < 255 && premultiply(c, a) < p) {
		c++;
	}
	return static_cast<unsigned char>(c);
}

} // namespace

void premultiply_pixels(unsigned char *pixels, size_t pixel_count)
{
	for (unsigned char *p = pixels; p < pixels + pixel_count * 4; p += 4) {
		// Opaque pixels are skipped because multiplying by 255/255 would leave them unchanged.
		if (p[3] != 255) {
			p[0] = premultiply(p[0], p[3]);
			p[1] = premultiply(p[1], p[3]);
			p[2] = premultiply(p[2], p[3]);
		}
	}
}

void unpremultiply_alpha(unsigned char *pixels, size_t pixel_count)
{
	for (unsigned char *p = pixels; p < pixels + pixel_count * 4; p += 4) {
		if (p[3] != 255) {
			p[0] = straight(p[0], p[3]);
			p[1] = straight(p[1], p[3]);
			p[2] = straight(p[2], p[3]);
		}
	}
}

} // namespace gfx
} // namespace qel
