#include "core/mt19937ar.h"

namespace qel {
namespace util {

namespace {

const int n = 624;
const int m = 397;
const uint32_t matrix_a = 0x9908b0dfu;
const uint32_t upper_mask = 0x80000000u;
const uint32_t lower_mask = 0x7fffffffu;

uint32_t mt[n];
int mti = n + 1; // never seeded

void generate()
{
	static const uint32_t mag01[2] = {0u, matrix_a};
	if (mti == n + 1) {
		srand(5489u);
	}
	int kk;
	uint32_t y;
	for (kk = 0; kk < n - m; kk++) {
		y = (mt[kk] & upper_mask) | (mt[kk + 1] & lower_mask);
		mt[kk] = mt[kk + m] ^ (y >> 1) ^ mag01[y & 1u];
	}
	for (; kk < n - 1; kk++) {
		y = (mt[kk] & upper_mask) | (mt[kk + 1] & lower_mask);
		mt[kk] = mt[kk + (m - n)] ^ (y >> 1) ^ mag01[y & 1u];
	}
	y = (mt[n - 1] & upper_mask) | (mt[0] & lower_mask);
	mt[n - 1] = mt[m - 1] ^ (y >> 1) ^ mag01[y & 1u];
	mti = 0;
}

} // namespace

void srand(unsigned int seed)
{
	mt[0] = seed;
	for (mti = 1; mti < n; mti++) {
		mt[mti] = 1812433253u * (mt[mti - 1] ^ (mt[mti - 1] >> 30)) + static_cast<uint32_t>(mti);
	}
}

uint32_t rand()
{
	if (mti >= n) {
		generate();
	}
	uint32_t y = mt[mti++];
	y ^= y >> 11;
	y ^= (y << 7) & 0x9d2c5680u;
	y ^= (y << 15) & 0xefc60000u;
	y ^= y >> 18;
	return y;
}

int rand(int min, int max)
{
	// The double constant, multiplied in extended precision as the original did.
	const double scale = 1.0 / 4294967295.0;
	long double x = static_cast<long double>(rand()) * static_cast<long double>(scale);
	if (x >= 1.0L) {
		return max;
	}
	// The range is taken in 64 bits, so a span wider than int does not wrap.
	int64_t range = static_cast<int64_t>(max) - static_cast<int64_t>(min) + 1;
	return static_cast<int>(min + static_cast<int64_t>(x * range));
}

namespace internal {

void forget_seed()
{
	mti = n + 1;
}

} // namespace internal

} // namespace util
} // namespace qel
