/*
 * take serves a block from the free list first, then from the unused tail of the newest chunk, and
 * allocates a new chunk only when that tail is used up. Oversized requests, and every request
 * under the sanitizer, go straight to aligned operator new and bypass live. Chunks are linked
 * newest first through a header at each chunk's start.
 */
#include "core/block_pool.h"

#include <new>

namespace qel {
namespace util {
namespace internal {

namespace {

// The first pointer-sized bytes of a free block or a chunk header hold its link; block_size is
// never below sizeof(void *).
void *&next_of(void *block)
{
	return *static_cast<void **>(block);
}

} // namespace

size_t Block_Pool::header_size() const
{
	// With 8-byte pointers and an alignment of 16, the header takes 16 bytes, so the first block
	// stays aligned.
	return round_up(sizeof(void *), alignment);
}

void *Block_Pool::take(size_t size)
{
	if (pool_blocks_from_heap || size > block_size) {
		return ::operator new(size, std::align_val_t(alignment));
	}
	void *block = freed;
	if (block) {
		freed = next_of(block);
	}
	else {
		if (unused == unused_end) {
			new_chunk();
		}
		block = unused;
		unused += block_size;
	}
	live++;
	return block;
}

void Block_Pool::give_back(void *block, size_t size)
{
	if (!block) {
		return;
	}
	if (pool_blocks_from_heap || size > block_size) {
		::operator delete(block, std::align_val_t(alignment));
		return;
	}
	next_of(block) = freed;
	freed = block;
	if (--live == 0) {
		release_older_chunks();
	}
}

void Block_Pool::new_chunk()
{
	char *chunk = static_cast<char *>(
		::operator new(header_size() + block_size * blocks_per_chunk, std::align_val_t(alignment)));
	next_of(chunk) = newest;
	newest = chunk;
	unused = chunk + header_size();
	unused_end = unused + block_size * blocks_per_chunk;
}

// Every block is free: the newest chunk is kept whole for what comes next.
void Block_Pool::release_older_chunks()
{
	for (void *chunk = next_of(newest); chunk;) {
		void *older = next_of(chunk);
		::operator delete(chunk, std::align_val_t(alignment));
		chunk = older;
	}
	next_of(newest) = nullptr;
	freed = nullptr;
	// Every block of the newest chunk counts as unused again, and unused_end still marks that
	// chunk's end.
	unused = static_cast<char *>(newest) + header_size();
}

} // namespace internal
} // namespace util
} // namespace qel
