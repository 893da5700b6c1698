// The engine's MT19937 generator.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "core/mt19937ar.h"

namespace {

// min + floor(word / 4294967295 * range), exactly; the largest word gives max.
int expected_in_range(uint32_t word, int min, int max)
{
	// The largest word is mapped straight to max, because word * range / 4294967295 would equal
	// range there and land one past max.
	if (word == 0xffffffffu) {
		return max;
	}
	// The difference is taken in 64 bits so that INT_MIN..INT_MAX gives 4294967296 without
	// overflow, and it is held in 128 bits so that word * range cannot overflow either; for
	// 0..8191 and word 2147483648 the result is floor(17592186044416 / 4294967295) = 4096.
	unsigned __int128 range = static_cast<uint64_t>(static_cast<int64_t>(max) - min + 1);
	return static_cast<int>(min + static_cast<int64_t>(word * range / 4294967295u));
}

} // namespace

TEST(Random, NeverSeededStartsAsSeed5489)
{
	// With the seed forgotten, the first rand() must seed itself the way MT19937's default seed
	// 5489 does, and an explicit srand(5489) must then replay the same ten words.
	qel::util::internal::forget_seed();
	const uint32_t first[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u,
		4161255391u, 3922919429u, 949333985u, 2715962298u, 1323567403u};
	for (uint32_t w : first) {
		EXPECT_EQ(qel::util::rand(), w);
	}
	qel::util::srand(5489u);
	for (uint32_t w : first) {
		EXPECT_EQ(qel::util::rand(), w);
	}
}

TEST(Random, ReferenceSequencesAcrossBlocks)
{
	// The seeds include 0 and the largest word, and 2000 draws cross the 624-word state refill
	// three times.
	for (uint32_t seed : {0u, 1u, 5489u, 19650218u, 0xffffffffu}) {
		qel::util::srand(seed);
		std::mt19937 reference(seed);
		for (int i = 0; i < 2000; i++) {
			ASSERT_EQ(qel::util::rand(), reference()) << "seed " << seed << ", draw " << i;
		}
	}
}

TEST(Random, Ranges)
{
	qel::util::srand(7u);
	std::mt19937 reference(7u);
	// Over 200000 draws, every value of 0..8191 must turn up at least once.
	std::vector<bool> seen(8192);
	for (int i = 0; i < 200000; i++) {
		uint32_t word = reference();
		int r = qel::util::rand(0, 8191);
		ASSERT_EQ(r, expected_in_range(word, 0, 8191));
		seen[r] = true;
	}
	for (int i = 0; i < 8192; i++) {
		EXPECT_TRUE(seen[i]) << i;
	}

	std::vector<int> counts(7);
	// Seven values over 70000 draws average 10000 each, so each must pass 9000; r + 3 maps -3..3
	// to indexes 0..6.
	for (int i = 0; i < 70000; i++) {
		uint32_t word = reference();
		int r = qel::util::rand(-3, 3);
		ASSERT_EQ(r, expected_in_range(word, -3, 3));
		ASSERT_GE(r, -3);
		ASSERT_LE(r, 3);
		counts[r + 3]++;
	}
	for (int c : counts) {
		EXPECT_GT(c, 9000);
	}

	for (int i = 0; i < 100; i++) {
		EXPECT_EQ(qel::util::rand(0, 0), 0);
		EXPECT_EQ(qel::util::rand(-5, -5), -5);
	}
}

TEST(Random, FullIntRangeDoesNotWrap)
{
	qel::util::srand(3u);
	int negative = 0, positive = 0;
	for (int i = 0; i < 1000; i++) {
		// A range spanning all of int must give both signs, not wrap into one.
		int r = qel::util::rand(INT_MIN, INT_MAX);
		negative += r < 0;
		positive += r > 0;
	}
	EXPECT_GT(negative, 400);
	EXPECT_GT(positive, 400);
}
