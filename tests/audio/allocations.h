#ifndef QEL_TEST_ALLOCATIONS_H
#define QEL_TEST_ALLOCATIONS_H

#include <climits>
#include <cstddef>
#include <cstdint>

namespace test {

// This program's operator new and delete, counted: blocks still held, and
// while an Allocation_Watch lives, the largest block asked for; from a size
// on, or after the first granted blocks, blocks are refused with
// std::bad_alloc as when memory runs out.
class Allocation_Watch {
public:
	explicit Allocation_Watch(size_t refuse_from = SIZE_MAX, long granted = LONG_MAX);
	~Allocation_Watch();
	Allocation_Watch(const Allocation_Watch &) = delete;
	Allocation_Watch &operator=(const Allocation_Watch &) = delete;

	size_t largest() const;
};

// Blocks from operator new not yet deleted.
long live_blocks();

} // namespace test

#endif
