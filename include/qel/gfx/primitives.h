#ifndef QEL_GFX_PRIMITIVES_H
#define QEL_GFX_PRIMITIVES_H

namespace qel {
namespace gfx {

void static_start_primitives();

} // namespace gfx
} // namespace qel

#endif
