#ifndef QEL_FUZZ_HARNESS_H
#define QEL_FUZZ_HARNESS_H

#include <cstddef>
#include <cstdint>

#include <SDL2/SDL.h>

// What every fuzz target shares. The harness gives libFuzzer its entry
// points: the engine is set up once (headless drivers, no echo of its
// messages, no crash handler of its own), then every input goes to the
// target's run().
namespace fuzz {

// The target's own part, called once per input.
void run(const uint8_t *data, size_t size);

// A read-only stream over the input; null for an empty one, which SDL
// refuses.
SDL_RWops *stream(const uint8_t *data, size_t size);

// Reads every byte, so that a buffer shorter than it claims shows.
void touch(const void *bytes, size_t size);

// SDL's WAV loader allocates what a chunk claims before it reads it; claims
// beyond the input test SDL's allocation, not this engine, so such inputs
// are left out.
bool wav_chunks_fit(const uint8_t *data, size_t size);

// A broken promise of the code under test: the run stops as a finding.
void require(bool condition);

} // namespace fuzz

#endif
