// Synthesising a four-track MML piece on one core: pulse lead with a volume
// table, saw bass gliding through a pitch table, a triangle with a second
// voice, and noise drums. Each iteration mixes one second of audio (86
// device buffers of 512 frames at 44100 Hz) through the mixing callback,
// holding the audio mutex so the device's own thread mixes nothing.
// "realtime" is seconds of audio per second of CPU.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "audio/context.h"
#include "audio/mixer.h"
#include "qel/audio/audio.h"
#include "qel/audio/mml.h"
#include "qel/core/quarn.h"

namespace {

const char *piece_text =
	"@VAS0 = 255 200 160 120\n"
	"@PA0 = 110 98 110 123\n"
	"@D0 = 32 64 128 192\n"
	"A t140 l8 v200 @VAS0 o5 c e g > b < c d e c g a g f e d c4 @VAS0\n"
	"A @D0 o5 e g < c > b a g f e d c > b < c d e f4 @D0\n"
	"B t140 l4 @TYPE2 @CP1 o2 @PA0 c c @PA0 a a f f g g a a f f g g\n"
	"C t140 l8 @TYPE4 @BF3 @BV80 o4 e g e g f a f a g b g b e g c4 e g e g f a f a g b g b c e c4\n"
	"D t140 l16 @TYPE1 v120 o6 c r c r c c r c c r c r c c r c c r c r c c r c c r c r c c r c\n"
	"D c r c r c c r c c r c r c c r c c r c r c c r c c r c r c c r c\n";

void BM_MML_Synthesis(benchmark::State &state)
{
	static std::vector<std::string> args = {"bench"};
	static std::vector<char *> argv = {&args[0][0], nullptr};
	qel::quarn::argc = 1;
	qel::quarn::argv = argv.data();
	qel::quarn::sfx_volume = 1.0;
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
		state.SkipWithError(SDL_GetError());
		return;
	}
	qel::audio::static_start();
	qel::audio::start();
	const SDL_AudioSpec &spec = qel::audio::internal::audio_context.device_spec;
	{
		std::string text = piece_text;
		std::unique_ptr<qel::audio::MML> piece(new qel::audio::MML(
			SDL_RWFromConstMem(text.data(), static_cast<int>(text.size())), true));
		std::vector<float> out(static_cast<size_t>(spec.samples) * spec.channels);
		const int len = static_cast<int>(out.size() * sizeof(float));
		const int buffers = 86;

		qel::audio::internal::lock_audio();
		piece->play(1.0f, true);
		for (auto _ : state) {
			for (int i = 0; i < buffers; i++) {
				qel::audio::internal::audio_callback(nullptr, reinterpret_cast<Uint8 *>(out.data()), len);
			}
			benchmark::DoNotOptimize(out.data());
		}
		qel::audio::internal::unlock_audio();
		const double seconds = static_cast<double>(buffers) * spec.samples / spec.freq;
		state.counters["realtime"] = benchmark::Counter(seconds * state.iterations(),
			benchmark::Counter::kIsRate);
	}
	qel::audio::end();
	SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
BENCHMARK(BM_MML_Synthesis)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
