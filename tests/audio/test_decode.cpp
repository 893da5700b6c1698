// The Ogg Vorbis and FLAC decoders, on files made by the encoders here.
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include "allocations.h"
#include "audio_fixtures.h"
#include "engine_state.h"
#include "qel/audio/flac.h"
#include "qel/audio/vorbis.h"
#include "qel/core/quarn.h"

using qel::audio::decode_flac;
using qel::audio::decode_vorbis;
using qel::audio::decoder_message_size;

namespace {

struct Decoded {
	std::unique_ptr<char[]> data;
	SDL_AudioSpec spec;
	std::string message;

	const Sint16 *samples() const { return reinterpret_cast<const Sint16 *>(data.get()); }
	size_t frames() const { return spec.size / 2 / spec.channels; }
};

Decoded decode(char *(*decoder)(SDL_RWops *, char *, SDL_AudioSpec *), const std::string &file)
{
	Decoded out;
	memset(&out.spec, 0x5a, sizeof(out.spec));
	char message[decoder_message_size] = "";
	// SDL makes no memory stream of nothing.
	SDL_RWops *rw = file.empty() ? SDL_RWFromFile("/dev/null", "rb") :
		SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
	out.data.reset(decoder(rw, message, &out.spec));
	SDL_RWclose(rw);
	out.message = message;
	return out;
}

Decoded vorbis(const std::string &file)
{
	return decode(decode_vorbis, file);
}

Decoded flac(const std::string &file)
{
	return decode(decode_flac, file);
}

void expect_spec(const SDL_AudioSpec &spec, int rate, int channels)
{
	EXPECT_EQ(spec.freq, rate);
	EXPECT_EQ(spec.channels, channels);
	EXPECT_EQ(spec.format, AUDIO_S16LSB);
	EXPECT_EQ(spec.silence, 0);
	EXPECT_EQ(spec.samples, 4096);
	EXPECT_EQ(spec.callback, nullptr);
	EXPECT_EQ(spec.userdata, nullptr);
}

// The bytes of the Ogg page that starts at offset at.
size_t page_length(const std::string &file, size_t at)
{
	size_t segments = static_cast<unsigned char>(file[at + 26]);
	size_t length = 27 + segments;
	for (size_t i = 0; i < segments; i++) {
		length += static_cast<unsigned char>(file[at + 27 + i]);
	}
	return length;
}

// Makes the page at offset at valid again after a change.
void set_page_crc(std::string &file, size_t at)
{
	ogg_page og;
	og.header = reinterpret_cast<unsigned char *>(&file[at]);
	og.header_len = 27 + static_cast<unsigned char>(file[at + 26]);
	og.body = og.header + og.header_len;
	og.body_len = static_cast<long>(page_length(file, at)) - og.header_len;
	ogg_page_checksum_set(&og);
}

std::vector<std::string> pages_with_serial(const std::string &file, Uint32 serial)
{
	std::vector<std::string> pages;
	for (size_t at = 0; at < file.size(); at += page_length(file, at)) {
		std::string page = file.substr(at, page_length(file, at));
		memcpy(&page[14], &serial, 4);
		set_page_crc(page, 0);
		pages.push_back(page);
	}
	return pages;
}

// The FLAC file with another total of samples in its STREAMINFO: the low
// 36 bits of bytes 13..17 of the block.
std::string with_total(std::string file, Uint64 total)
{
	unsigned char *info = reinterpret_cast<unsigned char *>(&file[8]);
	info[13] = static_cast<unsigned char>((info[13] & 0xf0) | ((total >> 32) & 0x0f));
	info[14] = static_cast<unsigned char>(total >> 24);
	info[15] = static_cast<unsigned char>(total >> 16);
	info[16] = static_cast<unsigned char>(total >> 8);
	info[17] = static_cast<unsigned char>(total);
	return file;
}

std::string flac_bytes(const std::vector<Sint16> &samples)
{
	return std::string(reinterpret_cast<const char *>(samples.data()), samples.size() * 2);
}

} // namespace

TEST(Vorbis, DecodesRateChannelsExactLengthAndTone)
{
	struct Case { int rate; int channels; int frames; };
	for (Case c : {Case{22050, 1, 22050}, Case{44100, 2, 30000}, Case{8000, 1, 1}}) {
		SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels");
		Decoded d = vorbis(test::make_ogg(c.rate, c.channels, test::sine(440, c.rate, c.frames, c.channels)));
		ASSERT_TRUE(d.data) << d.message;
		EXPECT_EQ(d.message, "Done.\n");
		expect_spec(d.spec, c.rate, c.channels);
		ASSERT_EQ(d.frames(), static_cast<size_t>(c.frames));
		EXPECT_EQ(d.spec.size, static_cast<Uint32>(c.frames * c.channels * 2));
		if (c.frames > 1000) {
			double seconds = static_cast<double>(c.frames) / c.rate;
			for (int ch = 0; ch < c.channels; ch++) {
				EXPECT_NEAR(test::zero_crossings(d.samples(), d.frames(), c.channels, ch),
					2 * 440 * seconds, 3);
			}
		}
	}
}

