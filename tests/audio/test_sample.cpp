// Loading samples and starting, stopping and replacing their instances.
#include <memory>
#include <new>

#include <gtest/gtest.h>

#include "allocations.h"
#include "audio/context.h"
#include "audio_fixtures.h"
#include "qel/audio/audio.h"
#include "qel/audio/sample.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/core/zok.h"
#include "zok_writer.h"

using qel::audio::Sample;
using qel::audio::Sample_Instance;
using test::Mixer_Capture;

namespace {

// Files are written under the fixture's directory. played() expects nothing else to be on the
// playing list.
class Samples : public test::Audio_Test {
protected:
	std::string file(const std::string &name, const std::string &bytes)
	{
		std::string path = dir / name;
		test::write_file(path, bytes);
		return path;
	}

	// What the mixer sees of a sample: the instance that play starts.
	Sample_Instance played(Sample &sample)
	{
		// The helper plays, copies the one instance, then stops. The copy keeps its fields after
		// the list drops the original.
		EXPECT_TRUE(sample.play(false));
		EXPECT_EQ(playing().size(), 1u);
		Sample_Instance copy = *playing().back();
		sample.stop();
		return copy;
	}

	// An Ogg of 11025 mono frames at 22050 Hz, which is half a second.
	std::string ogg_22050() { return test::make_ogg(22050, 1, test::sine(440, 22050, 11025, 1)); }
};

// Returns the message of a qel error raised while loading, or "no error"; other exceptions pass
// through.
std::string error_of(const std::string &path, bool from_filesystem = true)
{
	try {
		Sample sample(path, from_filesystem);
	}
	catch (qel::util::Error &e) {
		return e.error_message;
	}
	return "no error";
}

} // namespace

TEST_F(Samples, WavBecomesStereoFloatAtTheDeviceRate)
{
	struct Case { const char *what; std::string wav; bool sixteen; int bits; unsigned length; };
	std::vector<Sint16> stereo = test::to_s16(test::sine(440, 44100, 1000, 2));
	std::vector<float> stereo_float = test::sine(440, 44100, 1000, 2);
	// 500 bytes of 8-bit mono at 11025 Hz become 500 × 4 = 2000 frames at 44100 Hz.
	std::string u8(500, '\x90');
	Case cases[] = {
		{"16-bit stereo", test::make_wav16(44100, 2, stereo), false, 32, 1000},
		{"16-bit stereo, 16-bit samples", test::make_wav16(44100, 2, stereo), true, 16, 1000},
		{"float stereo", test::make_wav_float(44100, 2, stereo_float), false, 32, 1000},
		{"float stereo, 16-bit samples", test::make_wav_float(44100, 2, stereo_float), true, 16, 1000},
		{"16-bit mono at 22050 Hz", test::make_wav16(22050, 1, test::to_s16(test::sine(440, 22050, 500, 1))),
			false, 32, 1000},
		{"8-bit mono at 11025 Hz", test::make_wav(11025, 1, 8, 1, u8), false, 32, 2000},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Each case restarts the device so that the +16bit-samples switch applies to its load.
		test::stop_audio();
		ASSERT_TRUE(test::start_audio(c.sixteen ? std::vector<std::string>{"+16bit-samples"} :
			std::vector<std::string>{}));
		Sample sample(file("sound.wav", c.wav), true);
		EXPECT_EQ(sample.get_frequency(), 44100);
		// Resampled lengths may be a frame or two off.
		EXPECT_NEAR(sample.get_length(), c.length, 2u);
		Sample_Instance instance = played(sample);
		EXPECT_EQ(instance.channels, 2);
		EXPECT_EQ(instance.bits, c.bits);
		EXPECT_EQ(instance.is_float, c.bits == 32);
		EXPECT_TRUE(instance.is_signed);
		EXPECT_EQ(instance.length, sample.get_length());
		EXPECT_EQ(instance.play_length, sample.get_length());
	}
}

