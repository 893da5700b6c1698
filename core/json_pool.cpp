#include "qel/core/json.h"

#include <cstddef>

#include "core/block_pool.h"

namespace qel {
namespace util {

namespace {

// A large request makes the heap first gather the small blocks a freed
// document left behind, so chunks hold many nodes and a read makes few.
internal::Block_Pool nodes(sizeof(JSON::Node), alignof(std::max_align_t), 1024);

} // namespace

void *JSON::Node::operator new(size_t size)
{
	return nodes.take(size);
}

void JSON::Node::operator delete(void *block, size_t size)
{
	nodes.give_back(block, size);
}

} // namespace util
} // namespace qel
