#ifndef QEL_GFX_VERTEX_CACHE_H
#define QEL_GFX_VERTEX_CACHE_H

namespace qel {
namespace gfx {

// The batcher every drawing goes through.
class Vertex_Cache {
public:
	static void static_start();
	static void destroy();
};

} // namespace gfx
} // namespace qel

#endif
