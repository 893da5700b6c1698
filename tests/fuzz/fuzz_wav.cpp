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

namespace {

// SDL's loader allocates what a chunk claims before it reads it; claims
// beyond the input test SDL's allocation, not this engine.
bool chunks_fit(const uint8_t *data, size_t size)
{
	for (size_t at = 12; at + 8 <= size;) {
		uint32_t length = data[at + 4] | data[at + 5] << 8 | data[at + 6] << 16 |
			static_cast<uint32_t>(data[at + 7]) << 24;
		if (length > size - at - 8) {
			return false;
		}
		at += 8 + length + (length & 1);
	}
	return true;
}

} // namespace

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
	if (!chunks_fit(data, size) || ftruncate(file, 0) != 0 ||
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
