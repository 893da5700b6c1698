#ifndef QEL_GFX_PIXELS_H
#define QEL_GFX_PIXELS_H

#include <cstddef>

// The engine's pixel form: 4 bytes a pixel (red, green, blue, alpha), rows
// bottom-up, colour premultiplied by alpha.
namespace qel {
namespace gfx {

// The largest picture a reader accepts: 256 MiB of pixels.
const size_t max_image_pixels = size_t(8192) * 8192;

// Multiplies colour by alpha as the readers do (single precision, truncated).
void premultiply_pixels(unsigned char *pixels, size_t pixel_count);
// Turns premultiplied pixels back into straight colour, so that a reader
// premultiplying them again gives the same bytes (colour under alpha 0 is
// lost: it becomes 0).
void unpremultiply_alpha(unsigned char *pixels, size_t pixel_count);

} // namespace gfx
} // namespace qel

#endif
