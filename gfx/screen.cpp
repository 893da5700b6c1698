// Placeholder until screen scaling is built: nothing is fitted or uploaded.
#include "qel/gfx/screen.h"

namespace qel {
namespace gfx {

void set_screen_size(util::Size<int>)
{
}

void update_projection()
{
}

} // namespace gfx
} // namespace qel
