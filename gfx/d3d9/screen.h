#ifndef QEL_GFX_D3D9_SCREEN_H
#define QEL_GFX_D3D9_SCREEN_H

#include <glm/glm.hpp>

namespace qel {
namespace gfx {
namespace d3d9 {

// Rectangles in physical pixels, y downwards.
void set_viewport(int x, int y, int w, int h);
void set_scissor(int x, int y, int w, int h);
void disable_scissor();
// The projection as the device wants it on a target of that size: half a
// pixel over, and z into 0..1.
glm::mat4 corrected_projection(const glm::mat4 &proj, int target_w, int target_h);

} // namespace d3d9
} // namespace gfx
} // namespace qel

#endif
