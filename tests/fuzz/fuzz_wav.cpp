// WAV samples over arbitrary bytes: loaded from a file in memory, played
// and mixed, so that the mixer reads whatever format SDL left them in.
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "audio/context.h"
#include "audio/mixer.h"
#include "harness.h"
#include "qel/audio/audio.h"
#include "qel/audio/sample.h"
#include "qel/core/error.h"

using namespace qel;

void fuzz::run(const uint8_t *data, size_t size)
{
	// The audio device and a file in memory that every input rewrites.
	static const int file = [] {
		SDL_Init(SDL_INIT_AUDIO);
		audio::static_start();
		audio::start();
		return memfd_create("sample", 0);
	}();
	static const std::string path = "/proc/self/fd/" + std::to_string(file);
	if (!wav_chunks_fit(data, size) || ftruncate(file, 0) != 0 ||
			pwrite(file, data, size, 0) != static_cast<ssize_t>(size)) {
		return;
	}
	try {
		audio::Sample sample(path, true);
		const SDL_AudioSpec &device = audio::internal::audio_context.device_spec;
		std::vector<float> out(static_cast<size_t>(device.samples) * device.channels);
		audio::internal::lock_audio();
		sample.play(true);
		sample.play_stretched(0.5f, 3, sample.get_length() / 3 + 1, 0);
		for (int i = 0; i < 3; i++) {
			audio::internal::audio_callback(nullptr, reinterpret_cast<Uint8 *>(out.data()),
				static_cast<int>(out.size() * sizeof(float)));
		}
		audio::internal::unlock_audio();
	}
	catch (util::Error &) {
	}
}
