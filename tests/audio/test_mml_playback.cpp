// Playing pieces: pause, resume, stop, volumes, sound-effect pausing, sample
// triggers, the music and the pass counting of "+mml_loops".
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/mml_loader.h"
#include "allocations.h"
#include "audio/mixer.h"
#include "audio/mml_track.h"
#include "audio_fixtures.h"
#include "qel/audio/audio.h"
#include "qel/audio/mml.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/core/zok.h"
#include "zok_writer.h"

using qel::audio::MML;
using test::Mixer_Capture;

namespace {

// Two tracks of equal length in note values, four eighths against two quarters, so neither ends in
// a tail rest.
const char *tune = "A o4 c8 d8 e8 f8\nB o3 g4 a4\n";

// Every test hears its piece through the fixture's capture. The capture is dropped before the
// device stops and made again after it starts, the order that SetUp, TearDown and restart_audio
// all keep.
class MMLPlayback : public test::Audio_Test {
protected:
	// The device's own thread mixes nothing while a test runs.
	void SetUp() override
	{
		test::Audio_Test::SetUp();
		mixer.reset(new Mixer_Capture());
	}

	void TearDown() override
	{
		mixer.reset();
		test::Audio_Test::TearDown();
	}

	// A failed start ends only this helper, because a fatal gtest assertion returns from the
	// function it is in. The calling test then goes on with a null capture.
	void restart_audio(const std::vector<std::string> &args)
	{
		mixer.reset();
		test::stop_audio();
		ASSERT_TRUE(test::start_audio(args));
		mixer.reset(new Mixer_Capture());
	}

	// Each call loads a new piece over the text's bytes. SDL_RWFromConstMem does not copy them, so
	// the text must stay alive while the constructor reads it.
	std::unique_ptr<MML> piece(const std::string &text)
	{
		return std::unique_ptr<MML>(
			new MML(SDL_RWFromConstMem(text.data(), static_cast<int>(text.size())), true));
	}

	// A buffer is 512 mono values, as the silence checks below count them: capture(3) is 1536
	// values.
	std::vector<float> capture(int buffers)
	{
		return mixer->frames(buffers);
	}

	// a is taken by value, so the caller's first half is left as it was.
	static std::vector<float> join(std::vector<float> a, const std::vector<float> &b)
	{
		a.insert(a.end(), b.begin(), b.end());
		return a;
	}

	// A constant mono WAV of the device's format, so the mixer plays it as it is.
	std::string constant_wav(int frames, float value)
	{
		// The name is always the same, so a second call overwrites the first file.
		std::string path = dir / "hit.wav";
		test::write_file(path, test::make_wav_float(44100, 1, std::vector<float>(frames, value)));
		return path;
	}

