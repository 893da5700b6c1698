// The mixer's output to the last bit: a fixed set of voices of every data
// layout, mixed into every output format on mono and stereo devices, and
// hashed. The hashes were recorded from the mixer as it was before its
// loops were made faster, so any change in what it computes shows here.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "audio/context.h"
#include "audio/mixer.h"
#include "audio_fixtures.h"
#include "qel/audio/sample.h"
#include "qel/core/quarn.h"

using qel::audio::Sample;
using qel::audio::Sample_Instance;
using qel::audio::internal::audio_context;

namespace {

// Every mix call is checked in chunks of this many frames.
const int buffer = 512;
// Buffers mixed, and hashed, for each output format on each device.
const int buffers = 8;

const SDL_AudioFormat output_formats[] = {AUDIO_F32LSB, AUDIO_F32MSB, AUDIO_S16LSB, AUDIO_S16MSB,
	AUDIO_S8, AUDIO_U8, AUDIO_U16LSB, AUDIO_U16MSB, AUDIO_S32LSB, AUDIO_S32MSB};

// 64-bit FNV-1a.
struct Hash {
	// h carries over between add calls, so one hash covers every buffer of every format, in order.
	uint64_t h = 14695981039346656037ull;
	void add(const Uint8 *p, size_t n)
	{
		for (size_t i = 0; i < n; i++) {
			// Each byte is XORed in, then the state is multiplied.
			h = (h ^ p[i]) * 1099511628211ull;
		}
	}
};

// Noise of the whole range of the data's format, the same on every machine.
std::vector<Uint8> noise(SDL_AudioFormat format, size_t values, uint32_t seed)
{
	// Bytes per value: 4 for the float and 32-bit formats, 2 for 16-bit, 1 for 8-bit.
	const int bytes = SDL_AUDIO_BITSIZE(format) / 8;
	std::vector<Uint8> out(values * bytes);
	// The seed shapes the starting state, so each voice gets different noise.
	uint32_t x = seed * 2654435761u + 1;
	for (size_t i = 0; i < values; i++) {
		// One multiply-add step per value. The sequence depends only on the seed, so the hashes
		// repeat on every machine.
		x = x * 1664525u + 1013904223u;
		Uint32 w = x;
		if (SDL_AUDIO_ISFLOAT(format)) {
			// The top 16 bits of the state, minus 32768 and divided by 40000, span about -0.82 to
			// 0.82.
			float f = static_cast<float>(static_cast<int>(x >> 16) - 32768) / 40000.0f;
			memcpy(&w, &f, 4);
			if (SDL_AUDIO_ISBIGENDIAN(format)) {
				w = SDL_Swap32(w);
			}
		}
		// Integer formats take the first bytes of the state word as it lies in memory.
		memcpy(&out[i * bytes], &w, bytes);
	}
	return out;
}

// instance.data stays unset in the voice; mix points each copy at data.
struct Voice {
	std::vector<Uint8> data;
	Sample_Instance instance;
};

// How a voice plays: its length against the data's, where it starts, and
// its volumes.
struct Playing {
	const char *what;
	unsigned frames;      // of data
	double ratio;         // play_length / length
	unsigned position;
	unsigned delay;
	bool loop;
	float volume, master_volume;
	int type;
};

// Each layout is hashed with each of these six ways of playing, in the rows of expected.
const Playing playings[] = {
	{"at the device rate, delayed", 1500, 1.0, 0, 100, true, 0.9f, 1.0f, 0},
	{"twice as long, ending", 1500, 2.0, 0, 0, false, 0.5f, 1.0f, 0},
	{"longer, music, delayed past a buffer", 1500, 1.37, 0, 700, true, 1.0f, 0.8f, 1},
	{"shorter, looping", 1500, 0.4, 0, 0, true, 0.7f, 1.0f, 0},
	{"a loop shorter than a buffer", 100, 2.3, 0, 37, true, 1.0f, 0.6f, 1},
	{"from the middle, ending", 1500, 1.61, 1200, 0, false, 0.8f, 1.0f, 0},
};

struct Layout {
	SDL_AudioFormat format;
	int channels;
};

const Layout layouts[] = {
	{AUDIO_F32LSB, 1}, {AUDIO_F32LSB, 2}, {AUDIO_F32LSB, 3},
	{AUDIO_F32MSB, 1}, {AUDIO_F32MSB, 2},
	{AUDIO_S16LSB, 1}, {AUDIO_S16LSB, 2}, {AUDIO_S16LSB, 3},
	{AUDIO_S16MSB, 1},
	{AUDIO_U16LSB, 1}, {AUDIO_U16LSB, 2},
	{AUDIO_S8, 1}, {AUDIO_S8, 2},
	{AUDIO_U8, 1}, {AUDIO_U8, 2}, {AUDIO_U8, 3},
	{AUDIO_S32LSB, 1}, {AUDIO_S32LSB, 2},
};

class Mixer_Output : public test::Audio_Test {
protected:
	void SetUp() override
	{
		test::Audio_Test::SetUp();
		// Shared as the owner of every voice, and destroyed before the base fixture tears down.
		done_flag.reset(new Sample(ramp_wav(1), true));
		// Set and published before any mix, so type-0 voices are always scaled by 0.7.
		qel::quarn::sfx_volume = 0.7;
		qel::audio::internal::publish_sfx_volume();
	}

