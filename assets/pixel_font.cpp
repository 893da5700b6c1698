// Placeholder until bitmap fonts are built: the font reads nothing.
#include "qel/assets/pixel_font.h"

namespace qel {
namespace gfx {

Pixel_Font::Pixel_Font(const std::string &)
{
}

} // namespace gfx
} // namespace qel
