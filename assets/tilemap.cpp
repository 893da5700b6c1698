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

void Tilemap::reload_sheets(bool)
{
}

void Tilemap::update_all()
{
}

} // namespace gfx
} // namespace qel
