#ifndef QEL_GFX_D3D9_RENDER_STATE_H
#define QEL_GFX_D3D9_RENDER_STATE_H

#include "gfx/render_state.h"

namespace qel {
namespace gfx {
namespace d3d9 {

void enable_depth_test(bool on);
void enable_depth_write(bool on);
void set_depth_mode(Compare_Func func);
void enable_stencil(bool on);
void enable_two_sided_stencil(bool on);
// Front faces (or all without two-sided stencil), or the back faces.
void set_stencil_mode(Stencil_Faces faces, const Stencil_Mode &mode);
void set_cull_mode(Faces faces);
void enable_blending(bool on);
void set_blend_mode(Blend_Mode source, Blend_Mode destination);
void enable_colour_write(bool on);

} // namespace d3d9
} // namespace gfx
} // namespace qel

#endif
