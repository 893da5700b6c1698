// The mixing callback, captured exactly by calling it with the audio mutex held.
#include <cmath>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "audio/context.h"
#include "audio/mixer.h"
#include "audio_fixtures.h"
#include "qel/audio/audio.h"
#include "qel/audio/sample.h"
#include "qel/core/interp.h"
#include "qel/core/quarn.h"

using qel::audio::Sample;
using qel::audio::Sample_Instance;
using test::Mixer_Capture;

namespace {

// Frames per mix call: every test reads and checks its output in chunks of this many frames, and
// expected_output splits its result the same way.
const int buffer = 512;

// Adds raw_instance, which lets a test put data of any SDL layout straight into the playing list
// without a Sample to decode it.
class Mixer : public test::Audio_Test {
protected:
	// An instance of raw data in any SDL format, looping, added to the list.
	Sample_Instance *raw_instance(const std::vector<Uint8> &bytes, SDL_AudioFormat format,
		int channels = 1)
	{
		// Allocated here and handed to the playing list; the tests that use it end it with
		// Sample::stop_instance.
		Sample_Instance *instance = new Sample_Instance();
		*instance = Sample_Instance();
		// The instance points into the caller's vector and keeps no copy, so that vector must
		// outlive the instance.
		instance->data = const_cast<Uint8 *>(bytes.data());
		instance->bits = SDL_AUDIO_BITSIZE(format);
		instance->bytes = instance->bits / 8;
		// Length in frames, not values: for example, 6000 bytes of stereo 16-bit data give 6000 /
		// 2 / 2 = 1500 frames.
		instance->length = static_cast<unsigned>(bytes.size() / instance->bytes / channels);
		instance->play_length = instance->length;
		instance->loop = true;
		instance->volume = 1.0f;
		instance->master_volume = 1.0f;
		instance->is_float = SDL_AUDIO_ISFLOAT(format);
		instance->is_signed = SDL_AUDIO_ISSIGNED(format);
		instance->swap = SDL_AUDIO_ISBIGENDIAN(format);
		// half is 2^(bits-1), so 16-bit data gets limits of 32767 and -32768, while float data
		// keeps -1 to 1.
		double half = std::ldexp(1.0, instance->bits - 1);
		instance->max_sample = instance->is_float ? 1.0f : static_cast<float>(half - 1);
		instance->min_sample = instance->is_float ? -1.0f : static_cast<float>(-half);
		instance->channels = channels;
		// The lock is taken because the callback reads this list, and the device's own thread can
		// call it at any time.
		qel::audio::internal::lock_audio();
		playing().push_back(instance);
		qel::audio::internal::unlock_audio();
		return instance;
	}
};

// Copies the values' bytes as they are in memory, in host byte order, with no conversion.
template <typename T>
std::vector<Uint8> bytes_of(const std::vector<T> &values)
{
	std::vector<Uint8> out(values.size() * sizeof(T));
	memcpy(out.data(), values.data(), out.size());
	return out;
}

// One instance as the mixing rules play it on the mono device.
struct Expected {
	// Only the first channel of each frame is ever read, because the device is mono.
	std::vector<double> values; // interleaved, in -1..1
	int channels = 1;
	// Counted in output frames. When it differs from the data's frame count, the instance is
	// resampled.
	unsigned play_length = 0;
	// The number of output frames already played, which lets a test start partway through.
	unsigned position = 0;
	// Output frames of silence before the first frame plays.
	unsigned delay = 0;
	bool loop = false;
};

// The mono device's output of that instance alone over whole buffers, pass
// by pass. A resampled pass starts with the spline interpolator (a million
// steps from one frame to the next) through the frames around each
// position, and keeps to the nearest frame from a position at the data's
// first frames on. Neighbours are frames of the same channel, the first or
// last one where the data ends; positions step by the ratio of the lengths
// in double precision.
std::vector<double> expected_output(Expected e, int buffers)
{
	// For example, 5000 frames played over 10000 output frames give a step of 0.5 data frames per
	// output frame.
	const size_t length = e.values.size() / e.channels;
	const double step = static_cast<double>(length) / e.play_length;
	// Reads channel 0 of a frame. Frames past the end clamp to the last one. frame - 1 is only
	// asked for once interpolation is on, and that needs f >= 1, so it never wraps.
	auto value = [&](size_t frame) {
		return e.values[std::min(frame, length - 1) * e.channels];
	};
	qel::math::I_Hermite hermite;
	// Zero-filled, so the delay and the frames after a non-looping end stay silent.
	std::vector<double> out(static_cast<size_t>(buffers) * buffer, 0.0);
	for (int b = 0; b < buffers; b++) {
		double *to = &out[static_cast<size_t>(b) * buffer];
		// A delay that covers the whole buffer uses the buffer up. For example, a delay of 700
		// skips the first buffer, and the second then starts at frame 188.
		if (e.delay >= static_cast<unsigned>(buffer)) {
			e.delay -= buffer;
			continue;
		}
		unsigned o = e.delay;
		e.delay = 0;
		// Each pass runs until the buffer is full or play_length is reached. Looping resets
		// position to 0, so a loop shorter than a buffer can take several passes in one buffer.
		while (o < static_cast<unsigned>(buffer) && e.position < e.play_length) {
			unsigned k = std::min(buffer - o, e.play_length - e.position);
			const bool resampled = length != e.play_length;
			// Interpolation starts on for each resampled pass. Once a position lands on the first
			// frames, it stays off for the rest of that pass, so a pass from position 0 plays
			// nearest frames throughout.
			bool interpolate = resampled;
			for (unsigned i = 0; i < k; i++) {
				// Computed in double. With position 512 and step 0.5, p goes 256.0, 256.5, 257.0,
				// and so on.
				double p = resampled ? (e.position + i) * step : e.position + i;
				size_t f = static_cast<size_t>(p);
				// For mono data this covers frames 0 and 1; with two or more channels, only frame
				// 0.
				if (f * e.channels <= 1) {
					interpolate = false;
				}
				if (!interpolate) {
					to[o + i] = value(f);
					continue;
				}
				// The four neighbours are f-1 to f+2 of channel 0. value() clamps them at the end
				// of the data.
				hermite.start(static_cast<float>(value(f - 1)), static_cast<float>(value(f)),
					static_cast<float>(value(f + 1)), static_cast<float>(value(f + 2)), 1000000);
				// The fraction is given in millionths: p = 256.5 steps 500000 of the 1000000.
				hermite.interpolate(static_cast<int>((p - f) * 1000000));
				to[o + i] = hermite.get_value();
			}
			e.position += k;
			o += k;
			// Looping starts the next pass at frame 0, which turns interpolation off again for
			// that pass.
			if (e.loop && e.position >= e.play_length) {
				e.position = 0;
			}
		}
	}
	return out;
}

} // namespace

