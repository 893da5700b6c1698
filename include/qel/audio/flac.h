#ifndef QEL_AUDIO_FLAC_H
#define QEL_AUDIO_FLAC_H

#include <SDL2/SDL.h>

#include "qel/audio/decoder.h"

namespace qel {
namespace audio {

// Decodes a 16-bit FLAC stream whole, checking its MD5 signature, into signed
// 16-bit little-endian interleaved samples of all its channels at its own
// rate. Answers a new[] array (its length in spec->size), or null with the
// reason in message (decoder_message_size bytes). Leaves rw open.
char *decode_flac(SDL_RWops *rw, char *message, SDL_AudioSpec *spec);

} // namespace audio
} // namespace qel

#endif
