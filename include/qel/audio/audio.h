#ifndef QEL_AUDIO_AUDIO_H
#define QEL_AUDIO_AUDIO_H

#include <vector>

#include <SDL2/SDL.h>

namespace qel {
namespace audio {

struct Sample_Instance;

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

namespace internal {

struct Audio_Context {
	// No device: nothing loads or plays.
	bool mute;
	// Recursive; guards the instance list, the synthesiser and the callback.
	SDL_mutex *mutex;
	// What the device granted; all zero while muted.
	SDL_AudioSpec device_spec;
	// Owned, in the order they were started.
	std::vector<Sample_Instance *> playing_sample_instances;
};

extern Audio_Context audio_context;

// Take and release the audio mutex; they do nothing when there is none.
void lock_audio();
void unlock_audio();

// The device's callback: mixes one buffer under the audio mutex.
void audio_callback(void *userdata, Uint8 *stream, int len);

// The format the callback writes, and the values derived from it.
void set_output_format(SDL_AudioFormat format);

} // namespace internal

} // namespace audio
} // namespace qel

#endif
