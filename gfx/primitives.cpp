// Placeholder until primitives are built.
#include "qel/gfx/primitives.h"

namespace qel {
namespace gfx {

void static_start_primitives()
{
}

} // namespace gfx
} // namespace qel