TEST(Vorbis, ClampsAndRoundsFullScale)
{
	// A square wave beyond full scale comes back clamped to the 16-bit range.
	std::vector<float> loud;
	for (int i = 0; i < 8000; i++) {
		loud.push_back((i / 50) % 2 ? 1.4f : -1.4f);
	}
	Decoded d = vorbis(test::make_ogg(8000, 1, loud));
	ASSERT_TRUE(d.data) << d.message;
	Sint16 low = 0, high = 0;
	for (size_t i = 0; i < d.frames(); i++) {
		low = std::min(low, d.samples()[i]);
		high = std::max(high, d.samples()[i]);
	}
	EXPECT_EQ(high, 32767);
	EXPECT_EQ(low, -32768);
}

TEST(Vorbis, OutputOfAFewMinutesIsWholeAndExact)
{
	// Long enough to take the output array through many growths.
	const int frames = 44100 * 200;
	std::vector<float> tone = test::sine(1000, 44100, frames, 1, 0.3f);
	Decoded d = vorbis(test::make_ogg(44100, 1, tone));
	ASSERT_TRUE(d.data) << d.message;
	ASSERT_EQ(d.frames(), static_cast<size_t>(frames));
	EXPECT_NEAR(test::zero_crossings(d.samples(), d.frames(), 1, 0), 2 * 1000 * 200, 3);
}

