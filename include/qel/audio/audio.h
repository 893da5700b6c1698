#ifndef QEL_AUDIO_AUDIO_H
#define QEL_AUDIO_AUDIO_H

#include <SDL2/SDL.h>

namespace qel {
namespace audio {

bool static_start();
// Opens the device; answers false (and stays muted) when it cannot.
bool start();
// Closes the device and frees everything; safe to call again.
void end();

// While paused, sound-effect instances neither mix nor advance.
void pause_sfx(bool paused);

int millis_to_samples(int ms);
// A rate of -1 means the device rate.
int samples_to_millis(int samples, int rate);

} // namespace audio
} // namespace qel

#endif
