#ifndef QEL_TEST_SOUND_FILES_H
#define QEL_TEST_SOUND_FILES_H

#include <string>
#include <vector>

#include <SDL2/SDL.h>

// Sound files for tests and benchmarks, made with the encoders, as bytes.
namespace test {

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

} // namespace test

#endif