TEST_F(Samples, ConvertedWavKeepsItsSound)
{
	std::vector<Sint16> values = {16384, -16384, 32767, -32768, 0, 8192};
	Sample sample(file("mono.wav", test::make_wav16(44100, 1, values)), true);
	// The capture is made before the play, so its first buffer starts at the sample's frame 0.
	Mixer_Capture mixer;
	ASSERT_TRUE(sample.play(false));
	std::vector<float> out = mixer.next();
	// SDL's conversion of 16 bits to float divides by 32768.
	for (size_t i = 0; i < values.size(); i++) {
		EXPECT_FLOAT_EQ(out[i], values[i] / 32768.0f);
	}
}

TEST_F(Samples, KindComesFromTheNameAnywhereInIt)
{
	// ".ogg" anywhere in the name chooses Ogg, despite the final ".wav".
	Sample ogg(file("boom.ogg.wav", ogg_22050()), true);
	EXPECT_EQ(ogg.get_frequency(), 22050);
	EXPECT_EQ(ogg.get_length(), 11025u);
	Sample_Instance instance = played(ogg);
	EXPECT_EQ(instance.bits, 16);
	EXPECT_EQ(instance.channels, 1);
	// Resampled: twice as long at the device rate.
	EXPECT_EQ(instance.play_length, 22050u);

	std::vector<Sint16> tone = test::to_s16(test::sine(440, 48000, 4800, 2));
	Sample flac(file("a.flac.sound", test::make_flac(48000, 2, test::to_s32(tone))), true);
	EXPECT_EQ(flac.get_frequency(), 48000);
	EXPECT_EQ(flac.get_length(), 4800u);
	// 4800 frames at 48000 Hz give 4800 × 44100 / 48000 = 4410.
	EXPECT_EQ(played(flac).play_length, 4410u);
}

TEST_F(Samples, LoadFailures)
{
	std::string missing = dir / "missing.wav";
	struct Case { const char *what; std::string path; std::string error; };
	Case cases[] = {
		{"missing file", missing, "Load error: Error loading " + missing},
		{"not a WAV", file("text.wav", std::string(1000, 't')), "Load error: SDL_LoadWAV_RW failed"},
		{"not Ogg", file("text.ogg", std::string(5000, 't')), "Input does not appear to be an Ogg bitstream.\n"},
		{"short, not Ogg", file("short.ogg", "tt"), "Done.\n"},
		{"not FLAC", file("text.flac", std::string(5000, 't')), "FLAC decoding failed: "},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		std::string error = error_of(c.path);
		// Only the start of each message is compared; the rest carries decoder detail.
		EXPECT_EQ(error.substr(0, c.error.size()), c.error);
	}
	EXPECT_TRUE(playing().empty());
}

TEST_F(Samples, WavThatRunsOutOfMemoryFreesWhatItHeld)
{
	// Mono 16 bits become stereo floats: the conversion asks for four times
	// the data at once.
	std::string path = file("long.wav", test::make_wav16(44100, 1, std::vector<Sint16>(100000, 1000)));
	// Both counters, SDL's and the test's, must be back where they were after the refusal.
	const int sdl_blocks = SDL_GetNumAllocations();
	const long blocks = test::live_blocks();
	bool refused = false;
	{
		// Blocks over 400000 bytes are refused. The file's data is 100000 frames × 2 bytes =
		// 200000, while the stereo float copy needs 800000.
		test::Allocation_Watch watch(400000);
		try {
			Sample sample(path, true);
		}
		catch (std::bad_alloc &) {
			refused = true;
		}
	}
	EXPECT_TRUE(refused);
	EXPECT_EQ(test::live_blocks(), blocks);
	EXPECT_EQ(SDL_GetNumAllocations(), sdl_blocks);
	// With the memory back, the same file loads.
	Sample sample(path, true);
	EXPECT_EQ(sample.get_length(), 100000u);
}

