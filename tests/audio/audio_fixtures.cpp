/*
 * Starts and stops the engine's audio for tests and runs its mixer by hand. start_audio builds a
 * command line in file-scope storage and points the engine's argc and argv at it. It picks the
 * dummy SDL driver unless one is already set, then runs the static start and the device start.
 * stop_audio ends both and drops any configuration. Mixer_Capture holds the audio lock for its
 * lifetime and calls the mixing callback directly into vectors sized from the device spec.
 * Audio_Test saves the MML loop settings before starting and restores them after stopping.
 */
#include "audio_fixtures.h"

#include <cstdlib>
#include <stdexcept>

#include "audio/context.h"
#include "audio/mixer.h"
#include "audio/mml_loader.h"
#include "qel/audio/audio.h"
#include "qel/core/quarn.h"

namespace test {

namespace {

// These live at file scope because argv points into these strings after start_audio returns. They
// stay valid until the next call rebuilds them.
std::vector<std::string> command_line;
std::vector<char *> command_pointers;

} // namespace

bool start_audio(const std::vector<std::string> &args)
{
	command_line = {"test"};
	command_line.insert(command_line.end(), args.begin(), args.end());
	command_pointers.clear();
	for (std::string &arg : command_line) {
		// Pointers are taken only after every insert, so no later growth of command_line moves the
		// strings under them.
		command_pointers.push_back(&arg[0]);
	}
	// The trailing nullptr ends the list as a program's own argv does, while argc counts only the
	// strings.
	command_pointers.push_back(nullptr);
	qel::quarn::argc = static_cast<int>(command_line.size());
	qel::quarn::argv = command_pointers.data();
	if (!qel::quarn::quarn_json) {
		qel::quarn::sfx_volume = 1.0;
	}
	// Unless a test chose another (the disk driver), output is discarded.
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
		throw std::runtime_error(SDL_GetError());
	}
	qel::audio::static_start();
	return qel::audio::start();
}

void stop_audio()
{
	qel::audio::end();
	SDL_Quit();
	// Deleting here means a configuration made by configure_sfx_volume never leaks into the next
	// start_audio.
	delete qel::quarn::quarn_json;
	qel::quarn::quarn_json = nullptr;
}

qel::util::JSON::Node *configure_sfx_volume(double volume)
{
	SDL_RWops *rw = SDL_RWFromConstMem("{}", 2);
	// Replaces any earlier configuration, so calling this twice leaves only the latest volume.
	delete qel::quarn::quarn_json;
	qel::quarn::quarn_json = new qel::util::JSON(rw);
	SDL_RWclose(rw);
	qel::util::JSON::Node *root = qel::quarn::quarn_json->get_root();
	qel::quarn::sfx_volume = root->get_nested_double("quarn>audio>sfx_volume", &qel::quarn::sfx_volume,
		volume, true, false);
	return root->find("quarn>audio>sfx_volume");
}

Mixer_Capture::Mixer_Capture()
{
	qel::audio::internal::lock_audio();
}

Mixer_Capture::~Mixer_Capture()
{
	qel::audio::internal::unlock_audio();
}

std::vector<float> Mixer_Capture::next()
{
	const SDL_AudioSpec &spec = qel::audio::internal::audio_context.device_spec;
	// One buffer holds samples frames times channels values. With the default 512 frames mono,
	// that is 512 floats, handed to the callback as 2048 bytes.
	std::vector<float> out(static_cast<size_t>(spec.samples) * spec.channels);
	qel::audio::internal::audio_callback(nullptr, reinterpret_cast<Uint8 *>(out.data()),
		static_cast<int>(out.size() * sizeof(float)));
	return out;
}

std::vector<float> Mixer_Capture::frames(int buffers)
{
	std::vector<float> out;
	for (int i = 0; i < buffers; i++) {
		std::vector<float> one = next();
		out.insert(out.end(), one.begin(), one.end());
	}
	return out;
}

std::vector<Uint8> Mixer_Capture::next_bytes(int bytes_per_value)
{
	const SDL_AudioSpec &spec = qel::audio::internal::audio_context.device_spec;
	// Filled with 0xee so that bytes the callback leaves unwritten differ from silence.
	std::vector<Uint8> out(static_cast<size_t>(spec.samples) * spec.channels * bytes_per_value, 0xee);
	qel::audio::internal::audio_callback(nullptr, out.data(), static_cast<int>(out.size()));
	return out;
}

void Audio_Test::SetUp()
{
	saved_num_tracks = qel::audio::num_tracks;
	saved_mml_loops = qel::audio::mml_loops;
	saved_use_mml_loops = qel::audio::use_mml_loops;
	ASSERT_TRUE(start_audio());
}

void Audio_Test::TearDown()
{
	stop_audio();
	// Restored after stop_audio, so a test that turned on MML loop counting leaves later tests
	// unaffected.
	qel::audio::num_tracks = saved_num_tracks;
	qel::audio::mml_loops = saved_mml_loops;
	qel::audio::use_mml_loops = saved_use_mml_loops;
}

std::string Audio_Test::ramp_wav(int frames, const std::string &name)
{
	std::vector<float> values;
	for (int i = 0; i < frames; i++) {
		values.push_back(ramp(i));
		values.push_back(-ramp(i));
	}
	std::string path = dir / name;
	write_file(path, make_wav_float(44100, 2, values));
	return path;
}

std::vector<qel::audio::Sample_Instance *> &Audio_Test::playing()
{
	return qel::audio::internal::audio_context.playing_sample_instances;
}

} // namespace test