TEST_F(Mixer, RampAtTheDeviceRateEndsInZerosAndDone)
{
	Sample sample(ramp_wav(1000), true);
	Mixer_Capture mixer;
	ASSERT_TRUE(sample.play(false));
	ASSERT_EQ(playing().size(), 1u);
	EXPECT_EQ(playing()[0]->play_length, 1000u);

	// The first buffer is taken on its own so the test can check that the sample is not yet done
	// after it.
	std::vector<float> first = mixer.next();
	EXPECT_FALSE(sample.is_done());
	std::vector<float> out = mixer.frames(2);
	// Putting the first buffer back in front makes each index an absolute frame: 1000 ramp frames,
	// then 536 zeros up to 3 * 512.
	out.insert(out.begin(), first.begin(), first.end());
	// The stereo sample gives the mono device its first channel.
	for (int i = 0; i < 3 * buffer; i++) {
		ASSERT_EQ(out[i], i < 1000 ? ramp(i) : 0.0f) << "frame " << i;
	}
	EXPECT_TRUE(sample.is_done());
	// A finished instance stays, adds nothing, and keeps the sample done.
	EXPECT_TRUE(sample.is_playing());
	EXPECT_EQ(mixer.next(), std::vector<float>(buffer, 0.0f));
	EXPECT_TRUE(sample.is_done());
	sample.stop_all();
	EXPECT_FALSE(sample.is_done());
	EXPECT_FALSE(sample.is_playing());
}

TEST_F(Mixer, DelayStartsAtItsFrame)
{
	Sample sample(ramp_wav(2000), true);
	Mixer_Capture mixer;
	// Output must begin at frame 1000 and last the sample's 2000 frames. Six buffers hold 3072
	// frames, so the last 72 are zeros.
	ASSERT_TRUE(sample.play_stretched(1.0f, 1000, 0, 0));
	std::vector<float> out = mixer.frames(6);
	// 1000 frames on 512-frame buffers: frame 488 of the second.
	for (int i = 0; i < 6 * buffer; i++) {
		float expected = i >= 1000 && i < 3000 ? ramp(i - 1000) : 0.0f;
		ASSERT_EQ(out[i], expected) << "frame " << i;
	}
	EXPECT_TRUE(sample.is_done());
}

