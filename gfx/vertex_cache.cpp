// Placeholder until the vertex cache is built: there is nothing to batch.
#include "qel/gfx/vertex_cache.h"

namespace qel {
namespace gfx {

void Vertex_Cache::static_start()
{
}

void Vertex_Cache::destroy()
{
}

} // namespace gfx
} // namespace qel
