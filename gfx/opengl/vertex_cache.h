#ifndef QEL_GFX_OPENGL_VERTEX_CACHE_H
#define QEL_GFX_OPENGL_VERTEX_CACHE_H

namespace qel {
namespace gfx {
namespace opengl {

// count vertices of 12 floats, as triangles, with the current shader.
void draw_triangles(float *vertices, int count);
// Texture addressing of the texture bound on unit 0: wrapped or clamped to the edge.
void set_wrapping(bool wrap);

} // namespace opengl
} // namespace gfx
} // namespace qel

#endif
