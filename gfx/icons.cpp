// Placeholder until window icons are built: the window keeps its own.
#include "gfx/icons.h"

namespace qel {
namespace gfx {
namespace internal {

void set_window_icon()
{
}

void destroy_window_icons()
{
}

} // namespace internal
} // namespace gfx
} // namespace qel