	void TearDown() override
	{
		done_flag.reset();
		test::Audio_Test::TearDown();
	}

	Voice voice(const Layout &layout, const Playing &playing, uint32_t seed)
	{
		Voice v;
		v.data = noise(layout.format, static_cast<size_t>(playing.frames) * layout.channels, seed);
		Sample_Instance &i = v.instance;
		i = Sample_Instance();
		i.length = playing.frames;
		// Truncates. For example, 1500 * 1.37 gives 2055, while 100 * 2.3 gives 229 because 2.3 is
		// not exact in double.
		i.play_length = static_cast<unsigned>(playing.frames * playing.ratio);
		i.position = playing.position;
		i.delay = playing.delay;
		i.loop = playing.loop;
		i.volume = playing.volume;
		i.master_volume = playing.master_volume;
		i.type = playing.type;
		i.owner = done_flag.get();
		i.bits = SDL_AUDIO_BITSIZE(layout.format);
		i.bytes = i.bits / 8;
		i.is_float = SDL_AUDIO_ISFLOAT(layout.format);
		i.is_signed = SDL_AUDIO_ISSIGNED(layout.format);
		i.swap = SDL_AUDIO_ISBIGENDIAN(layout.format);
		// 2^(bits-1) by shift, giving the same limits as in test_mixer.cpp: 32767 and -32768 for
		// 16 bits.
		double half = static_cast<double>(1ull << (i.bits - 1));
		i.max_sample = i.is_float ? 1.0f : static_cast<float>(half - 1.0);
		i.min_sample = i.is_float ? -1.0f : static_cast<float>(-half);
		i.channels = layout.channels;
		return v;
	}

	// Every output format on a mono and a stereo device, each from the
	// voices' first state, into one hash.
	uint64_t mix(const std::vector<Voice> &voices)
	{
		// Held for the whole function while audio_callback is called directly.
		test::Mixer_Capture lock;
		Hash hash;
		for (int device_channels : {1, 2}) {
			// Changing the channel count means rebuilding the mix buffers to buffer frames per
			// channel.
			audio_context.device_spec.channels = static_cast<Uint8>(device_channels);
			qel::audio::internal::free_mix_buffers();
			qel::audio::internal::make_mix_buffers(buffer * device_channels);
			for (SDL_AudioFormat format : output_formats) {
				qel::audio::internal::set_output_format(format);
				// Fresh copies for each format, so each one starts from the voices' first
				// positions and delays.
				std::vector<Sample_Instance> copies;
				for (const Voice &v : voices) {
					copies.push_back(v.instance);
					copies.back().data = const_cast<Uint8 *>(v.data.data());
				}
				playing().clear();
				for (Sample_Instance &copy : copies) {
					// Pointers into copies, which grows no further, so the pointers stay valid
					// until the list is cleared.
					playing().push_back(&copy);
				}
				const int bytes = SDL_AUDIO_BITSIZE(format) / 8;
				// For example, a stereo S16 buffer is 512 * 2 * 2 = 2048 bytes.
				std::vector<Uint8> out(static_cast<size_t>(buffer) * device_channels * bytes);
				bool varied = false;
				for (int b = 0; b < buffers; b++) {
					qel::audio::internal::audio_callback(nullptr, out.data(), static_cast<int>(out.size()));
					hash.add(out.data(), out.size());
					varied = varied || std::any_of(out.begin(), out.end(), [&](Uint8 x) { return x != out[0]; });
				}
				// Silence, as an error in the callback gives, would hash alike.
				EXPECT_TRUE(varied) << "output format 0x" << std::hex << format << std::dec << ", "
					<< device_channels << " device channels";
				// Cleared before copies goes out of scope, so no dangling pointer stays listed.
				playing().clear();
			}
		}
		// Puts back a mono device with buffer-frame mix buffers and F32LSB output.
		audio_context.device_spec.channels = 1;
		qel::audio::internal::free_mix_buffers();
		qel::audio::internal::make_mix_buffers(buffer);
		qel::audio::internal::set_output_format(AUDIO_F32LSB);
		return hash.h;
	}

