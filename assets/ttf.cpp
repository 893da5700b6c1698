// Placeholder until TrueType fonts are built: the font opens nothing.
#include "qel/assets/ttf.h"

namespace qel {
namespace gfx {

TTF::TTF(const std::string &, int, int, bool)
{
}

} // namespace gfx
} // namespace qel