TEST_F(Mixer, LoopRepeatsWithoutAGap)
{
	// The periods are shorter than, equal to and longer than a buffer, so the wrap falls inside a
	// buffer, on its edge, and across buffers.
	for (int period : {300, 512, 700}) {
		SCOPED_TRACE(period);
		Sample sample(ramp_wav(period, "loop" + std::to_string(period) + ".wav"), true);
		Mixer_Capture mixer;
		ASSERT_TRUE(sample.play(true));
		std::vector<float> out = mixer.frames(5);
		for (int i = 0; i < 5 * buffer; i++) {
			ASSERT_EQ(out[i], ramp(i % period)) << "frame " << i;
		}
		EXPECT_FALSE(sample.is_done());
		sample.stop();
	}
}

TEST_F(Mixer, HalfRateSampleIsResampledWithTheSpline)
{
	// 5000 frames at 22050 Hz; the test asserts that the instance is given twice as many output
	// frames.
	std::vector<Sint16> x = test::to_s16(test::sine(440, 22050, 5000, 1, 0.8f));
	std::string path = dir / "half.flac";
	test::write_file(path, test::make_flac(22050, 1, test::to_s32(x)));
	Sample sample(path, true);
	ASSERT_EQ(sample.get_length(), 5000u);
	Mixer_Capture mixer;
	ASSERT_TRUE(sample.play(false));
	ASSERT_EQ(playing()[0]->play_length, 10000u);

	// 10000 / 512 = 19, plus 2, gives 21 buffers, or 10752 frames: the whole play and trailing
	// silence.
	const int buffers = 10000 / buffer + 2;
	std::vector<float> out = mixer.frames(buffers);
	Expected e;
	for (Sint16 v : x) {
		// Each value is scaled by 32767, the limit raw_instance gives 16-bit data.
		e.values.push_back(v / 32767.0);
	}
	e.play_length = 10000;
	std::vector<double> expected = expected_output(e, buffers);
	for (int i = 0; i < buffers * buffer; i++) {
		// The tolerance allows for the mixer working in float while the model works in double.
		ASSERT_NEAR(out[i], expected[i], 1e-6) << "frame " << i;
	}
	EXPECT_TRUE(sample.is_done());
}

