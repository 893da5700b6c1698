#ifndef QEL_TEST_AUDIO_FIXTURES_H
#define QEL_TEST_AUDIO_FIXTURES_H

#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "qel/audio/sample.h"
#include "test_support.h"

namespace test {

// Sound files made here, as bytes.

// A RIFF WAV of raw sample bytes: format tag 1 (PCM) or 3 (IEEE float).
std::string make_wav(int rate, int channels, int bits, int format_tag, const std::string &samples);
// A 16-bit PCM WAV.
std::string make_wav16(int rate, int channels, const std::vector<Sint16> &interleaved);
// A 32-bit float WAV.
std::string make_wav_float(int rate, int channels, const std::vector<float> &interleaved);

// An Ogg Vorbis file of interleaved samples in -1..1.
std::string make_ogg(int rate, int channels, const std::vector<float> &interleaved);

struct Flac_Options {
	int bits = 16;
	// Without a seekable output the encoder cannot go back to write the
	// total length and MD5 signature into STREAMINFO: both stay zero.
	bool seekable = true;
};
// A FLAC file of interleaved samples (each within the range of bits).
std::string make_flac(int rate, int channels, const std::vector<Sint32> &interleaved,
	const Flac_Options &options = Flac_Options());

// Signals.
std::vector<float> sine(double hz, int rate, int frames, int channels, float amplitude = 0.5f);
std::vector<Sint16> to_s16(const std::vector<float> &values);
std::vector<Sint32> to_s32(const std::vector<Sint16> &values);
// Sign changes of one channel of interleaved 16-bit samples.
int zero_crossings(const Sint16 *samples, size_t frames, int channels, int channel);

// The engine's audio with this command line (after the program's name):
// SDL's audio, the static phase and the device; sfx_volume 1.
bool start_audio(const std::vector<std::string> &args = {});
// The device's end and SDL's.
void stop_audio();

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
};

} // namespace test

#endif
