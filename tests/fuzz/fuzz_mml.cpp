// The MML text loader over arbitrary bytes, served from the archive with
// any samples the input brings; a piece that loads is played and mixed for
// a few buffers, then played again from the start.
#include <vector>

#include "audio/context.h"
#include "audio/mixer.h"
#include "game_data.h"
#include "harness.h"
#include "images_support.h"
#include "qel/audio/audio.h"
#include "qel/audio/mml.h"
#include "qel/core/error.h"

using namespace qel;

namespace {

void mix(int buffers)
{
	const SDL_AudioSpec &device = audio::internal::audio_context.device_spec;
	std::vector<float> out(size_t(device.samples) * device.channels);
	for (int i = 0; i < buffers; i++) {
		audio::internal::audio_callback(nullptr, reinterpret_cast<Uint8 *>(out.data()),
			int(out.size() * sizeof(float)));
	}
}

} // namespace

void fuzz::run(const uint8_t *data, size_t size)
{
	static const bool started = [] {
		SDL_Init(SDL_INIT_AUDIO);
		audio::static_start();
		audio::start();
		return true;
	}();
	(void)started;
	std::vector<test::Zok_Member> files = members(data, size, "audio/mml/fuzz.mml");
	for (size_t i = 1; i < files.size(); i++) {
		const std::string &bytes = files[i].bytes;
		if (!wav_chunks_fit(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size())) {
			return;
		}
	}
	try {
		// An input whose names no archive can hold reaches no reader.
		test::Served_Data served(files);
		audio::MML piece("fuzz.mml");
		audio::internal::Audio_Lock lock;
		piece.play(1.0f, true);
		mix(4);
		piece.play(0.5f, false);
		mix(2);
		piece.stop();
		mix(1);
	}
	catch (util::Error &) {
	}
}