	std::unique_ptr<Mixer_Capture> mixer;
};

TEST_F(MMLPlayback, PauseResumesWhereItStoodAndStopGoesBack)
{
	std::vector<float> whole;
	{
		// The reference is 30 buffers of a fresh piece, destroyed at the brace so that only one
		// piece plays afterwards.
		std::unique_ptr<MML> p = piece(tune);
		p->play(1.0f, false);
		whole = capture(30);
	}
	std::unique_ptr<MML> p = piece(tune);
	p->play(1.0f, false);
	// The test plays 12 buffers, pauses for 3 silent ones, then plays 18 more. Since 12 + 18 = 30,
	// the result matches the reference only if pause kept the position.
	std::vector<float> first = capture(12);
	p->pause();
	EXPECT_FALSE(p->is_playing());
	EXPECT_EQ(capture(3), std::vector<float>(3 * 512, 0.0f));
	p->play(1.0f, false);
	EXPECT_TRUE(p->is_playing());
	EXPECT_EQ(join(first, capture(18)), whole);

	p->stop();
	EXPECT_FALSE(p->is_playing());
	// Stopped is not done. Done is reached only by playing to the end, as the 60 extra buffers
	// below do without looping.
	EXPECT_FALSE(p->is_done());
	p->play(1.0f, false);
	EXPECT_EQ(capture(30), whole);
	// Playing a playing piece starts it again.
	p->play(1.0f, false);
	EXPECT_EQ(capture(30), whole);
	capture(60);
	EXPECT_TRUE(p->is_done());
	EXPECT_FALSE(p->is_playing());
}

TEST_F(MMLPlayback, PlayingAgainDropsTheOldEchoes)
{
	// R0 has 2 echoes of kind 1 with delay 100 and volumes from 255 down to 128. The region opens
	// before the notes and closes after them.
	const std::string text = "@R0 {2 1 100 255 128}\nA @F0 @R0 o4 c8 e8 @R0\n";
	std::vector<float> fresh;
	{
		std::unique_ptr<MML> p = piece(text);
		p->play(0.3f, false);
		fresh = capture(60);
	}
	std::unique_ptr<MML> p = piece(text);
	p->play(0.3f, false);
	// Twenty buffers in, echoes of the first notes are still pending. The replay must still match
	// a piece that never played.
	capture(20);
	p->play(0.3f, false);
	EXPECT_EQ(capture(60), fresh);
	// After a stop the first pass has no echoes.
	std::vector<float> dry;
	{
		std::unique_ptr<MML> d = piece("A @F0 o4 c8 e8\n");
		d->play(0.3f, false);
		dry = capture(40);
	}
	p->stop();
	p->play(0.3f, false);
	EXPECT_EQ(capture(40), dry);
}

TEST_F(MMLPlayback, VolumesAndTheSoundEffectPause)
{
	// The three tracks share the volume: 0.9 / 3 = 0.3 for the first, high pulse frame, and the
	// rests add nothing.
	std::unique_ptr<MML> p = piece("A o4 a\nB r\nC r\n");
	p->play(0.9f, false);
	EXPECT_FLOAT_EQ(p->get_master_volume(), 0.9f);
	EXPECT_FLOAT_EQ(capture(1)[0], 0.3f);
	p->set_master_volume(0.3f);
	// 0.3 / 3 = 0.1. fabs is needed because the pulse may be in its low half at this frame.
	EXPECT_FLOAT_EQ(std::fabs(capture(1)[0]), 0.1f);
	// A piece without tracks that was never played reports a master volume of 1.
	EXPECT_FLOAT_EQ(piece("@D0 = 1\n")->get_master_volume(), 1.0f);

	// Replaying starts over, which gives a two-buffer reference from the start.
	p->play(0.9f, false);
	std::vector<float> whole = capture(2);
	// Sound effects paused: the piece keeps its place, one that does not
	// pause with them goes on.
	std::unique_ptr<MML> music = piece("A o4 a\n");
	music->set_pause_with_sfx(false);
	p->play(0.9f, false);
	std::vector<float> first = capture(1);
	music->play(1.0f, false);
	qel::audio::pause_sfx(true);
	std::vector<float> paused = capture(1);
	// Only the music sounds: its one track at volume 1 gives 1.0, and p gives nothing.
	EXPECT_EQ(paused[0], 1.0f);
	music->stop();
	EXPECT_EQ(capture(1), std::vector<float>(512, 0.0f));
	qel::audio::pause_sfx(false);
	EXPECT_EQ(join(first, capture(1)), whole);
}

TEST_F(MMLPlayback, MutedPiecesLoadAndStaySilent)
{
	restart_audio({"+mute"});
	EXPECT_EQ(qel::audio::noise_skip, 1.0f);
	std::unique_ptr<MML> p = piece(tune);
	p->play(true);
	EXPECT_FALSE(p->is_playing());
	// loaded_mml holds each live piece, and destroying the piece removes it.
	EXPECT_EQ(MML::loaded_mml.size(), 1u);
	p.reset();
	EXPECT_TRUE(MML::loaded_mml.empty());
}

TEST_F(MMLPlayback, TheDeviceThreadPlaysAPieceToItsEnd)
{
	std::unique_ptr<MML> p = piece("A o4 c64\n");
	p->play(1.0f, false);
	// Without the capture the device thread does the mixing; the loop waits up to about two
	// seconds.
	mixer.reset();
	for (int i = 0; i < 2000 && !p->is_done(); i++) {
		SDL_Delay(1);
	}
	EXPECT_TRUE(p->is_done());
	EXPECT_FALSE(p->is_playing());
	mixer.reset(new Mixer_Capture());
}

TEST_F(MMLPlayback, MixingAllocatesNothing)
{
	std::unique_ptr<MML> p = piece("@VAS0 = 255 128 64\n@PA0 = 200 300\n"
		"A @VAS0 l16 o4 c d e f g a b @VAS0 @PA0 c @PA0\nB @TYPE1 o2 c8 r8\n");
	p->play(1.0f, true);
	// The first pass makes each curve's interpolator once.
	capture(100);
	// One buffer of 512 floats, passed as 2048 bytes, the way an SDL callback receives it.
	std::vector<float> out(512);
	test::Allocation_Watch watch;
	for (int i = 0; i < 200; i++) {
		qel::audio::internal::audio_callback(nullptr, reinterpret_cast<Uint8 *>(out.data()),
			static_cast<int>(out.size() * sizeof(float)));
	}
	EXPECT_EQ(watch.largest(), 0u);
}

TEST(MMLDevice, PiecesLoadWhenTheDeviceCannotOpen)
{
	test::Engine_State engine_state;
	// With no arguments start fails, yet loading still works without a device.
	qel::quarn::argc = 0;
	qel::quarn::argv = nullptr;
	qel::quarn::error_level = 0;
	qel::audio::static_start();
	EXPECT_FALSE(qel::audio::start());
	const std::string text = "@PN0 = a4\nA o4 a\n";
	{
		MML p(SDL_RWFromConstMem(text.data(), static_cast<int>(text.size())), true);
		EXPECT_EQ(MML::loaded_mml.size(), 1u);
		// The pitch tables are filled without a device: a in octave 4 is 440 Hz.
		EXPECT_EQ(qel::audio::note_pitches[9][4], 440.0f);
		EXPECT_EQ(qel::audio::noise_skip, 1.0f);
		p.play(true);
		EXPECT_FALSE(p.is_playing());
	}
	qel::audio::end();
}

TEST_F(MMLPlayback, SampleTriggersSoundInsteadOfTheVoice)
{
	std::string hit = constant_wav(300, 0.25f);
	std::unique_ptr<MML> p = piece("@S0 {" + hit + "}\nA @S0 o4 c16 @S0 r16\n");
	p->play(1.0f, true);
	std::vector<float> out = capture(44);
	// c16 and r16 each last 5512 frames, since a quarter is 22050, so a pass is 11024 frames and
	// 44 buffers hold two passes.
	const int pass = 2 * 5512;
	for (int i = 0; i < pass; i++) {
		// The sample, not the voice, then the rest; again at the loop's frame.
		float expected = i < 300 ? 0.25f : 0.0f;
		ASSERT_EQ(out[i], expected) << i;
		ASSERT_EQ(out[i + pass], expected) << i;
	}
	p->pause();
	// Pausing the piece also takes its sample instances off the playing list.
	EXPECT_TRUE(playing().empty());
}

TEST_F(MMLPlayback, MusicIsReplacedAndResumed)
{
	std::string archive = test::make_zok({
		{"audio/mml/title.mml", tune},
		{"audio/mml/other.mml", "A o5 c\n"},
	});
	// zok is deleted at the end of the test, before archive goes out of scope.
	qel::quarn::zok = new qel::util::ZOK(reinterpret_cast<unsigned char *>(&archive[0]),
		static_cast<int>(archive.size()));
	qel::quarn::music_volume = 1.0;
	std::vector<float> whole;
	{
		qel::audio::play_music("title.mml");
		whole = capture(40);
		qel::audio::stop_music();
	}
	// stop_music keeps the piece, so quarn::music still points to it.
	MML *title = qel::quarn::music;
	ASSERT_NE(title, nullptr);
	EXPECT_EQ(title->get_name(), "title.mml");
	qel::audio::play_music("title.mml");
	std::vector<float> first = capture(10);
	// The same name while it plays does nothing; after a pause it resumes.
	qel::audio::play_music("title.mml");
	first = join(first, capture(10));
	qel::audio::pause_music();
	EXPECT_EQ(capture(2), std::vector<float>(1024, 0.0f));
	qel::audio::play_music("title.mml");
	// Resuming reuses the same object rather than loading it again.
	EXPECT_EQ(qel::quarn::music, title);
	EXPECT_EQ(join(first, capture(20)), whole);
	// It loops, and does not pause with the sound effects.
	qel::audio::pause_sfx(true);
	// Silence here would mean the music had paused along with the sound effects.
	EXPECT_NE(capture(40), std::vector<float>(40 * 512, 0.0f));
	qel::audio::pause_sfx(false);

	qel::audio::play_music("other.mml");
	ASSERT_NE(qel::quarn::music, nullptr);
	EXPECT_EQ(qel::quarn::music->get_name(), "other.mml");
	EXPECT_TRUE(qel::quarn::music->is_playing());
	// A missing name throws after the current piece is dropped: music is null and no piece is left
	// loaded.
	EXPECT_THROW(qel::audio::play_music("missing.mml"), qel::util::FileNotFoundError);
	EXPECT_EQ(qel::quarn::music, nullptr);
	EXPECT_TRUE(MML::loaded_mml.empty());
	delete qel::quarn::zok;
	qel::quarn::zok = nullptr;
}

TEST_F(MMLPlayback, ErrorsWhileMixingAreLoggedAndPassedOn)
{
	std::unique_ptr<MML> p = piece(tune);
	std::vector<float> big(1 << 16);
	p->play(1.0f, false);
	// Level 2 prints the failure, which the log then shows.
	qel::quarn::error_level = 2;
	test::Stdout_Capture log;
	// 65536 values is more than the mix buffer holds, so the error is logged and then rethrown.
	EXPECT_THROW(MML::mix(big.data(), 1 << 16, false), qel::util::Error);
	EXPECT_NE(log.stop().find("MML failure (The MML mix buffer is too small., ).\n"),
		std::string::npos);
}

TEST_F(MMLPlayback, EchoesNeverLoopWhilePassesAreCounted)
{
	// At 32768 Hz a pass is four buffers, so that every pass meets the
	// same buffer edges: echo volumes change once a buffer.
	restart_audio({"+mml_loops", "100", "+freq", "32768"});
	// The pass arithmetic below holds only at this rate.
	ASSERT_EQ(qel::quarn::samplerate, 32768);
	std::unique_ptr<MML> p = piece("@R0 {1 1 20 255 255}\nA @F0 @R0 t240 o4 c16 @R0\n");
	p->play(0.2f, false);
	// For t240 o4 c16 at 32768 Hz, a quarter is 8192 frames and a sixteenth is 2048, which is four
	// buffers of 512.
	const int pass = 2048;
	std::vector<float> out = capture(24);
	for (int i = 0; i < pass; i++) {
		// Passes 3 and 6 must equal pass 2, which already carries pass 1's echo. Pass 1 has no
		// echo before it, so it is not compared.
		ASSERT_EQ(out[i + 2 * pass], out[i + pass]) << i;
		ASSERT_EQ(out[i + 5 * pass], out[i + pass]) << i;
	}
	// 24 buffers are 6 passes, and the one track takes one count per pass, so 100 falls to 94. In
	// the loader test, 2 loops over 3 tracks gave 6.
	EXPECT_EQ(qel::audio::mml_loops, 100 - 6);
}

TEST_F(MMLPlayback, PassCountEndsTheProcessOnTheMainThread)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// Two tracks and 2 loops give 4 counts. A c16 pass is 5512 frames, under 11 buffers, so 30
	// buffers use up the count and SDL_QUIT must be queued. Exit codes 2 and 3 mark the paths
	// where the process did not end as expected.
	EXPECT_EXIT(
		{
			restart_audio({"+mml_loops", "2"});
			SDL_InitSubSystem(SDL_INIT_EVENTS);
			std::unique_ptr<MML> p = piece("A o4 c16\nB o4 e16\n");
			p->play(1.0f, false);
			capture(30);
			SDL_Event event;
			if (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) != 1) {
				exit(2);
			}
			// The audio thread never ends the process; the next call does.
			capture(10);
			p->stop();
			exit(3);
		},
		testing::ExitedWithCode(0), "");
}

} // namespace
