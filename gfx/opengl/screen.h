#ifndef QEL_GFX_OPENGL_SCREEN_H
#define QEL_GFX_OPENGL_SCREEN_H

namespace qel {
namespace gfx {
namespace opengl {

// Rectangles in physical pixels, y downwards, on a target that high.
void set_viewport(int x, int y, int w, int h, int target_h);
void set_scissor(int x, int y, int w, int h, int target_h);
void disable_scissor();

} // namespace opengl
} // namespace gfx
} // namespace qel

#endif
