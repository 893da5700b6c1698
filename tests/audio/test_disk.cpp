// End to end: SDL's own audio thread runs the callback and the disk driver
// writes every buffer to a file.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "audio_fixtures.h"
#include "qel/audio/sample.h"

using qel::audio::Sample;

namespace {

// Frames per device buffer, the default +samples. The output is mono, so this is also values per
// buffer.
const int buffer = 512;

class Disk : public test::Audio_Test {
protected:
	// Empty so that nothing starts audio before start() has chosen the disk driver.
	void SetUp() override {}
	void TearDown() override
	{
		test::Audio_Test::TearDown();
		// Restores dummy with overwrite, because start_audio's setenv leaves an existing value
		// alone. Without this, later tests would keep writing to disk.
		setenv("SDL_AUDIODRIVER", "dummy", 1);
	}

	void start(const std::vector<std::string> &args = {})
	{
		// dir comes from Audio_Test, so each test writes its own output file.
		output = dir / "out.raw";
		setenv("SDL_AUDIODRIVER", "disk", 1);
		setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
		// Milliseconds between buffers: faster than real time, still paced.
		setenv("SDL_DISKAUDIODELAY", "2", 1);
		ASSERT_TRUE(test::start_audio(args));
	}

	// Waits at most ten seconds.
	static bool wait_for(const std::function<bool()> &condition)
	{
		for (int i = 0; i < 10000; i++) {
			if (condition()) {
				return true;
			}
			SDL_Delay(1);
		}
		return false;
	}

	long output_size() const
	{
		struct stat st;
		// A missing file counts as empty, so waits can begin before the driver has created it.
		return stat(output.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
	}

	// Closes the device, which writes its last buffer, and reads the file.
	template <typename T>
	std::vector<T> finish()
	{
		test::stop_audio();
		std::string bytes = test::read_file(output);
		// The disk driver writes whole buffers, so the file holds a whole number of 512-value
		// buffers.
		EXPECT_EQ(bytes.size() % (buffer * sizeof(T)), 0u);
		std::vector<T> out(bytes.size() / sizeof(T));
		memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
		return out;
	}

	template <typename T>
	static size_t first_sound(const std::vector<T> &out)
	{
		size_t i = 0;
		// ramp(0) is never zero, so the first nonzero value marks where a ramp begins.
		while (i < out.size() && out[i] == 0) {
			i++;
		}
		return i;
	}

	std::string output;
};

} // namespace

TEST_F(Disk, DelayedRampEndsInZerosAndDone)
{
	start();
	Sample sample(ramp_wav(1000), true);
	ASSERT_TRUE(sample.play_stretched(1.0f, 1000, 0, 0));
	ASSERT_TRUE(wait_for([&] { return sample.is_done(); }));
	long done_at = output_size();
	// Waits for four more buffers of 4-byte floats after the sample is done, so silence follows it
	// in the file.
	ASSERT_TRUE(wait_for([&] { return output_size() >= done_at + 4 * buffer * 4; }));
	std::vector<float> out = finish<float>();

	// Played from the start of a buffer, 1000 frames late.
	size_t start = first_sound(out);
	ASSERT_LT(start + 1000 + buffer, out.size());
	// The 1000-frame delay puts the start 1000 mod 512 = 488 frames into a buffer.
	EXPECT_EQ(start % buffer, 1000u % buffer);
	for (size_t i = start; i < out.size(); i++) {
		ASSERT_EQ(out[i], i < start + 1000 ? ramp(static_cast<int>(i - start)) : 0.0f) << "frame " << i;
	}
}

TEST_F(Disk, LoopKeepsItsPeriod)
{
	start();
	Sample sample(ramp_wav(300), true);
	ASSERT_TRUE(sample.play(true));
	long from = output_size();
	ASSERT_TRUE(wait_for([&] { return output_size() >= from + 20 * buffer * 4; }));
	std::vector<float> out = finish<float>();

	size_t start = first_sound(out);
	// A play without delay begins at a buffer boundary.
	EXPECT_EQ(start % buffer, 0u);
	ASSERT_GE(out.size() - start, 10u * buffer);
	for (size_t i = start; i < out.size(); i++) {
		// Each value must equal ramp of its offset modulo 300, so the loop restarts every 300
		// frames with no gap or repeat.
		ASSERT_EQ(out[i], ramp(static_cast<int>((i - start) % 300))) << "frame " << i;
	}
}

TEST_F(Disk, SixteenBitOutput)
{
	start({"-float-samples"});
	Sample sample(ramp_wav(1500), true);
	ASSERT_TRUE(sample.play(false));
	ASSERT_TRUE(wait_for([&] { return sample.is_done(); }));
	std::vector<Sint16> out = finish<Sint16>();

	size_t start = first_sound(out);
	ASSERT_LE(start + 1500, out.size());
	for (int i = 0; i < 1500; i++) {
		// 16-bit output is the float ramp times 32767, truncated. Frame 0 gives 32767 / 4096 ≈
		// 7.9998, which becomes 7.
		ASSERT_EQ(out[start + i], static_cast<Sint16>(ramp(i) * 32767.0f)) << "frame " << i;
	}
}

TEST_F(Disk, HalfRateSampleKeepsItsPitch)
{
	start();
	// 11025 frames at 22050 Hz is half a second, which the 44100 Hz device plays as 22050 frames.
	std::vector<Sint16> tone = test::to_s16(test::sine(440, 22050, 11025, 1));
	std::string path = dir / "tone.flac";
	test::write_file(path, test::make_flac(22050, 1, test::to_s32(tone)));
	Sample sample(path, true);
	ASSERT_TRUE(sample.play(false));
	ASSERT_TRUE(wait_for([&] { return sample.is_done(); }));
	std::vector<float> out = finish<float>();

	// The tone starts at zero: the first sound is its second frame.
	size_t start = first_sound(out) - 2;
	ASSERT_LE(start + 22050, out.size());
	std::vector<Sint16> played;
	for (size_t i = start; i < start + 22050; i++) {
		// Scaled back to 16 bits so zero_crossings can count the crossings.
		played.push_back(static_cast<Sint16>(out[i] * 32767));
	}
	// Half a second at 440 Hz.
	EXPECT_NEAR(test::zero_crossings(played.data(), played.size(), 1, 0), 440, 2);
	// Only zeros may follow the half second, so the sample ends with nothing left over.
	for (size_t i = start + 22050; i < out.size(); i++) {
		ASSERT_EQ(out[i], 0.0f) << "frame " << i;
	}
}
