// Track synthesis, captured from the mixing callback at 44100 Hz, mono,
// 32-bit float.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/mml_track.h"
#include "audio_fixtures.h"
#include "qel/audio/mml.h"
#include "qel/core/quarn.h"

using qel::audio::MML;
using test::Mixer_Capture;

namespace {

const float half_duty = 128 / 255.0f;

class MMLSynthesis : public test::Audio_Test {
protected:
	std::unique_ptr<MML> piece(const std::string &text)
	{
		return std::unique_ptr<MML>(
			new MML(SDL_RWFromConstMem(text.data(), static_cast<int>(text.size())), true));
	}

	// The first frames of a piece played once at the volume.
	std::vector<float> render(const std::string &text, int buffers, float volume = 1.0f,
		bool loop = false)
	{
		std::unique_ptr<MML> p = piece(text);
		// The device's own thread mixes nothing from the play on.
		Mixer_Capture capture;
		p->play(volume, loop);
		return capture.frames(buffers);
	}
};

// The phase of a held note at frame i, as the track computes it.
float phase(double hz, int i, double shift = 0.0)
{
	double cycles = hz * static_cast<float>(i) / 44100.0 + shift;
	return static_cast<float>(cycles - std::floor(cycles));
}

float pulse(double hz, int i)
{
	return half_duty > phase(hz, i) ? 1.0f : -1.0f;
}

int rising_crossings(const std::vector<float> &v, int from, int to)
{
	int n = 0;
	for (int i = from + 1; i < to; i++) {
		n += v[i - 1] < 0.0f && v[i] >= 0.0f;
	}
	return n;
}

TEST_F(MMLSynthesis, AQuarterNoteAt440WithItsEndFade)
{
	std::vector<float> out = render("A o4 a\n", 50);
	const int fade_from = 22050 - 301;
	for (int i = 0; i < fade_from; i++) {
		ASSERT_EQ(out[i], pulse(440.0, i)) << i;
	}
	// The fade is linear over the last two to three periods.
	int fade_start = fade_from;
	while (std::fabs(out[fade_start]) == 1.0f) {
		fade_start++;
	}
	EXPECT_GE(22050 - fade_start, 200);
	EXPECT_LE(22050 - fade_start, 301);
	for (int i = fade_start; i < 22050; i++) {
		ASSERT_LT(std::fabs(out[i]), 1.0f) << i;
		ASSERT_LT(std::fabs(out[i]), std::fabs(out[i - 1]) + 1e-6f) << i;
	}
	EXPECT_LT(std::fabs(out[22049]), 0.01f);
	for (size_t i = 22050; i < out.size(); i++) {
		ASSERT_EQ(out[i], 0.0f) << i;
	}
	// 220 periods; the first rises at frame 0.
	EXPECT_EQ(rising_crossings(out, 0, 22050), 219);
	EXPECT_FLOAT_EQ(qel::audio::note_pitches[0][4], 261.6256f);
}

TEST_F(MMLSynthesis, WaveTypesFirstValuesAndFrequency)
{
	struct Case {
		const char *type;
		float first;
		float second;
	};
	const Case cases[] = {
		{"@TYPE0", 1.0f, 1.0f},
		{"@TYPE2", -0.5f, 2.0f * phase(440.0, 1, 0.25) - 1.0f},
		{"@TYPE3", 0.0f, static_cast<float>(std::sin(2.0 * M_PI * phase(440.0, 1)))},
		{"@TYPE4", 0.0f, (1.0f - std::fabs(phase(440.0, 1, 0.25) - 0.5f)) * 4.0f - 3.0f},
		{"@TYPE1", qel::audio::randomness[0] / 4096.0f - 1.0f, qel::audio::randomness[0] / 4096.0f - 1.0f},
		{"@TYPE9", 0.0f, 0.0f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.type);
		std::vector<float> out = render(std::string("A @F0 ") + c.type + " o4 a\n", 44);
		EXPECT_FLOAT_EQ(out[0], c.first);
		EXPECT_FLOAT_EQ(out[1], c.second);
		if (std::string(c.type) != "@TYPE1" && std::string(c.type) != "@TYPE9") {
			EXPECT_NEAR(rising_crossings(out, 0, 22050), 220, 1);
		}
	}
	// Noise changes every 44100 / F frames: at 440 Hz about every hundred.
	std::vector<float> noise = render("A @TYPE1 o4 a\n", 44);
	EXPECT_EQ(noise[101], noise[0]);
	EXPECT_EQ(noise[102], qel::audio::randomness[102] / 4096.0f - 1.0f);
}

TEST_F(MMLSynthesis, RestsVolumeDutyAndTracksSharingTheVolume)
{
	std::vector<float> rest = render("A r c\n", 87);
	for (int i = 0; i < 22050; i++) {
		ASSERT_EQ(rest[i], 0.0f) << i;
	}
	EXPECT_EQ(rest[22050], 1.0f);

	struct Case {
		const char *file;
		float volume;
		float high, low;
	};
	const Case cases[] = {
		{"A v128 o4 a\n", 1.0f, 128 / 255.0f, -128 / 255.0f},
		{"A y0 o4 a\n", 1.0f, -1.0f, -1.0f},
		{"A y255 o4 a\n", 1.0f, 1.0f, 1.0f},
		{"A m128 o4 a\n", 1.0f, 128 / 255.0f, -128 / 255.0f},
		// A flat segment is its value whatever the curve.
		{"A @CV1 @CD3 v128 o4 a\n", 1.0f, 128 / 255.0f, -128 / 255.0f},
		{"A o4 a\n", 0.5f, 0.5f, -0.5f},
		// Two tracks share the piece's volume.
		{"A o4 a\nB r\n", 1.0f, 0.5f, -0.5f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		std::vector<float> out = render(c.file, 40, c.volume);
		EXPECT_FLOAT_EQ(out[0], c.high);
		EXPECT_FLOAT_EQ(out[60], c.low);
	}
}

TEST_F(MMLSynthesis, TheSecondVoice)
{
	std::vector<float> out = render("A v64 @F0 @BF3 @BV64 o4 a\n", 40);
	const float volume = 64 / 255.0f;
	for (int i = 0; i < 20000; i++) {
		float p = phase(440.0, i);
		float w = half_duty > p ? 1.0f : -1.0f;
		double pk = static_cast<double>(p) * 3;
		float w2 = half_duty > static_cast<float>(pk - std::floor(pk)) ? 1.0f : -1.0f;
		float s = volume * w + w2 * volume;
		s += w == 1.0f ? -volume * 0.5f : volume * 0.5f;
		ASSERT_NEAR(out[i], s, 1e-6f) << i;
	}
	// Even settings play the odd one below them.
	EXPECT_EQ(render("A @BF2 o4 a\n", 10), render("A @BF1 o4 a\n", 10));
	EXPECT_EQ(render("A @BF4 o4 a\n", 10), render("A @BF3 o4 a\n", 10));
	EXPECT_NE(render("A @BF3 o4 a\n", 10), render("A @BF1 o4 a\n", 10));
}

TEST_F(MMLSynthesis, EchoPositionsAndGains)
{
	const std::string reverb = "@R0 {3 1 300 255 0}\n";
	std::vector<float> dry = render("A @F0 o4 a\n", 64, 0.3f);
	std::vector<float> wet = render(reverb + "A @F0 @R0 o4 a @R0\n", 64, 0.3f);
	// Echo k starts 75 (k + 1) ms late, at 1 - k / 3 of the echo volume,
	// which the three share (until the track's end makes the next pass's
	// echoes, in the buffer of frame 22016, and they share it too).
	const int delays[] = {3307, 6615, 9922};
	const float gains[] = {1.0f, 2 / 3.0f, 1 / 3.0f};
	for (int i = 0; i < 22016; i++) {
		float echoes = 0.0f;
		for (int k = 0; k < 3; k++) {
			int j = i - delays[k];
			if (j >= 0 && j < 22050) {
				echoes += 0.1f * gains[k] * pulse(440.0, j);
			}
		}
		ASSERT_NEAR(wet[i] - dry[i], echoes, 1e-6f) << i;
	}
	// Notes outside the regions rest in the echoes, for their whole length.
	std::vector<float> outside = render(reverb + "A @F0 o4 a-8 @R0 a @R0\n", 64, 0.3f);
	std::vector<float> later = render("A @F0 o4 a-8 a\n", 64, 0.3f);
	EXPECT_NEAR(outside[11025 + 3307] - later[11025 + 3307], 0.1f, 1e-6f);
	EXPECT_EQ(outside[3307], later[3307]);
}

TEST_F(MMLSynthesis, LoopsAreGapless)
{
	std::vector<float> out = render("A o4 c8 e16\n", 100, 1.0f, true);
	const int pass = 11025 + 5512;
	for (int i = 0; i < pass; i++) {
		ASSERT_EQ(out[i + pass], out[i]) << i;
		ASSERT_EQ(out[i + 2 * pass], out[i]) << i;
	}
	// A shorter track loops through its tail rest.
	std::vector<float> two = render("A o4 c8\nB r4\n", 90, 1.0f, true);
	for (int i = 0; i < 22050; i++) {
		ASSERT_EQ(two[i + 22050], two[i]) << i;
	}
	EXPECT_EQ(two[15000], 0.0f);
}

TEST_F(MMLSynthesis, ALoopKeepsTheMainVoicesTypeAndStartsTheSecondVoiceAfresh)
{
	const int pass = 11025 + 5512;
	// The next pass opens with the type the first one ended on.
	std::vector<float> out = render("A o4 c8 @TYPE2 e16\n", 70, 1.0f, true);
	std::vector<float> saw = render("A o4 @TYPE2 c8 e16\n", 20);
	EXPECT_EQ(out[0], 1.0f);
	EXPECT_FLOAT_EQ(saw[0], -0.5f);
	for (int i = 0; i < 10000; i++) {
		ASSERT_EQ(out[pass + i], saw[i]) << i;
	}

	// The second voice's type, frequency and volume go back to their first
	// values: every pass is the first again.
	const char *files[] = {
		"A v64 @BF3 @BV64 o4 c8 @BTYPE3 e16\n",
		"A v64 o4 c8 @BF3 @BV64 @BTYPE3 e16\n",
	};
	for (const char *file : files) {
		SCOPED_TRACE(file);
		std::vector<float> loop = render(file, 100, 1.0f, true);
		for (int i = 0; i < pass; i++) {
			ASSERT_EQ(loop[pass + i], loop[i]) << i;
			ASSERT_EQ(loop[2 * pass + i], loop[i]) << i;
		}
	}
	// Within the pass the new second-voice type is heard.
	std::vector<float> changed = render(files[0], 40);
	std::vector<float> sine = render("A v64 @BF3 @BV64 @BTYPE3 o4 c8 e16\n", 40);
	EXPECT_NE(changed, sine);
	for (int i = 11025; i < pass - 600; i++) {
		ASSERT_EQ(changed[i], sine[i]) << i;
	}
}

TEST_F(MMLSynthesis, PiecesWithoutFramesReturn)
{
	const char *files[] = {"", "@D0 = 1 2\n@R0 {1 1 1 1 1}\n", "A\n", "A @R0 @R0 o5\nB\n",
		"A o4 c99999999999 d99999999999\n"};
	for (const char *file : files) {
		SCOPED_TRACE(file);
		test::write_file(dir / "piece.mml", file);
		std::unique_ptr<MML> p(new MML(dir / "piece.mml", true));
		Mixer_Capture capture;
		p->play(1.0f, true);
		for (float value : capture.frames(3)) {
			ASSERT_EQ(value, 0.0f);
		}
		EXPECT_FALSE(p->is_playing());
	}
	test::write_file(dir / "empty.mml", "");
	EXPECT_TRUE(MML(dir / "empty.mml", true).is_done());
}

} // namespace
