#ifndef QEL_CORE_BLOCK_POOL_H
#define QEL_CORE_BLOCK_POOL_H

#include <cstddef>

namespace qel {
namespace util {
namespace internal {

// Under AddressSanitizer every record is a heap block of its own, so leaks,
// overruns and use after free show as they would without a pool.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool pool_blocks_from_heap = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool pool_blocks_from_heap = true;
#else
constexpr bool pool_blocks_from_heap = false;
#endif
#else
constexpr bool pool_blocks_from_heap = false;
#endif

// Blocks of one size, carved in a row from large chunks, for records made by
// the thousand: records made one after another lie one after another, and
// none of them searches the heap's bins. A freed block holds the address of
// the next freed one. When the last block comes back, every chunk but the
// newest goes back to the heap, so a pool emptied does not keep its peak.
// Plain pointers and no destructor: a record freed during static destruction
// still finds its pool. Not for use from two threads at once.
class Block_Pool {
public:
	// alignment is a power of two.
	constexpr Block_Pool(size_t record_size, size_t alignment, size_t blocks_per_chunk)
		: block_size(round_up(record_size < sizeof(void *) ? sizeof(void *) : record_size, alignment)),
		  alignment(alignment),
		  blocks_per_chunk(blocks_per_chunk)
	{
	}
	Block_Pool(const Block_Pool &) = delete;
	Block_Pool &operator=(const Block_Pool &) = delete;

	// A record larger than a block (a derived class's) gets a heap block
	// of its own.
	void *take(size_t size);
	// Null is ignored; size is what take was asked for.
	void give_back(void *block, size_t size);

private:
	static constexpr size_t round_up(size_t n, size_t to)
	{
		return (n + to - 1) / to * to;
	}
	// The chunk header: the chunk before it, in the header's own aligned
	// space at the chunk's start.
	size_t header_size() const;
	void new_chunk();
	void release_older_chunks();

	const size_t block_size;
	const size_t alignment;
	const size_t blocks_per_chunk;
	char *unused = nullptr;
	char *unused_end = nullptr;
	void *freed = nullptr;
	void *newest = nullptr;
	size_t live = 0;
};

} // namespace internal
} // namespace util
} // namespace qel

#endif
