#ifndef QEL_GFX_PALETTE_H
#define QEL_GFX_PALETTE_H

#include <string>

#include <SDL2/SDL.h>

namespace qel {
namespace gfx {

// A GIMP palette under "gfx/palettes/"; answers the colours stored.
int load_palette(const std::string &name, SDL_Color *colours, int max);
// "palette.gpl" into qel::quarn::palette.
int load_default_palette();

} // namespace gfx
} // namespace qel

#endif
