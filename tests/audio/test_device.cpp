// Opening and closing the device, its options, and the module's life cycle.
#include <gtest/gtest.h>

#include "audio/context.h"
#include "audio_fixtures.h"
#include "engine_state.h"
#include "qel/audio/audio.h"
#include "qel/audio/mml.h"
#include "qel/audio/sample.h"
#include "qel/core/quarn.h"

using qel::audio::internal::audio_context;

namespace {

// Sets error_level to 2 so the format line is logged, and captures stdout only around the start,
// so the returned log holds just what starting printed.
std::string start_log(const std::vector<std::string> &args, bool *started)
{
	qel::quarn::error_level = 2;
	test::Stdout_Capture capture;
	*started = test::start_audio(args);
	return capture.stop();
}

// Holds an Engine_State per test but starts nothing; each test starts and stops the audio itself.
class Device : public testing::Test {
	test::Engine_State engine_state;
};

} // namespace

TEST_F(Device, DefaultsAndOptions)
{
	struct Case { std::vector<std::string> args; int rate; SDL_AudioFormat format; int frames; };
	Case cases[] = {
		{{}, 44100, AUDIO_F32LSB, 512},
		{{"+freq", "22050", "+samples", "1024", "-float-samples"}, 22050, AUDIO_S16LSB, 1024},
		{{"-float-samples", "+float-samples", "+samples", "256"}, 44100, AUDIO_F32LSB, 256},
		// A valued option with nothing after it keeps its default.
		{{"+freq"}, 44100, AUDIO_F32LSB, 512},
	};
	// Each case starts and stops its own device. In the third case the later "+float-samples" wins
	// over "-float-samples".
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::PrintToString(c.args));
		bool started;
		std::string log = start_log(c.args, &started);
		ASSERT_TRUE(started);
		const SDL_AudioSpec &spec = audio_context.device_spec;
		EXPECT_EQ(spec.freq, c.rate);
		EXPECT_EQ(spec.format, c.format);
		EXPECT_EQ(spec.channels, 1);
		EXPECT_EQ(spec.samples, c.frames);
		EXPECT_EQ(qel::quarn::samplerate, c.rate);
		char expected[200];
		// The log must match exactly, with the format in hex. For the second case that is 0x8010
		// at 22050 Hz with 1024 samples.
		snprintf(expected, sizeof(expected), "Audio format=0x%x, frequency=%d Hz, buffer size=%d samples.\n",
			c.format, c.rate, c.frames);
		EXPECT_EQ(log, expected);
		test::stop_audio();
	}
}

TEST_F(Device, BufferFramesBeyondSixteenBitsAreClampedAndLogged)
{
	struct Case { const char *frames; int granted; const char *message; };
	// 65535 is the largest value the 16-bit samples field of SDL_AudioSpec holds. Requests above
	// it are clamped, with a warning logged before the format line.
	Case cases[] = {
		{"65535", 65535, ""},
		{"65536", 65535, "+samples 65536 is beyond what an audio buffer holds; using 65535.\n"},
		{"1048832", 65535, "+samples 1048832 is beyond what an audio buffer holds; using 65535.\n"},
	};
	test::Temp_Dir dir;
	test::write_file(dir / "a.wav", test::make_wav_float(44100, 2, std::vector<float>(2 * 100, 0.25f)));
	for (const Case &c : cases) {
		SCOPED_TRACE(c.frames);
		bool started;
		std::string log = start_log({"+samples", c.frames}, &started);
		ASSERT_TRUE(started);
		EXPECT_EQ(audio_context.device_spec.samples, c.granted);
		// An rfind at 0 checks that the log starts with the message; the first case's empty
		// message always matches.
		EXPECT_EQ(log.rfind(c.message, 0), 0u) << log;
		EXPECT_NE(log.find("buffer size=65535 samples.\n"), std::string::npos) << log;
		// The mix buffers hold what the device asks for.
		{
			qel::audio::Sample sample(dir / "a.wav", true);
			test::Mixer_Capture mixer;
			ASSERT_TRUE(sample.play(true));
			// Index 65534 is the last value of a 65535-frame mono buffer, so 0.25 there shows the
			// mix fills the whole clamped buffer.
			EXPECT_EQ(mixer.next()[65534], 0.25f);
		}
		test::stop_audio();
	}
}

