#ifndef QEL_GFX_D3D9_WINDOW_H
#define QEL_GFX_D3D9_WINDOW_H

#include "d3d9/d3d9.h"
#include "qel/core/types.h"

// The Direct3D device behind the window.
namespace qel {
namespace gfx {
namespace d3d9 {

// The configured sample count when the device can take it, else none.
D3DMULTISAMPLE_TYPE multisample_type();
// The device on the new window, with its first black frame; a windowed
// device takes the window's size into drawable. Throws.
void create_device(util::Size<int> &drawable);
// The device goes with the back buffer's surfaces, when there is one.
void release_device();
// Present parameters for a back buffer of that size.
void fill_present_parameters(int w, int h);
// The first scene and the initial state.
void set_initial_state();
// The back buffer's depth-stencil surface, when one is wanted; throws.
void create_depth_stencil_surface();

} // namespace d3d9
} // namespace gfx
} // namespace qel

#endif
