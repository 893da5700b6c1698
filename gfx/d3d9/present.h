#ifndef QEL_GFX_D3D9_PRESENT_H
#define QEL_GFX_D3D9_PRESENT_H

#include <SDL2/SDL.h>

#include "d3d9/d3d9.h"

namespace qel {
namespace gfx {
namespace d3d9 {

// The current target, within the viewport and the scissor when it is on.
void clear(SDL_Color colour);
void clear_depth(float value);
void clear_stencil(int value);
// Presents the scene and begins the next one. A lost device is noted, and
// from then on every call tries to reset it and runs the device chains.
void flip();
// The back buffer's depth-stencil surface current again, when there is one.
void restore_depth_stencil_surface();
// Scenes pair: a scene begins only outside one and ends only inside one.
void begin_scene();
void end_scene();
// Reset with the present parameters, after ending the scene (a device
// resets only outside one).
HRESULT reset();

} // namespace d3d9
} // namespace gfx
} // namespace qel

#endif
