// The main thread plays, stops and destroys samples and changes the
// sound-effect volume while SDL's audio thread mixes them; the
// ThreadSanitizer build runs this one.
#include <memory>

#include <gtest/gtest.h>

#include "audio_fixtures.h"
#include "qel/audio/audio.h"
#include "qel/audio/sample.h"
#include "qel/core/quarn.h"

using qel::audio::Sample;

TEST(Stress, PlayAndStopWhileMixing)
{
	test::Engine_State engine_state;
	qel::util::JSON::Node *volume = test::configure_sfx_volume(1.0);
	// Short buffers, so that the callback runs often.
	ASSERT_TRUE(test::start_audio({"+samples", "64"}));
	test::Temp_Dir dir;
	test::write_file(dir / "a.wav", test::make_wav_float(44100, 2, test::sine(440, 44100, 300, 2)));
	std::vector<Sint16> tone = test::to_s16(test::sine(440, 22050, 500, 1));
	test::write_file(dir / "b.flac", test::make_flac(22050, 1, test::to_s32(tone)));

	test::write_file(dir / "c.wav", test::make_wav_float(44100, 2, std::vector<float>(20, 0.5f)));

	std::unique_ptr<Sample> a(new Sample(dir / "a.wav", true));
	std::unique_ptr<Sample> b(new Sample(dir / "b.flac", true));
	// Music, so pausing leaves it alone: done after one callback.
	Sample c(dir / "c.wav", true);
	for (int i = 0; i < 3000; i++) {
		switch (i % 7) {
		case 0:
			// Written directly, the volume counts from the next play on.
			qel::quarn::sfx_volume = (i % 5) / 4.0;
			a->play(i % 2 == 0);
			break;
		case 1:
			if (qel::audio::Sample_Instance *instance = b->play_stretched(0.5f, i % 100, 0, i % 2)) {
				if (i % 3 == 0) {
					Sample::stop_instance(instance);
				}
			}
			break;
		case 2:
			qel::audio::pause_sfx(i % 3 == 0);
			// As the settings overlay sets it.
			volume->set_double((i % 3) / 2.0);
			break;
		case 3:
			a->is_done();
			b->is_done();
			a->is_playing();
			break;
		case 4:
			b->stop_all();
			break;
		case 5:
			if (i % 50 == 5) {
				a.reset(new Sample(dir / "a.wav", true));
			}
			break;
		default:
			// Without the mutex, until the callback has run: the flags
			// that cross threads so are read and written meanwhile.
			if (i % 70 == 6) {
				ASSERT_TRUE(c.play(1.0f, false, 1));
				for (int spin = 0; !c.is_done() && spin < 10000000; spin++) {
					qel::audio::pause_sfx(spin % 2 == 0);
					if (spin % 64 == 0) {
						volume->set_double(spin % 128 == 0 ? 0.25 : 0.75);
					}
				}
				EXPECT_TRUE(c.is_done());
			}
		}
	}
	// The mixer still plays a sound to its end.
	qel::audio::pause_sfx(false);
	b->stop_all();
	ASSERT_TRUE(a->play(false));
	for (int wait = 0; wait < 5000 && !a->is_done(); wait++) {
		SDL_Delay(1);
	}
	EXPECT_TRUE(a->is_done());
	a.reset();
	b.reset();
	test::stop_audio();
}
