// Placeholder until sprites are built.
#include "qel/assets/sprite.h"

namespace qel {
namespace gfx {

void Sprite::static_start()
{
}

void Sprite::update_all()
{
}

} // namespace gfx
} // namespace qel
