/*
 * Shared fuzz helpers and libFuzzer's two entry points. Initialization sets up the environment
 * once, and every input then goes straight to the target's run().
 */
#include "harness.h"

#include <cstdlib>

#include "qel/core/quarn.h"

namespace fuzz {

SDL_RWops *stream(const uint8_t *data, size_t size)
{
	return size > 0 ? SDL_RWFromConstMem(data, static_cast<int>(size)) : nullptr;
}

void touch(const void *bytes, size_t size)
{
	const unsigned char *p = static_cast<const unsigned char *>(bytes);
	unsigned sum = 0;
	for (size_t i = 0; i < size; i++) {
		sum += p[i];
	}
	// The empty asm takes the sum as an input, so the optimiser cannot drop the reads.
	asm volatile("" : : "r"(sum));
}

bool wav_chunks_fit(const uint8_t *data, size_t size)
{
	// Skips the 12-byte RIFF header, then walks chunks. Each chunk has an 8-byte header with a
	// little-endian length and is padded to an even size. For example, at 12 a length of 5 moves
	// to 12+8+5+1=26.
	for (size_t at = 12; at + 8 <= size;) {
		uint32_t length = data[at + 4] | data[at + 5] << 8 | data[at + 6] << 16 |
			static_cast<uint32_t>(data[at + 7]) << 24;
		// Because at+8<=size, this subtraction cannot wrap. A tail shorter than a chunk header is
		// accepted.
		if (length > size - at - 8) {
			return false;
		}
		at += 8 + length + (length & 1);
	}
	return true;
}

void require(bool condition)
{
	if (!condition) {
		__builtin_trap();
	}
}

} // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	// These are set before any SDL_Init in the targets, so SDL picks the headless drivers.
	setenv("SDL_VIDEODRIVER", "offscreen", 1);
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	setenv("QEL_NO_CRASH_HANDLER", "1", 1);
	// Every rejected input would otherwise print its error.
	qel::quarn::error_level = 0;
	qel::quarn::zok = nullptr;
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz::run(data, size);
	return 0;
}