	std::unique_ptr<Sample> done_flag;
};

const int layout_count = sizeof layouts / sizeof layouts[0];
const int playing_count = sizeof playings / sizeof playings[0];

// By layout, then by the way it plays.
const uint64_t expected[layout_count][playing_count] = {
	{0x278f6381c7df25fbull, 0xf99584f1e27c83beull, 0xf932fbec18c51909ull, 0x65148963702d0f54ull, 0x92d42a27e42e4d49ull, 0xc1d131ca54d4b833ull},
	{0x63a7db5429990f06ull, 0xf330c9dd0aa39813ull, 0x102e7123db16c174ull, 0xc51f9b860eeaa1deull, 0x162f330f8e14351bull, 0x8495e88715be09aaull},
	{0x26fc881f1cc04ccbull, 0xc43344e29fd5f635ull, 0x4d315fc4350330bdull, 0x37a4397469d37aa9ull, 0x8e76bc80164ea541ull, 0x06beb452174f05d3ull},
	{0x5c5b9a2eac0f2142ull, 0x82555d14153cd842ull, 0x38d8611c17cec2a6ull, 0x3d62ec33d3493492ull, 0xe388d4b11aaddcabull, 0x34a468efc943945eull},
	{0x7fe583cedb024fb7ull, 0x0bab2bfd1f8820baull, 0xf43d59bc6007efffull, 0x9b16f0a02642d1f6ull, 0x282e28243445ddb2ull, 0x4fc4c8ae787e385bull},
	{0x1c9fd9bbc6fc74c2ull, 0xfabfce50e2ab54d2ull, 0xa29dba9a690b286dull, 0x8db718ff40157db8ull, 0xa4090beb13315625ull, 0x4aa9294e9e7b68daull},
	{0x0ca2ec5e81c07898ull, 0x6674b6041a5dd77cull, 0x9819f221440d5ec2ull, 0x0e4a60546b69e3a0ull, 0x37f732e9e6b4f237ull, 0x4cac4adb1a5fa649ull},
	{0xf1e57e22b177adafull, 0x0244e54ea254bd85ull, 0xc6d561c7c8e54291ull, 0xe1d6655e6bd666b5ull, 0x9e3fbbc40ff49811ull, 0x020c3433ae914371ull},
	{0x969c9be4c470e52eull, 0x695984c7791daac2ull, 0x8138755b666f750bull, 0x737e9160e3ee6ad6ull, 0xe75911aaafe9a1a3ull, 0x664373dc6fd0da33ull},
	{0x73b0f8005e1f3071ull, 0x0b9f024967b4c5a1ull, 0x7b3da92e547fc538ull, 0x49ddc6bce28bc251ull, 0xcb06454133868abcull, 0xc7969a2453869cf4ull},
	{0xe0fe0def37a91bffull, 0x63f0f08142c4e503ull, 0x776244584f9d0af8ull, 0x0642601f7b1c6963ull, 0x9dccd5874fbfbb31ull, 0x74a5bb536367530eull},
	{0x88381106ff1555bdull, 0xac1c9d3740d7de0cull, 0x298ede8276066042ull, 0x597f1e565d8268a1ull, 0x7c8a9e41ce22bf1bull, 0x7ac4913c04a08514ull},
	{0xf24082646cfd2063ull, 0x2079c74be9c92d8aull, 0x4380be40b790173cull, 0x5af0896dd35f85f9ull, 0x30a260b205d81cd5ull, 0x147812398383f539ull},
	{0xcfe2b12c90c2bd3eull, 0x0352e1f94608a434ull, 0x05610ad7e22746f5ull, 0x3de4e7a438793446ull, 0x2be13d5c4a98d021ull, 0xeacd4d1e4805c04aull},
	{0x65a4a2ea239e883bull, 0x20ce19400f3dfb3cull, 0x3b489de1918d56ecull, 0x3159d5e45b32ce60ull, 0xcd5d7f655978e4beull, 0x6af84811a55cc741ull},
	{0x654de2721810cffdull, 0x4f24292fa0273995ull, 0xb151b7dc58df32bbull, 0xc1cd9de313bb1e77ull, 0xca25be7cbacb61dfull, 0x8467d9f82f77658full},
	{0x2d9e202faece7696ull, 0xb0d1866fe39834d0ull, 0x40e0d040aab94de7ull, 0xd2be9d3f5ab585b9ull, 0x070d14ac281f9091ull, 0xe493dedaeb43c4e5ull},
	{0x4770a9b89da75c2eull, 0xf3d6cdfd52459cbbull, 0xa02e5b4e0aafe34bull, 0x3415f506bdeab02aull, 0xb657599105c0a9dcull, 0x5344476e321bd15full},
};

} // namespace

