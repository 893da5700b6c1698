/*
 * Replaces the global new and delete operators with counting versions over malloc and free, and
 * lets a test set limits through shared atomics. Each allocation raises a live-block count that
 * release lowers. While watching is set, the largest requested size is recorded, and a request is
 * refused with std::bad_alloc from refused_from on or once grants_left runs out. Allocation_Watch
 * sets the limits before the flag, and clears the flag before restoring the unlimited defaults.
 */
#include "allocations.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> watching(false);
std::atomic<size_t> largest_block(0);
std::atomic<size_t> refused_from(SIZE_MAX);
std::atomic<long> grants_left(LONG_MAX);
std::atomic<long> blocks(0);

void *allocate(size_t size)
{
	if (watching.load(std::memory_order_relaxed)) {
		size_t seen = largest_block.load(std::memory_order_relaxed);
		// On failure, compare_exchange_weak reloads seen, so the loop retries until largest_block
		// is at least size, even with racing threads.
		while (size > seen && !largest_block.compare_exchange_weak(seen, size)) {
		}
		// A refused size still counts toward largest_block. With granted 2, fetch_sub returns 2
		// then 1, and the third call sees 0 and is refused. A size at or above refused_from
		// short-circuits and leaves grants_left alone.
		if (size >= refused_from.load(std::memory_order_relaxed) ||
				grants_left.fetch_sub(1, std::memory_order_relaxed) <= 0) {
			throw std::bad_alloc();
		}
	}
	// Asking for one byte when size is zero keeps a null from malloc(0) from being reported as out
	// of memory.
	void *block = malloc(size ? size : 1);
	if (!block) {
		throw std::bad_alloc();
	}
	blocks.fetch_add(1, std::memory_order_relaxed);
	return block;
}

void release(void *block)
{
	if (block) {
		blocks.fetch_sub(1, std::memory_order_relaxed);
		free(block);
	}
}

} // namespace

// Every form that the sanitizers would otherwise supply with their own
// allocator, so that blocks are always freed the way they were made.
void *operator new(size_t size) { return allocate(size); }
void *operator new[](size_t size) { return allocate(size); }
void *operator new(size_t size, const std::nothrow_t &) noexcept
{
	try {
		return allocate(size);
	}
	catch (std::bad_alloc &) {
		return nullptr;
	}
}
void *operator new[](size_t size, const std::nothrow_t &tag) noexcept { return operator new(size, tag); }
void operator delete(void *block) noexcept { release(block); }
void operator delete[](void *block) noexcept { release(block); }
void operator delete(void *block, size_t) noexcept { release(block); }
void operator delete[](void *block, size_t) noexcept { release(block); }
void operator delete(void *block, const std::nothrow_t &) noexcept { release(block); }
void operator delete[](void *block, const std::nothrow_t &) noexcept { release(block); }

namespace test {

Allocation_Watch::Allocation_Watch(size_t refuse_from, long granted)
{
	largest_block = 0;
	refused_from = refuse_from;
	grants_left = granted;
	watching = true;
}

Allocation_Watch::~Allocation_Watch()
{
	watching = false;
	refused_from = SIZE_MAX;
	grants_left = LONG_MAX;
}

size_t Allocation_Watch::largest() const
{
	return largest_block;
}

long live_blocks()
{
	return blocks;
}

} // namespace test
