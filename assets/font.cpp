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

void Font::release_all()
{
}

} // namespace gfx
} // namespace qel