TEST_F(Mixer, ResamplesEveryLayoutAlike)
{
	// ratio is play_length over the data's length; delay and loop go straight to the instance and
	// the model.
	struct Case { const char *what; SDL_AudioFormat format; int channels; double ratio; unsigned delay; bool loop; };
	Case cases[] = {
		{"16-bit mono, up", AUDIO_S16LSB, 1, 2.0, 0, false},
		{"16-bit mono, down", AUDIO_S16LSB, 1, 0.75, 0, false},
		{"16-bit stereo, up", AUDIO_S16LSB, 2, 1.37, 0, false},
		{"16-bit stereo, down", AUDIO_S16LSB, 2, 0.4, 0, false},
		{"16-bit, three channels", AUDIO_S16LSB, 3, 1.61, 0, false},
		{"float mono", AUDIO_F32LSB, 1, 3.3, 0, false},
		{"float stereo", AUDIO_F32LSB, 2, 0.9, 0, false},
		{"float, three channels", AUDIO_F32LSB, 3, 2.2, 0, false},
		// Each loop starts a pass on the first frame again.
		{"16-bit mono, delayed and looping", AUDIO_S16LSB, 1, 1.3, 700, true},
		{"float stereo, delayed and looping", AUDIO_F32LSB, 2, 0.55, 300, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		const int frames = 1500;
		std::vector<float> wave = test::sine(1234, 22050, frames, c.channels, 0.9f);
		Expected e;
		std::vector<Uint8> data;
		if (c.format == AUDIO_S16LSB) {
			std::vector<Sint16> s16 = test::to_s16(wave);
			data = bytes_of(s16);
			for (Sint16 v : s16) {
				e.values.push_back(v / 32767.0);
			}
		}
		else {
			data = bytes_of(wave);
			e.values.assign(wave.begin(), wave.end());
		}
		e.channels = c.channels;
		// For example, 1500 frames at a ratio of 0.75 play over 1125 output frames.
		e.play_length = static_cast<unsigned>(frames * c.ratio);
		e.delay = c.delay;
		e.loop = c.loop;
		Mixer_Capture mixer;
		Sample_Instance *instance = raw_instance(data, c.format, c.channels);
		// Set after raw_instance, which made the instance play at the data's own length.
		instance->play_length = e.play_length;
		instance->delay = e.delay;
		instance->loop = e.loop;
		// A one-frame sample stands in as the owner, so its is_done shows whether the raw instance
		// ended.
		Sample done_flag(ramp_wav(1), true);
		instance->owner = &done_flag;
		// Looping cases cover two plays so that a wrap is checked. For example, 700 + 2 * 1950 =
		// 4600 frames gives 4600 / 512 + 1 = 9 buffers.
		const int buffers = static_cast<int>(e.delay + e.play_length * (c.loop ? 2 : 1)) / buffer + 1;
		std::vector<float> out = mixer.frames(buffers);
		std::vector<double> expected = expected_output(e, buffers);
		for (int i = 0; i < buffers * buffer; i++) {
			ASSERT_NEAR(out[i], expected[i], 2e-6) << "frame " << i;
		}
		// Non-looping instances finish within the span; looping ones never do.
		EXPECT_EQ(done_flag.is_done(), !c.loop);
		// Stopped here, while done_flag, its owner, still exists.
		Sample::stop_instance(instance);
	}
}

TEST_F(Mixer, LongSamplesStayInTune)
{
	// Near 2^23 a float holds no quarter frames: a resampler counting in
	// float would play the source frames unchanged, in steps.
	std::vector<Sint16> x(1 << 23);
	for (size_t i = 0; i < x.size(); i++) {
		x[i] = static_cast<Sint16>(20000 * std::sin(i * 0.17));
	}
	std::vector<Uint8> data = bytes_of(x);
	Expected e;
	for (Sint16 v : x) {
		e.values.push_back(v / 32767.0);
	}
	// With 4 times the data's length the step is 0.25. Starting 1536 frames before the end puts p
	// near 8388224, far from the first frames, so every frame interpolates.
	e.play_length = 4 * static_cast<unsigned>(x.size());
	e.position = e.play_length - 3 * buffer;
	Mixer_Capture mixer;
	Sample_Instance *instance = raw_instance(data, AUDIO_S16LSB);
	instance->play_length = e.play_length;
	instance->position = e.position;
	std::vector<float> out = mixer.frames(2);
	std::vector<double> expected = expected_output(e, 2);
	for (int i = 0; i < 2 * buffer; i++) {
		ASSERT_NEAR(out[i], expected[i], 1e-6) << "frame " << i;
	}
	qel::audio::Sample::stop_instance(instance);
}

TEST_F(Mixer, VolumesMultiply)
{
	// factor is volume times master volume, times sfx_volume for type 0 only. For example, 1 * 0.5
	// * 0.5 = 0.25.
	struct Case { float volume; float master; double sfx_volume; int type; float factor; };
	Case cases[] = {
		{1.0f, 1.0f, 1.0, 0, 1.0f},
		{0.5f, 1.0f, 1.0, 0, 0.5f},
		{0.5f, 1.0f, 0.5, 0, 0.25f},
		{1.0f, 0.5f, 0.5, 0, 0.25f},
		{0.0f, 1.0f, 1.0, 0, 0.0f},
		// Music ignores the sound-effect volume.
		{1.0f, 1.0f, 0.25, 1, 1.0f},
		{0.5f, 0.5f, 0.25, 1, 0.25f},
	};
	Sample sample(ramp_wav(buffer), true);
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "volume " << c.volume << ", master " << c.master
			<< ", sfx " << c.sfx_volume << ", type " << c.type);
		Mixer_Capture mixer;
		// Written before play, because a direct write only counts from the next play on, as the
		// next test shows.
		qel::quarn::sfx_volume = c.sfx_volume;
		ASSERT_TRUE(sample.play(c.volume, false, c.type));
		// Master volume is set on the instance itself after play.
		playing()[0]->master_volume = c.master;
		std::vector<float> out = mixer.next();
		for (int i = 0; i < buffer; i++) {
			ASSERT_EQ(out[i], ramp(i) * c.factor) << "frame " << i;
		}
	}
}

