#ifndef QEL_GFX_D3D9_PRESENT_H
#define QEL_GFX_D3D9_PRESENT_H

#include <SDL2/SDL.h>

#include "d3d9/d3d9.h"

namespace qel {
namespace gfx {
namespace d3d9 {

void clear(SDL_Color colour);
// Presents the scene and begins the next one; a lost device is noted and
// nothing more is presented.
void flip();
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