TEST_F(Samples, OggAndFlacThatRunOutOfMemoryLeaveNothingBehind)
{
	// Each block the load asks for is refused in turn, with all after it:
	// the first is the spec, with the stream open; in an empty FLAC the
	// only one after it is the decoded data.
	std::vector<Sint16> tone = test::to_s16(test::sine(440, 44100, 1000, 1));
	const std::string paths[] = {
		file("tone.ogg", ogg_22050()),
		file("tone.flac", test::make_flac(44100, 1, test::to_s32(tone))),
		file("empty.flac", test::make_flac(44100, 1, {})),
	};
	for (const std::string &path : paths) {
		SCOPED_TRACE(path);
		// The first granted blocks are let through and the rest refused. granted grows until the
		// load succeeds, and leftovers are checked after each refusal.
		for (long granted = 0;; granted++) {
			const int sdl_blocks = SDL_GetNumAllocations();
			const long blocks = test::live_blocks();
			// A fresh copy is made each round, since it is moved into the constructor.
			std::string name = path;
			bool refused = false;
			{
				test::Allocation_Watch watch(SIZE_MAX, granted);
				try {
					Sample sample(std::move(name), true);
				}
				catch (std::bad_alloc &) {
					refused = true;
				}
			}
			ASSERT_EQ(test::live_blocks(), blocks) << granted;
			ASSERT_EQ(SDL_GetNumAllocations(), sdl_blocks) << granted;
			if (!refused) {
				break;
			}
		}
	}
	// An empty FLAC loads with a length of 0.
	EXPECT_EQ(Sample(paths[2], true).get_length(), 0u);
}

TEST_F(Samples, DataFilesComeFromAudioSamples)
{
	std::vector<Sint16> tone = test::to_s16(test::sine(440, 44100, 1000, 1));
	std::vector<float> wav_values = test::sine(440, 44100, 700, 2);
	std::string archive = test::make_zok({
		{"audio/samples/tone.ogg", ogg_22050()},
		{"audio/samples/tone.flac", test::make_flac(44100, 1, test::to_s32(tone))},
		// Already what the mixer takes: its stream stays open.
		{"audio/samples/tone.wav", test::make_wav_float(44100, 2, wav_values)},
	});
	qel::quarn::zok = new qel::util::ZOK(reinterpret_cast<unsigned char *>(&archive[0]),
		static_cast<int>(archive.size()));
	{
		// false makes names be looked up in the archive under audio/samples/, as the error below
		// shows.
		Sample ogg("tone.ogg", false);
		Sample flac("tone.flac", false);
		Sample wav("tone.wav", false);
		EXPECT_EQ(ogg.get_length(), 11025u);
		EXPECT_EQ(flac.get_length(), 1000u);
		EXPECT_EQ(wav.get_length(), 700u);
		EXPECT_EQ(error_of("tone.mp3.wav", false), "File not found: audio/samples/tone.mp3.wav");
	}
	// Every stream went back to the archive.
	qel::quarn::error_level = 2;
	test::Stdout_Capture capture;
	delete qel::quarn::zok;
	qel::quarn::zok = nullptr;
	EXPECT_EQ(capture.stop(), "");
}

TEST_F(Samples, PlayReplacesAndStretchedAdds)
{
	Sample a(ramp_wav(1000, "a.wav"), true);
	Sample b(ramp_wav(1000, "b.wav"), true);
	// b loops, and a's second play replaces its first, so the list holds one instance of each.
	ASSERT_TRUE(b.play(true));
	ASSERT_TRUE(a.play(false));
	ASSERT_TRUE(a.play(0.5f, true));
	ASSERT_EQ(playing().size(), 2u);
	EXPECT_EQ(playing()[1]->volume, 0.5f);
	EXPECT_TRUE(playing()[1]->loop);

	// A length of 0 plays the whole 1000 frames, while 777 cuts the second instance short.
	Sample_Instance *first = a.play_stretched(1.0f, 10, 0, 0);
	Sample_Instance *second = a.play_stretched(0.25f, 20, 777, 1);
	ASSERT_EQ(playing().size(), 4u);
	EXPECT_EQ(first->play_length, 1000u);
	EXPECT_EQ(first->delay, 10u);
	EXPECT_FALSE(first->loop);
	EXPECT_EQ(second->play_length, 777u);
	EXPECT_EQ(second->type, 1);
	EXPECT_EQ(second->owner, &a);

	// stop_instance removes just that one instance.
	Sample::stop_instance(first);
	EXPECT_EQ(playing().size(), 3u);
	// A play replaces them all, stretched ones too.
	ASSERT_TRUE(a.play(false));
	EXPECT_EQ(playing().size(), 2u);
	// No longer in the list: left alone.
	Sample::stop_instance(second);
	EXPECT_EQ(playing().size(), 2u);
	// stop_all leaves b's instance alone.
	a.stop_all();
	ASSERT_EQ(playing().size(), 1u);
	EXPECT_TRUE(b.is_playing());
	EXPECT_FALSE(a.is_playing());
}