TEST_F(Device, FailureToOpenLeavesItMuted)
{
	// There is no command line and no SDL audio init, so the device open inside start has to fail.
	qel::quarn::argc = 0;
	qel::quarn::argv = nullptr;
	// Without SDL's audio there is no device to open.
	qel::quarn::error_level = 2;
	qel::audio::static_start();
	test::Stdout_Capture capture;
	EXPECT_FALSE(qel::audio::start());
	std::string log = capture.stop();
	EXPECT_EQ(log.rfind("audio::start failed: ", 0), 0u) << log;
	EXPECT_TRUE(audio_context.mute);
	EXPECT_EQ(audio_context.device_spec.freq, 0);
	qel::audio::Sample sample("/no/such/file.wav", true);
	// Once the module is muted, play on a sample whose file does not exist returns false.
	EXPECT_FALSE(sample.play(false));
	qel::audio::end();
}

TEST_F(Device, EndTwiceAndSamplesThatOutliveIt)
{
	qel::audio::MML *not_music = reinterpret_cast<qel::audio::MML *>(&audio_context);
	// start_audio must reset quarn::music to nullptr, as the next check shows.
	qel::quarn::music = not_music;
	ASSERT_TRUE(test::start_audio());
	EXPECT_EQ(qel::quarn::music, nullptr);
	test::Temp_Dir dir;
	std::vector<float> values = test::sine(440, 44100, 100, 2);
	test::write_file(dir / "a.wav", test::make_wav_float(44100, 2, values));
	qel::audio::Sample *sample = new qel::audio::Sample(dir / "a.wav", true);
	ASSERT_TRUE(sample->play(true));
	ASSERT_TRUE(sample->play_stretched(1.0f, 0, 10, 0));

	// end with a sample still playing empties the playing list and clears the mutex. The second
	// end must then do nothing more.
	qel::audio::end();
	EXPECT_TRUE(audio_context.playing_sample_instances.empty());
	EXPECT_EQ(audio_context.mutex, nullptr);
	qel::audio::end();
	// No device: plays do nothing, and the sample still goes cleanly.
	EXPECT_FALSE(sample->play(true));
	EXPECT_FALSE(sample->is_playing());
	delete sample;
	// SDL_Quit is called directly, since stop_audio would end the module a third time.
	SDL_Quit();
}

TEST_F(Device, SecondRunPlaysAgain)
{
	test::Temp_Dir dir;
	std::vector<float> values(2 * 100, 0.25f);
	test::write_file(dir / "a.wav", test::make_wav_float(44100, 2, values));
	// Two start and stop cycles in one process, checking that a stopped module starts again and
	// mixes 0.25.
	for (int run = 0; run < 2; run++) {
		SCOPED_TRACE(run);
		ASSERT_TRUE(test::start_audio());
		{
			qel::audio::Sample sample(dir / "a.wav", true);
			test::Mixer_Capture mixer;
			ASSERT_TRUE(sample.play(false));
			EXPECT_EQ(mixer.next()[0], 0.25f);
		}
		test::stop_audio();
	}
}

TEST_F(Device, MillisecondsAndFrames)
{
	ASSERT_TRUE(test::start_audio({"+freq", "22050"}));
	// At 22050 Hz, 10 ms is 220.5 frames truncated to 220, and -100 ms gives -2205.
	EXPECT_EQ(qel::audio::millis_to_samples(1000), 22050);
	EXPECT_EQ(qel::audio::millis_to_samples(10), 220);
	EXPECT_EQ(qel::audio::millis_to_samples(-100), -2205);
	EXPECT_EQ(qel::audio::samples_to_millis(22050, -1), 1000);
	// 100 frames at 22050 Hz is about 4.5 ms, truncated to 4. A rate of -1 uses the device's
	// 22050, while the later calls pass 44100 explicitly.
	EXPECT_EQ(qel::audio::samples_to_millis(100, -1), 4);
	EXPECT_EQ(qel::audio::samples_to_millis(44100, 44100), 1000);
	EXPECT_EQ(qel::audio::samples_to_millis(441, 44100), 10);
	test::stop_audio();
}
