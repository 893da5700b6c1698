#ifndef QEL_AUDIO_VORBIS_H
#define QEL_AUDIO_VORBIS_H

#include <SDL2/SDL.h>

#include "qel/audio/decoder.h"

namespace qel {
namespace audio {

// One block of interleaved output, and the frames of it one step converts.
extern Sint16 convbuffer[4096];
extern int convsize;

// Decodes the first logical stream of an Ogg Vorbis file whole into signed
// 16-bit little-endian interleaved samples at the file's own rate and channel
// count. Answers a new[] array (its length in spec->size), or null with the
// reason in message (decoder_message_size bytes). Leaves rw open.
char *decode_vorbis(SDL_RWops *rw, char *message, SDL_AudioSpec *spec);

} // namespace audio
} // namespace qel

#endif
