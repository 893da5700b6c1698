// The Ogg Vorbis decoder over arbitrary bytes from a memory stream.
#include <cstdint>

#include "qel/audio/vorbis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size == 0) {
		return 0;
	}
	SDL_RWops *rw = SDL_RWFromConstMem(data, static_cast<int>(size));
	char message[qel::audio::decoder_message_size];
	SDL_AudioSpec spec;
	char *decoded = qel::audio::decode_vorbis(rw, message, &spec);
	SDL_RWclose(rw);
	if (decoded) {
		// Whole frames of the stream's channels, every byte written.
		if (spec.channels == 0 || spec.freq <= 0 || spec.size % (2 * spec.channels) != 0) {
			__builtin_trap();
		}
		unsigned sum = 0;
		for (Uint32 i = 0; i < spec.size; i++) {
			sum += static_cast<unsigned char>(decoded[i]);
		}
		asm volatile("" : : "r"(sum));
		delete[] decoded;
	}
	return 0;
}
