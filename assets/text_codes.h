#ifndef QEL_ASSETS_TEXT_CODES_H
#define QEL_ASSETS_TEXT_CODES_H

#include <cstdint>
#include <string>
#include <vector>

// The text walks of the fonts, shared by drawing, measuring and wrapping.
namespace qel {
namespace gfx {
namespace internal {

// The code points of the text, up to its end or first zero byte.
void decode_text(const std::string &text, std::vector<uint32_t> &out);
std::string encode_text(const uint32_t *code_points, size_t count);

// Two code points as a hex value: "A" to "F" in either case are 10 to 15,
// anything else its distance from "0" (not rejected).
int hex_value(uint32_t high, uint32_t low);

} // namespace internal
} // namespace gfx
} // namespace qel

#endif
