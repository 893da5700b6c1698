#ifndef QEL_AUDIO_CONTEXT_H
#define QEL_AUDIO_CONTEXT_H

#include <vector>

#include <SDL2/SDL.h>

namespace qel {
namespace audio {

struct Sample_Instance;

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

// Holds the audio mutex for its scope.
struct Audio_Lock {
	Audio_Lock() { lock_audio(); }
	~Audio_Lock() { unlock_audio(); }
	Audio_Lock(const Audio_Lock &) = delete;
	Audio_Lock &operator=(const Audio_Lock &) = delete;
};

} // namespace internal

} // namespace audio
} // namespace qel

#endif