TEST_F(Mixer, VolumeSetThroughItsConfigurationNodeReachesPlayingEffects)
{
	// Audio is restarted so that it starts with the configured value of 0.5.
	test::stop_audio();
	qel::util::JSON::Node *node = test::configure_sfx_volume(0.5);
	ASSERT_TRUE(node);
	ASSERT_TRUE(test::start_audio());
	Sample sample(ramp_wav(buffer), true);
	ASSERT_TRUE(sample.play(true));
	Mixer_Capture mixer;
	// Frame 10 of the looping ramp is enough to read the applied volume.
	EXPECT_EQ(mixer.next()[10], ramp(10) * 0.5f);
	// As the settings overlay sets it: no play in between.
	node->set_double(0.25);
	EXPECT_EQ(qel::quarn::sfx_volume, 0.25);
	EXPECT_EQ(mixer.next()[10], ramp(10) * 0.25f);
	// Written directly, it counts from the next play on.
	qel::quarn::sfx_volume = 1.0;
	EXPECT_EQ(mixer.next()[10], ramp(10) * 0.25f);
	ASSERT_TRUE(sample.play(true));
	EXPECT_EQ(mixer.next()[10], ramp(10));
}

TEST_F(Mixer, DecodesEveryDataFormat)
{
	struct Case { const char *what; std::vector<Uint8> data; SDL_AudioFormat format; std::vector<float> values; };
	// Builds big-endian bytes by byte-swapping the float's 32-bit pattern.
	auto be32 = [](float f) {
		Uint32 w;
		memcpy(&w, &f, 4);
		w = SDL_Swap32(w);
		std::vector<Uint8> out(4);
		memcpy(out.data(), &w, 4);
		return out;
	};
	std::vector<Uint8> floats_be = be32(0.5f);
	std::vector<Uint8> quarter = be32(-0.25f);
	floats_be.insert(floats_be.end(), quarter.begin(), quarter.end());
	// The expected values show the mapping. Unsigned 8-bit 128 reads as 1/127 and 255 is held at
	// 1.0. Signed 8-bit -128 reads as -1.0, and unsigned 16-bit follows the same pattern.
	Case cases[] = {
		{"8-bit unsigned", {128, 255, 0, 191}, AUDIO_U8,
			{1 / 127.0f, 1.0f, -1.0f, 64 / 127.0f}},
		{"8-bit signed", {0, 127, 0x80, 64}, AUDIO_S8, {0.0f, 1.0f, -1.0f, 64 / 127.0f}},
		{"16-bit signed", bytes_of(std::vector<Sint16>{16384, -32768, 32767}), AUDIO_S16LSB,
			{16384 / 32767.0f, -1.0f, 1.0f}},
		{"16-bit unsigned", bytes_of(std::vector<Uint16>{32768, 65535, 0, 16384}), AUDIO_U16LSB,
			{1 / 32767.0f, 1.0f, -1.0f, (16384 - 32767) / 32767.0f}},
		{"32-bit signed", bytes_of(std::vector<Sint32>{0, 1 << 30, INT32_MIN, -(1 << 29)}), AUDIO_S32LSB,
			{0.0f, 0.5f, -1.0f, -0.25f}},
		{"32-bit float", bytes_of(std::vector<float>{0.75f, -0.5f}), AUDIO_F32LSB, {0.75f, -0.5f}},
		{"32-bit float, big-endian", floats_be, AUDIO_F32MSB, {0.5f, -0.25f}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Mixer_Capture mixer;
		Sample_Instance *instance = raw_instance(c.data, c.format);
		std::vector<float> out = mixer.next();
		for (int i = 0; i < buffer; i++) {
			// The data is shorter than a buffer and raw_instance makes it loop, so the values
			// repeat every c.values.size() frames.
			ASSERT_EQ(out[i], c.values[i % c.values.size()]) << "frame " << i;
		}
		Sample::stop_instance(instance);
	}
}

TEST_F(Mixer, UnsupportedDataGivesSilenceForTheWholeCall)
{
	Sample sample(ramp_wav(buffer), true);
	// 1200 zero bytes, enough for 100 frames of the widest layout.
	std::vector<Uint8> data(12 * 100);
	Mixer_Capture mixer;
	ASSERT_TRUE(sample.play(true));
	// 24-bit signed and 32-bit unsigned data: no formats of SDL's.
	for (SDL_AudioFormat format : {0x8018, 0x0020}) {
		SCOPED_TRACE(format);
		Sample_Instance *bad = raw_instance(data, format);
		// The whole call is silent even though the looping ramp is also playing.
		EXPECT_EQ(mixer.next_bytes(4), std::vector<Uint8>(4 * buffer, 0));
		Sample::stop_instance(bad);
		// With the bad instance gone, the ramp is heard again.
		EXPECT_EQ(mixer.next()[1], ramp(1));
	}
}

TEST_F(Mixer, ConvertsToEveryOutputFormat)
{
	// Values beyond ±1 check that the output is clamped. The second channel is silent, and the
	// mono device plays the first.
	const std::vector<float> mix = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.5f, -1.5f, 0.25f};
	std::vector<float> stereo;
	for (float v : mix) {
		stereo.push_back(v);
		stereo.push_back(0.0f);
	}
	std::string path = dir / "values.wav";
	test::write_file(path, test::make_wav_float(44100, 2, stereo));
	Sample sample(path, true);

	struct Case { const char *what; SDL_AudioFormat format; int bytes; std::vector<double> values; };
	const double top = 2147483647.0, bottom = -2147483648.0;
	// Values between the limits scale and truncate toward zero: 0.5 gives 16383 and 0.25 gives
	// 8191 in S16. -1.0 gives -32767, but -1.5 reaches -32768. U8 maps 0 to 128.
	Case cases[] = {
		{"F32LSB", AUDIO_F32LSB, 4, {0, 0.5, -0.5, 1, -1, 1, -1, 0.25}},
		{"F32MSB", AUDIO_F32MSB, 4, {0, 0.5, -0.5, 1, -1, 1, -1, 0.25}},
		{"S16LSB", AUDIO_S16LSB, 2, {0, 16383, -16383, 32767, -32767, 32767, -32768, 8191}},
		{"S16MSB", AUDIO_S16MSB, 2, {0, 16383, -16383, 32767, -32767, 32767, -32768, 8191}},
		{"S8", AUDIO_S8, 1, {0, 63, -63, 127, -127, 127, -128, 31}},
		{"U8", AUDIO_U8, 1, {128, 191, 64, 255, 1, 255, 0, 159}},
		{"U16LSB", AUDIO_U16LSB, 2, {32768, 49151, 16384, 65535, 1, 65535, 0, 40959}},
		{"U16MSB", AUDIO_U16MSB, 2, {32768, 49151, 16384, 65535, 1, 65535, 0, 40959}},
		{"S32LSB", AUDIO_S32LSB, 4, {0, 1073741824, -1073741824, top, bottom, top, bottom, 536870912}},
		{"S32MSB", AUDIO_S32MSB, 4, {0, 1073741824, -1073741824, top, bottom, top, bottom, 536870912}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Mixer_Capture mixer;
		// Set before play, so each case mixes the file from its start.
		qel::audio::internal::set_output_format(c.format);
		ASSERT_TRUE(sample.play(false));
		std::vector<Uint8> out = mixer.next_bytes(c.bytes);
		for (size_t i = 0; i < mix.size(); i++) {
			Uint8 *p = &out[i * c.bytes];
			// Big-endian bytes are reversed into little-endian order before the value is read.
			if (SDL_AUDIO_ISBIGENDIAN(c.format)) {
				std::reverse(p, p + c.bytes);
			}
			double value;
			if (SDL_AUDIO_ISFLOAT(c.format)) {
				float f;
				memcpy(&f, p, 4);
				value = f;
			}
			else if (c.bytes == 1) {
				value = SDL_AUDIO_ISSIGNED(c.format) ? static_cast<Sint8>(*p) : *p;
			}
			else if (c.bytes == 2) {
				Uint16 w;
				memcpy(&w, p, 2);
				value = SDL_AUDIO_ISSIGNED(c.format) ? static_cast<Sint16>(w) : w;
			}
			else {
				Sint32 w;
				memcpy(&w, p, 4);
				// The 4-byte integer formats in the table are all signed.
				value = w;
			}
			EXPECT_EQ(value, c.values[i]) << "value " << i;
		}
	}
}

TEST_F(Mixer, UnsupportedOutputFormatsGiveSilence)
{
	Sample sample(ramp_wav(buffer), true);
	for (SDL_AudioFormat format : {0x8140, 0x8018, 0x0020}) {
		SCOPED_TRACE(format);
		Mixer_Capture mixer;
		qel::audio::internal::set_output_format(format);
		ASSERT_TRUE(sample.play(false));
		std::vector<Uint8> out = mixer.next_bytes(4);
		// Every byte must equal the device's silence value.
		EXPECT_EQ(out, std::vector<Uint8>(out.size(), qel::audio::internal::audio_context.device_spec.silence));
	}
	// The mutex was released each time: the device's own thread mixes on.
	qel::audio::internal::set_output_format(AUDIO_F32LSB);
	ASSERT_TRUE(sample.play(false));
	// Waits up to about 2000 ms for the device thread's own callbacks to finish the 512-frame
	// sample.
	for (int tries = 0; tries < 2000 && !sample.is_done(); tries++) {
		SDL_Delay(1);
	}
	EXPECT_TRUE(sample.is_done());
}

TEST_F(Mixer, PausedEffectsKeepTheirPlaceWhileMusicGoesOn)
{
	// Both samples last three buffers, and both are ramps, so their outputs add frame for frame.
	Sample effect(ramp_wav(3 * buffer, "effect.wav"), true);
	Sample music(ramp_wav(3 * buffer, "music.wav"), true);
	Mixer_Capture mixer;
	ASSERT_TRUE(effect.play(1.0f, false, 0));
	ASSERT_TRUE(music.play(0.5f, false, 1));
	std::vector<float> out = mixer.next();
	// The effect at volume 1.0 plus the music at 0.5 gives ramp(3) * 1.5.
	EXPECT_EQ(out[3], ramp(3) * 1.5f);

	qel::audio::pause_sfx(true);
	out = mixer.next();
	for (int i = 0; i < buffer; i++) {
		ASSERT_EQ(out[i], ramp(buffer + i) * 0.5f) << "frame " << i;
	}
	// playing()[0] is the effect, the first one played. It stays at 512 while paused.
	EXPECT_EQ(playing()[0]->position, static_cast<unsigned>(buffer));

	qel::audio::pause_sfx(false);
	out = mixer.next();
	for (int i = 0; i < buffer; i++) {
		// The effect resumes at its second buffer, while the music has moved on to its third.
		ASSERT_EQ(out[i], ramp(buffer + i) + ramp(2 * buffer + i) * 0.5f) << "frame " << i;
	}
}

TEST_F(Mixer, SamplesOfNoLengthNeverLoopAndShortOnesLastAFrame)
{
	// A 96000 Hz frame lasts less than one at 44100: it still plays one.
	std::string one = dir / "one.flac";
	test::write_file(one, test::make_flac(96000, 1, {16384}));
	std::string none = dir / "none.flac";
	test::write_file(none, test::make_flac(44100, 1, {}));
	Sample single(one, true);
	Sample empty(none, true);
	ASSERT_EQ(empty.get_length(), 0u);

	Mixer_Capture mixer;
	ASSERT_TRUE(single.play(true));
	ASSERT_TRUE(empty.play(true));
	// 96000 Hz against the device's rate gives less than one frame, but play_length is asserted to
	// be 1.
	EXPECT_EQ(playing()[0]->play_length, 1u);
	EXPECT_EQ(playing()[1]->play_length, 0u);
	ASSERT_TRUE(empty.play_stretched(1.0f, 0, 100, 0));
	EXPECT_EQ(playing()[2]->play_length, 0u);
	// The one looping frame fills the buffer; the empty instances add nothing.
	EXPECT_EQ(mixer.next(), std::vector<float>(buffer, 16384 / 32767.0f));
	// The stretched one (not looping) is over at once; the looping one is not.
	EXPECT_TRUE(empty.is_done());
	ASSERT_TRUE(empty.play(false));
	mixer.next();
	EXPECT_TRUE(empty.is_done());
}

TEST_F(Mixer, BufferLargerThanTheMixBuffersIsSilence)
{
	Sample sample(ramp_wav(buffer), true);
	Mixer_Capture mixer;
	ASSERT_TRUE(sample.play(true));
	// 4096 bytes, filled with 0xee so that any byte left unwritten would show.
	std::vector<Uint8> out(4 * buffer * 2, 0xee);
	qel::audio::internal::audio_callback(nullptr, out.data(), static_cast<int>(out.size()));
	// All zero, even though a looping sample is playing.
	EXPECT_EQ(out, std::vector<Uint8>(out.size(), 0));
}