TEST(Vorbis, RefusesInputThatIsNotVorbis)
{
	struct Case { const char *what; std::string file; bool has_data; const char *message; };
	std::string ogg = test::make_ogg(22050, 1, test::sine(440, 22050, 22050, 1));
	std::string flac_file = test::make_flac(22050, 1, test::to_s32(test::to_s16(test::sine(440, 22050, 22050, 1))));
	// The second header's page: an Ogg page with a flipped CRC byte is dropped.
	std::string bad_header = ogg;
	size_t second_page = bad_header.find("OggS", 4);
	bad_header[second_page + 22] ^= 0x55;
	// A comment packet with a damaged signature, on a valid page.
	std::string bad_comment = ogg;
	size_t comment = bad_comment.find("\x03vorbis");
	bad_comment[comment + 1] = 'X';
	set_page_crc(bad_comment, second_page);
	// A Vorbis identification packet that claims no channels.
	std::string no_channels = ogg;
	no_channels[no_channels.find("\x01vorbis") + 11] = 0;
	set_page_crc(no_channels, 0);
	Case cases[] = {
		{"a text of 5000 bytes", std::string(5000, 'x'), false,
			"Input does not appear to be an Ogg bitstream.\n"},
		{"a FLAC file", flac_file, false, "Input does not appear to be an Ogg bitstream.\n"},
		// Shorter than one read: simply over, and the caller reports "Done.".
		{"a short text", std::string(100, 'x'), false, "Done.\n"},
		{"an empty file", std::string(), false, "Done.\n"},
		{"only the first page", ogg.substr(0, second_page), false,
			"End of file before finding all Vorbis headers!\n"},
		{"a damaged header page", bad_header, false, "Corrupt secondary header.  Exiting.\n"},
		{"a damaged comment header", bad_comment, false, "Corrupt secondary header.  Exiting.\n"},
		{"no channels", no_channels, false,
			"This Ogg bitstream does not contain Vorbis audio data.\n"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Decoded d = vorbis(c.file);
		EXPECT_EQ(static_cast<bool>(d.data), c.has_data);
		EXPECT_EQ(d.message, c.message);
	}
}

TEST(Vorbis, TruncatedAudioKeepsTheCompletePages)
{
	const int frames = 44100 * 5;
	std::string ogg = test::make_ogg(44100, 1, test::sine(440, 44100, frames, 1));
	// Cut inside the last page: the one before it ends at its granule position.
	size_t last = ogg.rfind("OggS");
	size_t before = ogg.rfind("OggS", last - 1);
	Sint64 granule;
	memcpy(&granule, &ogg[before + 6], 8);
	ASSERT_GT(granule, 0);
	Decoded cut = vorbis(ogg.substr(0, last + 100));
	ASSERT_TRUE(cut.data) << cut.message;
	EXPECT_EQ(cut.message, "Done.\n");
	EXPECT_EQ(cut.frames(), static_cast<size_t>(granule));
}

TEST(Vorbis, EndOfAnotherLogicalStreamDoesNotEndTheFirst)
{
	// Two streams multiplexed page by page; the other ends first.
	std::string first = test::make_ogg(22050, 1, test::sine(440, 22050, 22050, 1));
	std::string other = test::make_ogg(22050, 1, test::sine(440, 22050, 2000, 1));
	std::vector<std::string> pages_of_first = pages_with_serial(first, 1);
	std::vector<std::string> pages_of_other = pages_with_serial(other, 2);
	// The other stream starts and ends among the first one's headers.
	std::string muxed = pages_of_first[0] + pages_of_other[0] + pages_of_first[1];
	for (size_t i = 1; i < pages_of_other.size(); i++) {
		muxed += pages_of_other[i];
	}
	for (size_t i = 2; i < pages_of_first.size(); i++) {
		muxed += pages_of_first[i];
	}
	Decoded d = vorbis(muxed);
	ASSERT_TRUE(d.data) << d.message;
	EXPECT_EQ(d.frames(), 22050u);
}

TEST(Flac, DecodesByteExactAtItsOwnRateAndChannels)
{
	struct Case { int rate; int channels; int frames; bool seekable; };
	Case cases[] = {
		{44100, 1, 10000, true},
		{22050, 2, 30001, true},
		{48000, 3, 5000, true},  // every channel is kept, interleaved
		{96000, 6, 777, true},
		{44100, 2, 12345, false}, // no total length nor MD5 in STREAMINFO
		{8000, 1, 0, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels, "
			<< c.frames << " frames" << (c.seekable ? "" : ", no total"));
		std::vector<Sint16> input = test::to_s16(test::sine(440, c.rate, c.frames, c.channels, 0.9f));
		for (size_t i = 0; i < input.size(); i += 7) {
			input[i] = static_cast<Sint16>(input[i] ^ 0x1234);
		}
		test::Flac_Options options;
		options.seekable = c.seekable;
		Decoded d = flac(test::make_flac(c.rate, c.channels, test::to_s32(input), options));
		ASSERT_TRUE(d.data) << d.message;
		expect_spec(d.spec, c.rate, c.channels);
		ASSERT_EQ(d.spec.size, input.size() * 2);
		EXPECT_EQ(std::string(d.data.get(), d.spec.size), flac_bytes(input));
	}
}

TEST(Flac, ToneIsInTune)
{
	std::vector<Sint16> input = test::to_s16(test::sine(440, 44100, 44100, 2));
	Decoded d = flac(test::make_flac(44100, 2, test::to_s32(input)));
	ASSERT_TRUE(d.data) << d.message;
	EXPECT_NEAR(test::zero_crossings(d.samples(), d.frames(), 2, 0), 880, 2);
	EXPECT_NEAR(test::zero_crossings(d.samples(), d.frames(), 2, 1), 880, 2);
}

TEST(Flac, RefusesDamagedAndUnsupportedStreams)
{
	std::vector<Sint16> tone = test::to_s16(test::sine(440, 44100, 44100, 2));
	std::string good = test::make_flac(44100, 2, test::to_s32(tone));
	test::Flac_Options unseekable;
	unseekable.seekable = false;

	std::string corrupt = good;
	corrupt[corrupt.size() / 2] ^= 0x40;
	// STREAMINFO's MD5 signature: after "fLaC", the block header and 18 bytes.
	std::string wrong_md5 = good;
	wrong_md5[4 + 4 + 18 + 3] ^= 0x01;
	// A STREAMINFO total that is more than the frames that follow: take the
	// file made without a total, cut at a frame boundary, and claim one.
	std::vector<Sint16> two_blocks(tone.begin(), tone.begin() + 4096 * 2 * 2);
	std::string short_stream = test::make_flac(44100, 2, test::to_s32(two_blocks), unseekable);
	std::string cut = with_total(short_stream, 3 * 4096);

	// STREAMINFO says 24 bits over frames of 16: the bits per sample are
	// the 5 bits after the rate and channel count.
	std::string info_24 = good;
	info_24[8 + 12] = static_cast<char>(info_24[8 + 12] | 0x01);
	info_24[8 + 13] = static_cast<char>((info_24[8 + 13] & 0x0f) | 0x70);

	std::vector<Sint32> wide;
	for (Sint16 v : tone) {
		wide.push_back(v * 256);
	}
	test::Flac_Options bits24;
	bits24.bits = 24;
	std::vector<Sint32> narrow;
	for (Sint16 v : tone) {
		narrow.push_back(v / 256);
	}
	test::Flac_Options bits8;
	bits8.bits = 8;

	struct Case { const char *what; std::string file; const char *message; };
	Case cases[] = {
		{"truncated", good.substr(0, good.size() * 2 / 3), "FLAC decoding failed: "},
		{"corrupt frame", corrupt, "FLAC decoding failed: "},
		{"wrong MD5", wrong_md5, "FLAC decoding failed: MD5 signature mismatch.\n"},
		{"ends before its total", cut,
			"FLAC decoding failed: the stream ends after 8192 of its 12288 samples.\n"},
		{"24 bits", test::make_flac(44100, 2, wide, bits24),
			"FLAC decoding failed: FLAC__STREAM_DECODER_ABORTED.\n"},
		{"8 bits", test::make_flac(44100, 2, narrow, bits8),
			"FLAC decoding failed: FLAC__STREAM_DECODER_ABORTED.\n"},
		{"24 bits in STREAMINFO only", info_24, "FLAC decoding failed: FLAC__STREAM_DECODER_ABORTED.\n"},
		{"24 bits, no frames", test::make_flac(44100, 2, {}, bits24),
			"FLAC decoding failed: only 16-bit samples are supported.\n"},
		{"empty", "", "FLAC decoding failed: "},
		{"not FLAC", std::string(3000, 'x'), "FLAC decoding failed: "},
		{"only the header", good.substr(0, 42), "FLAC decoding failed: "},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Decoded d = flac(c.file);
		EXPECT_FALSE(d.data);
		EXPECT_EQ(d.message.compare(0, strlen(c.message), c.message), 0) << d.message;
	}
}

TEST(Flac, BytesAfterTheLastFrameAreLoggedAndLeftOut)
{
	test::Engine_State engine_state;
	std::vector<Sint16> tone = test::to_s16(test::sine(440, 44100, 20000, 2, 0.9f));
	std::string good = test::make_flac(44100, 2, test::to_s32(tone));
	// "TAG", title, artist, album, year, comment, and genre 255 (none).
	std::string id3 = "TAG" + std::string(125, '\0');
	id3.replace(3, 6, "A tone");
	id3.replace(93, 4, "2024");
	id3[127] = '\xff';
	struct Case { const char *what; std::string file; };
	Case cases[] = {
		{"an ID3v1 tag", good + id3},
		{"64 zero bytes", good + std::string(64, '\0')},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		qel::quarn::error_level = 3;
		test::Stdout_Capture capture;
		Decoded d = flac(c.file);
		std::string log = capture.stop();
		ASSERT_TRUE(d.data) << d.message;
		expect_spec(d.spec, 44100, 2);
		ASSERT_EQ(d.spec.size, tone.size() * 2);
		EXPECT_EQ(std::string(d.data.get(), d.spec.size), flac_bytes(tone));
		EXPECT_NE(log.find("Got FLAC error: FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC\n"), std::string::npos)
			<< log;
	}
	// A damaged frame in the middle is still refused, whatever follows.
	std::string corrupt = good + id3;
	corrupt[good.size() / 2] ^= 0x40;
	Decoded d = flac(corrupt);
	EXPECT_FALSE(d.data);
	EXPECT_EQ(d.message.rfind("FLAC decoding failed: ", 0), 0u) << d.message;
}

TEST(Flac, AnnouncedLengthReservesNoMoreThanTheInputCanFill)
{
	// Two blocks of frames under a STREAMINFO that announces 2^36 - 1
	// samples: about 64 GiB of output.
	std::vector<Sint16> tone = test::to_s16(test::sine(440, 44100, 2 * 4096, 2));
	test::Flac_Options unseekable;
	unseekable.seekable = false;
	std::string file = with_total(test::make_flac(44100, 2, test::to_s32(tone), unseekable),
		(Uint64(1) << 36) - 1);
	test::Allocation_Watch watch;
	Decoded d = flac(file);
	EXPECT_FALSE(d.data);
	EXPECT_EQ(d.message, "FLAC decoding failed: the stream ends after 8192 of its 68719476735 samples.\n");
	EXPECT_LT(watch.largest(), 64 * file.size());
}

TEST(Flac, CutStreamWithoutTotalOrSignatureKeepsItsWholeFrames)
{
	// Nothing tells such a stream from a shorter one: it ends with its last
	// whole frame.
	std::vector<Sint16> tone = test::to_s16(test::sine(440, 44100, 44100, 2));
	test::Flac_Options unseekable;
	unseekable.seekable = false;
	std::string file = test::make_flac(44100, 2, test::to_s32(tone), unseekable);
	Decoded d = flac(file.substr(0, file.size() * 2 / 3));
	ASSERT_TRUE(d.data) << d.message;
	expect_spec(d.spec, 44100, 2);
	EXPECT_EQ(d.frames() % 4096, 0u);
	EXPECT_GT(d.frames(), 44100u / 2);
	EXPECT_LT(d.frames(), 44100u);
	EXPECT_EQ(std::string(d.data.get(), d.spec.size), flac_bytes(tone).substr(0, d.spec.size));
}
