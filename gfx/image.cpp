// Placeholder until images are built: none is ever loaded.
#include "qel/gfx/image.h"

namespace qel {
namespace gfx {

int Image::get_unfreed_count()
{
	return 0;
}

} // namespace gfx
} // namespace qel
