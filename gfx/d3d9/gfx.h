#ifndef QEL_GFX_D3D9_GFX_H
#define QEL_GFX_D3D9_GFX_H

// The Direct3D side of the video start.
namespace qel {
namespace gfx {
namespace d3d9 {

// The Direct3D object, before the window; throws.
void create_object();
// The Direct3D object goes, when there is one.
void release_object();
// What a new device needs before the first drawing: the back buffer's depth
// surface, the initial state and the back buffer itself; throws.
void prepare_device();
// The built-in shaders from their HLSL shader files.
void build_shaders();

} // namespace d3d9
} // namespace gfx
} // namespace qel

#endif
