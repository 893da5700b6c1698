// The FLAC decoder over arbitrary bytes from a memory stream.
#include "harness.h"
#include "qel/audio/flac.h"

void fuzz::run(const uint8_t *data, size_t size)
{
	SDL_RWops *rw = stream(data, size);
	if (!rw) {
		return;
	}
	char message[qel::audio::decoder_message_size];
	SDL_AudioSpec spec;
	char *decoded = qel::audio::decode_flac(rw, message, &spec);
	SDL_RWclose(rw);
	if (decoded) {
		// Whole frames of the stream's channels, every byte written.
		require(spec.channels != 0 && spec.freq > 0 && spec.format == AUDIO_S16LSB &&
			spec.size % (2 * spec.channels) == 0);
		touch(decoded, spec.size);
		delete[] decoded;
	}
}
