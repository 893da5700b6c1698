// Placeholder until palettes are built: no colour is read.
#include "qel/gfx/palette.h"

namespace qel {
namespace gfx {

int load_palette(const std::string &, SDL_Color *, int)
{
	return 0;
}

} // namespace gfx
} // namespace qel
