#ifndef QEL_GFX_D3D9_VERTEX_CACHE_H
#define QEL_GFX_D3D9_VERTEX_CACHE_H

namespace qel {
namespace gfx {
namespace d3d9 {

// count vertices of 12 floats, as triangles; nothing while the device is lost.
void draw_triangles(float *vertices, int count);
// Texture addressing of sampler 0: wrapped or clamped.
void set_wrapping(bool wrap);

} // namespace d3d9
} // namespace gfx
} // namespace qel

#endif
