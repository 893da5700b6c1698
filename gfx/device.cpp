// Placeholder until device loss and recovery are built: nothing is released
// or rebuilt.
#include "gfx/device.h"

namespace qel {
namespace gfx {
namespace internal {

void handle_lost_device(bool, bool)
{
}

void handle_found_device(bool, bool)
{
}

} // namespace internal
} // namespace gfx
} // namespace qel
