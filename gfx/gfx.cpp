// Placeholder until the rendering core is built: every step succeeds.
#include "qel/gfx/gfx.h"

namespace qel {
namespace gfx {

bool static_start()
{
	return true;
}

bool start(int, int, bool, int, int)
{
	return true;
}

void end()
{
}

void static_end()
{
}

} // namespace gfx
} // namespace qel
