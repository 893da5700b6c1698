/*
 * Declares the OpenGL setters for depth, stencil, culling, blending and colour-write state, taking
 * the engine's render-state types; each call changes the current context's state at once.
 */
#ifndef QEL_GFX_OPENGL_RENDER_STATE_H
#define QEL_GFX_OPENGL_RENDER_STATE_H

#include "gfx/render_state.h"

namespace qel {
namespace gfx {
namespace opengl {

void enable_depth_test(bool on);
void enable_depth_write(bool on);
void set_depth_mode(Compare_Func func);
void enable_stencil(bool on);
void set_stencil_mode(Stencil_Faces faces, const Stencil_Mode &mode);
void set_cull_mode(Faces faces);
void enable_blending(bool on);
void set_blend_mode(Blend_Mode source, Blend_Mode destination);
void enable_colour_write(bool on);

} // namespace opengl
} // namespace gfx
} // namespace qel

#endif
