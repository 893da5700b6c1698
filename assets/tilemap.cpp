// Placeholder until tile maps are built: there are no tile sheets.
#include "qel/assets/tilemap.h"

namespace qel {
namespace gfx {

void Tilemap::static_start()
{
}

void Tilemap::release_sheets()
{
}

} // namespace gfx
} // namespace qel
