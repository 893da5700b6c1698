#ifndef QEL_TEST_AUDIO_FIXTURES_H
#define QEL_TEST_AUDIO_FIXTURES_H

#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine_state.h"
#include "qel/audio/sample.h"
#include "qel/core/json.h"
#include "sound_files.h"
#include "test_support.h"

namespace test {

// The engine's audio with this command line (after the program's name):
// SDL's audio, the static phase and the device; sfx_volume 1 unless a
// configuration was given.
bool start_audio(const std::vector<std::string> &args = {});
// The device's end and SDL's; the configuration goes too.
void stop_audio();

// A configuration of only "quarn>audio>sfx_volume", bound to the setting as
// the engine's reading binds it, before start_audio: answers its node.
qel::util::JSON::Node *configure_sfx_volume(double volume);

// Calls the mixing callback itself, holding the audio mutex for the
// object's life, so the device's own thread mixes nothing in between.
class Mixer_Capture {
public:
	Mixer_Capture();
	~Mixer_Capture();
	Mixer_Capture(const Mixer_Capture &) = delete;
	Mixer_Capture &operator=(const Mixer_Capture &) = delete;

	// The next device buffer of 32-bit float output.
	std::vector<float> next();
	// The next buffers, joined.
	std::vector<float> frames(int buffers);
	// One buffer as raw bytes, whatever the output format.
	std::vector<Uint8> next_bytes(int bytes_per_value);
};

// The engine's audio started with the default options (44100 Hz, 32-bit
// float, mono, 512 frames), a folder for sound files, and ramps: frame i
// holds (i + 1) / 4096, exact in every float operation the mixer does.
class Audio_Test : public testing::Test {
	test::Engine_State engine_state;

protected:
	void SetUp() override;
	void TearDown() override;

	// A 32-bit float stereo WAV at 44100 Hz, which SDL leaves as it is:
	// left the ramp, right its negation.
	std::string ramp_wav(int frames, const std::string &name = "ramp.wav");
	static float ramp(int i) { return static_cast<float>(i + 1) / 4096.0f; }
	// The instances the mixer holds.
	static std::vector<qel::audio::Sample_Instance *> &playing();

	Temp_Dir dir;

private:
	// The pass counting of "+mml_loops", which a piece loaded under that
	// option turns on for every later piece.
	int saved_num_tracks = 0, saved_mml_loops = 0;
	bool saved_use_mml_loops = false;
};

} // namespace test

#endif
