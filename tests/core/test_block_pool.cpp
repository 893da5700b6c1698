// The pool of same-sized blocks behind JSON nodes and sprite records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/block_pool.h"

using qel::util::internal::Block_Pool;
using qel::util::internal::pool_blocks_from_heap;

namespace {

// The record size the pool serves; at 64-byte alignment each block takes a 64-byte slot, as the
// last test checks.
const size_t record = 40;
const size_t alignment = 64;

// Uses the remainder, so to need not be a power of two.
bool aligned(void *p, size_t to)
{
	return reinterpret_cast<uintptr_t>(p) % to == 0;
}

} // namespace

// Three blocks a chunk, so ten records span four chunks.
TEST(BlockPool, BlocksAreAlignedApartAndKeepTheirContentsAcrossChunks)
{
	// Record size, alignment and blocks per chunk; ten takes at three per chunk need 4 chunks.
	Block_Pool pool(record, alignment, 3);
	std::vector<unsigned char *> blocks;
	for (int i = 0; i < 10; i++) {
		auto *p = static_cast<unsigned char *>(pool.take(record));
		ASSERT_TRUE(aligned(p, alignment)) << i;
		memset(p, i, record);
		blocks.push_back(p);
	}
	std::vector<unsigned char *> sorted = blocks;
	std::sort(sorted.begin(), sorted.end());
	for (size_t i = 1; i < sorted.size(); i++) {
		// Sorted neighbours at least a record apart means no two blocks overlap, across chunks as
		// well.
		EXPECT_GE(static_cast<size_t>(sorted[i] - sorted[i - 1]), record);
	}
	for (int i = 0; i < 10; i++) {
		// Each block still holds only its own fill byte, so no later take wrote into an earlier
		// block.
		EXPECT_EQ(std::count(blocks[i], blocks[i] + record, i), static_cast<long>(record)) << i;
	}
	for (unsigned char *p : blocks) {
		pool.give_back(p, record);
	}
}

TEST(BlockPool, AFreedBlockIsTakenAgainWhileTheOthersKeepTheirContents)
{
	Block_Pool pool(record, alignment, 4);
	auto *a = static_cast<unsigned char *>(pool.take(record));
	auto *b = static_cast<unsigned char *>(pool.take(record));
	memset(b, 0x5a, record);
	pool.give_back(a, record);
	auto *c = static_cast<unsigned char *>(pool.take(record));
	// With pool_blocks_from_heap each record is its own heap block, so reuse of the same address
	// is checked only in the pooled build.
	if (!pool_blocks_from_heap) {
		EXPECT_EQ(c, a);
	}
	memset(c, 0xa5, record);
	EXPECT_EQ(std::count(b, b + record, 0x5a), static_cast<long>(record));
	pool.give_back(b, record);
	pool.give_back(c, record);
}

TEST(BlockPool, LargerRecordsAndNullAreTheHeapsBusiness)
{
	Block_Pool pool(record, alignment, 4);
	void *small = pool.take(record);
	// Ten records exceed the block size, so this goes to the heap, yet it must still meet the
	// pool's alignment.
	void *large = pool.take(10 * record);
	ASSERT_TRUE(aligned(large, alignment));
	memset(large, 1, 10 * record);
	pool.give_back(large, 10 * record);
	// Giving back null must be accepted.
	pool.give_back(nullptr, record);
	pool.give_back(small, record);
}

// Once empty, the pool starts again at the front of the chunk it made last.
TEST(BlockPool, AnEmptiedPoolKeepsOnlyItsNewestChunk)
{
	if (pool_blocks_from_heap) {
		GTEST_SKIP() << "every record is a heap block of its own here";
	}
	// Two blocks per chunk: five takes make three chunks, and blocks[4] is the first block of the
	// third and newest one.
	Block_Pool pool(record, alignment, 2);
	std::vector<void *> blocks;
	for (int i = 0; i < 5; i++) {
		blocks.push_back(pool.take(record));
	}
	for (void *p : blocks) {
		pool.give_back(p, record);
	}
	void *first = pool.take(record);
	void *second = pool.take(record);
	EXPECT_EQ(first, blocks[4]);
	// The next block is one alignment step on, so a 40-byte record sits in a 64-byte slot.
	EXPECT_EQ(second, static_cast<char *>(first) + alignment);
	pool.give_back(first, record);
	pool.give_back(second, record);
}
