// Placeholder until the plasma is built: there is no plasma image.
#include "qel/gfx/plasma.h"

namespace qel {
namespace gfx {

Image *gen_plasma(int, float, float, SDL_Color)
{
	return nullptr;
}

} // namespace gfx
} // namespace qel
