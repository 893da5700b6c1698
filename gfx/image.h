#ifndef QEL_GFX_PRIVATE_IMAGE_H
#define QEL_GFX_PRIVATE_IMAGE_H

#include <cstddef>

#include "qel/core/types.h"
#include "qel/gfx/image.h"

namespace qel {
namespace gfx {
namespace internal {

// The bytes of a texture of that size; util::Error for a negative size or
// one beyond what the readers accept.
size_t image_bytes(util::Size<int> size);

} // namespace internal

// The tag of render targets made at their first use.
struct Image::First_Use {};

} // namespace gfx
} // namespace qel

#endif
