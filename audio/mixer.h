#ifndef QEL_AUDIO_MIXER_H
#define QEL_AUDIO_MIXER_H

#include <SDL2/SDL.h>

namespace qel {
namespace audio {
namespace internal {

// The device's callback: mixes one buffer under the audio mutex.
void audio_callback(void *userdata, Uint8 *stream, int len);

// The format the callback writes, and the values derived from it.
void set_output_format(SDL_AudioFormat format);

// Hands the mixer the present qel::quarn::sfx_volume; the callback reads
// only what was handed over, so the main thread may write the setting at
// any time. Main thread.
void publish_sfx_volume();

// The music and sound-effect mix buffers, of this many floats each.
void make_mix_buffers(int values);
void free_mix_buffers();

} // namespace internal
} // namespace audio
} // namespace qel

#endif
