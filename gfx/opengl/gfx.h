#ifndef QEL_GFX_OPENGL_GFX_H
#define QEL_GFX_OPENGL_GFX_H

// The OpenGL side of the video start.
namespace qel {
namespace gfx {
namespace opengl {

// The context's attributes for the next window: OpenGL 2.1, 8-bit colour,
// the depth, stencil and multisampling the start asks for.
void set_attributes();
// The built-in shaders from their files, or the built-in texts for the
// files that are missing.
void build_shaders();

} // namespace opengl
} // namespace gfx
} // namespace qel

#endif
