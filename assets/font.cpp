// Placeholder until fonts are built: a font draws nothing.
#include "qel/assets/font.h"

namespace qel {
namespace gfx {

Font::~Font()
{
}

void Font::static_start()
{
}

} // namespace gfx
} // namespace qel
