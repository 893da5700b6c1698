// Mixing 32 looping sounds recorded at 22050 Hz on a 44100 Hz mono float
// device: the engine's mixer, which resamples as it mixes, against
// SDL2_mixer, which converted the same sounds to the device rate at load.
// Each iteration mixes one second of audio (86 device buffers of 512
// frames), calling each mixer's own callback on this thread; the devices
// themselves run a silent callback so that nothing mixes in between.
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "audio/context.h"
#include "audio/mixer.h"
#include "qel/audio/audio.h"
#include "qel/audio/sample.h"
#include "qel/core/quarn.h"
#include "sound_files.h"
#include "test_support.h"

namespace {

const int sounds = 32;
const int rate = 44100;
const int buffer_frames = 512;
const int buffers_per_second = 86;

SDL_AudioCallback opened_callback = nullptr;
void *opened_userdata = nullptr;

void silent(void *, Uint8 *stream, int len)
{
	memset(stream, 0, len);
}

struct Sounds {
	test::Temp_Dir dir;
	std::vector<std::string> flac, wav;

	Sounds()
	{
		for (int i = 0; i < sounds; i++) {
			// Tones of different pitches and lengths, so the loops fall apart.
			int frames = 22050 + 700 * i;
			std::vector<Sint16> tone = test::to_s16(test::sine(220.0 + 37.0 * i, 22050, frames, 1, 0.8f));
			flac.push_back(dir / ("tone" + std::to_string(i) + ".flac"));
			wav.push_back(dir / ("tone" + std::to_string(i) + ".wav"));
			test::write_file(flac.back(), test::make_flac(22050, 1, test::to_s32(tone)));
			test::write_file(wav.back(), test::make_wav16(22050, 1, tone));
		}
	}
};

Sounds &files()
{
	static Sounds made;
	return made;
}

void mix_one_second(SDL_AudioCallback callback, void *userdata, std::vector<float> &out)
{
	for (int i = 0; i < buffers_per_second; i++) {
		callback(userdata, reinterpret_cast<Uint8 *>(out.data()), static_cast<int>(out.size() * 4));
	}
	benchmark::DoNotOptimize(out.data());
}

void report(benchmark::State &state)
{
	state.SetItemsProcessed(state.iterations() * buffers_per_second * buffer_frames);
	state.counters["audio_seconds"] = benchmark::Counter(
		static_cast<double>(state.iterations()) * buffers_per_second * buffer_frames / rate);
}

void BM_qel_mixer(benchmark::State &state)
{
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	SDL_InitSubSystem(SDL_INIT_AUDIO);
	qel::quarn::sfx_volume = 1.0;
	qel::audio::static_start();
	if (!qel::audio::start()) {
		state.SkipWithError("no audio device");
		return;
	}
	{
		std::vector<std::unique_ptr<qel::audio::Sample>> samples;
		for (const std::string &path : files().flac) {
			samples.emplace_back(new qel::audio::Sample(path, true));
			samples.back()->play(1.0f / sounds, true);
		}
		std::vector<float> out(buffer_frames);
		for (auto _ : state) {
			qel::audio::internal::lock_audio();
			mix_one_second(qel::audio::internal::audio_callback, nullptr, out);
			qel::audio::internal::unlock_audio();
		}
	}
	qel::audio::end();
	SDL_QuitSubSystem(SDL_INIT_AUDIO);
	report(state);
}

void BM_sdl2_mixer(benchmark::State &state)
{
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	SDL_InitSubSystem(SDL_INIT_AUDIO);
	opened_callback = nullptr;
	if (Mix_OpenAudio(rate, AUDIO_F32LSB, 1, buffer_frames) != 0 || !opened_callback) {
		state.SkipWithError("SDL2_mixer did not open its device here");
		return;
	}
	int frequency, channels;
	Uint16 format;
	Mix_QuerySpec(&frequency, &format, &channels);
	if (frequency != rate || format != AUDIO_F32LSB || channels != 1) {
		state.SkipWithError("SDL2_mixer got another device format");
		return;
	}
	SDL_AudioCallback callback = opened_callback;
	void *userdata = opened_userdata;
	Mix_AllocateChannels(sounds);
	std::vector<Mix_Chunk *> chunks;
	for (const std::string &path : files().wav) {
		chunks.push_back(Mix_LoadWAV(path.c_str()));
		Mix_PlayChannel(static_cast<int>(chunks.size()) - 1, chunks.back(), -1);
	}
	Mix_Volume(-1, MIX_MAX_VOLUME / sounds);
	std::vector<float> out(buffer_frames);
	for (auto _ : state) {
		mix_one_second(callback, userdata, out);
	}
	Mix_HaltChannel(-1);
	for (Mix_Chunk *chunk : chunks) {
		Mix_FreeChunk(chunk);
	}
	Mix_CloseAudio();
	SDL_QuitSubSystem(SDL_INIT_AUDIO);
	report(state);
}

} // namespace

// Every device opened here runs a silent callback; the one it was given is
// kept for the benchmark to call. SDL2_mixer's call binds to this one.
extern "C" SDL_AudioDeviceID SDL_OpenAudioDevice(const char *device, int iscapture,
	const SDL_AudioSpec *desired, SDL_AudioSpec *obtained, int allowed_changes)
{
	using Open = SDL_AudioDeviceID (*)(const char *, int, const SDL_AudioSpec *, SDL_AudioSpec *, int);
	static Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "SDL_OpenAudioDevice"));
	opened_callback = desired->callback;
	opened_userdata = desired->userdata;
	SDL_AudioSpec quiet = *desired;
	quiet.callback = silent;
	return real(device, iscapture, &quiet, obtained, allowed_changes);
}

BENCHMARK(BM_qel_mixer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_sdl2_mixer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