TEST_F(Mixer_Output, EachVoiceAloneIsAsRecorded)
{
	for (int l = 0; l < layout_count; l++) {
		for (int p = 0; p < playing_count; p++) {
			SCOPED_TRACE(testing::Message() << "format 0x" << std::hex << layouts[l].format << std::dec
				<< ", " << layouts[l].channels << " channels, " << playings[p].what);
			std::vector<Voice> voices;
			// The seed l * playing_count + p is different for each voice and is the same one the
			// all-voices test uses.
			voices.push_back(voice(layouts[l], playings[p], l * playing_count + p));
			EXPECT_EQ(mix(voices), expected[l][p]);
		}
	}
}

TEST_F(Mixer_Output, AllVoicesTogetherAreAsRecorded)
{
	std::vector<Voice> voices;
	for (int l = 0; l < layout_count; l++) {
		for (int p = 0; p < playing_count; p++) {
			voices.push_back(voice(layouts[l], playings[p], l * playing_count + p));
			// Each of the 108 voices is mixed at an eighth of its volume.
			voices.back().instance.volume /= 8;
		}
	}
	EXPECT_EQ(mix(voices), 0x774463865bee3e2aull);
}

TEST_F(Mixer_Output, DeepInALongSampleIsAsRecorded)
{
	// Frame numbers beyond a float's exact range: positions past 2^24.
	struct Case { Layout layout; uint64_t hash; };
	const Case cases[] = {
		{{AUDIO_S16LSB, 1}, 0x4383b87920e396a8ull},
		{{AUDIO_F32LSB, 2}, 0x48c68e23fb9d0423ull},
	};
	// 2^23 + 5 frames at a ratio of 4 give a play_length of 33554452.
	const Playing deep = {"deep", (1u << 23) + 5, 4.0, 0, 0, true, 1.0f, 1.0f, 0};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "format 0x" << std::hex << c.layout.format << std::dec
			<< ", " << c.layout.channels << " channels");
		std::vector<Voice> voices;
		voices.push_back(voice(c.layout, deep, 99));
		// Starts 1536 frames before the end. The 4096 frames of 8 buffers pass the end, so the
		// loop wraps to frame 0.
		voices.back().instance.position = voices.back().instance.play_length - 3 * buffer;
		EXPECT_EQ(mix(voices), c.hash);
	}
}