TEST_F(Samples, DoneOnlyAfterTheEnd)
{
	// With 600 frames, one 512-value buffer leaves 88 to play, and the second buffer ends it.
	Sample sample(ramp_wav(600), true);
	EXPECT_FALSE(sample.is_done());
	for (bool stretched : {false, true}) {
		SCOPED_TRACE(stretched);
		Mixer_Capture mixer;
		ASSERT_TRUE(stretched ? sample.play_stretched(1.0f, 0, 0, 0) != nullptr : sample.play(false));
		mixer.next();
		EXPECT_FALSE(sample.is_done());
		mixer.next();
		EXPECT_TRUE(sample.is_done());
		// The finished instance stays, and keeps telling so.
		ASSERT_TRUE(sample.play_stretched(1.0f, 0, 0, 0));
		EXPECT_FALSE(sample.is_done());
		mixer.next();
		EXPECT_TRUE(sample.is_done());
		sample.stop_all();
		// With no instances left, none has finished.
		EXPECT_FALSE(sample.is_done());
	}
	// A looping instance is never done.
	Mixer_Capture mixer;
	ASSERT_TRUE(sample.play(true));
	mixer.frames(4);
	EXPECT_FALSE(sample.is_done());
}

TEST_F(Samples, DestroyingAPlayingSampleStopsItsInstances)
{
	Sample keep(ramp_wav(100, "keep.wav"), true);
	ASSERT_TRUE(keep.play(true));
	{
		Sample gone(ramp_wav(100, "gone.wav"), true);
		ASSERT_TRUE(gone.play(true));
		ASSERT_TRUE(gone.play_stretched(1.0f, 0, 50, 0));
		EXPECT_EQ(playing().size(), 3u);
	}
	ASSERT_EQ(playing().size(), 1u);
	EXPECT_EQ(playing()[0]->owner, &keep);
	// The device's own thread goes on mixing what is left.
	SDL_Delay(30);
	EXPECT_TRUE(keep.is_playing());
}

TEST(Muted, NothingLoadsOrPlays)
{
	test::Engine_State engine_state;
	// Set before the start to show that a muted start leaves it unchanged.
	qel::quarn::samplerate = 1234;
	ASSERT_TRUE(test::start_audio({"+mute"}));
	EXPECT_TRUE(qel::audio::internal::audio_context.mute);
	EXPECT_EQ(qel::audio::internal::audio_context.device_spec.freq, 0);
	EXPECT_EQ(qel::quarn::samplerate, 1234);
	{
		// When muted, even a missing file loads, empty, without throwing.
		Sample sample("/no/such/file.wav", true);
		EXPECT_EQ(sample.get_length(), 0u);
		EXPECT_EQ(sample.get_frequency(), 0);
		EXPECT_FALSE(sample.play(true));
		EXPECT_EQ(sample.play_stretched(1.0f, 0, 0, 0), nullptr);
		EXPECT_FALSE(sample.is_playing());
		EXPECT_TRUE(qel::audio::internal::audio_context.playing_sample_instances.empty());
	}
	EXPECT_EQ(qel::audio::samples_to_millis(100, -1), 0);
	test::stop_audio();
}
