/*
 * Builds sound files in memory for tests. WAV gets a hand-written RIFF header, Ogg Vorbis is
 * encoded through libvorbis and libogg, and FLAC goes through libFLAC's stream encoder into a
 * string. Helpers make the sample data: a sine with every channel after the first inverted, and
 * conversions to 16-bit and then 32-bit integers. zero_crossings counts sign changes for checking
 * decoded output. Header fields are written little-endian, one byte at a time.
 */
#include "sound_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <FLAC/stream_encoder.h>
#include <vorbis/vorbisenc.h>

namespace test {

namespace {

// Writes the low 16 bits low byte first. For example, 0x1234 appends 0x34 then 0x12.
void put16(std::string &out, unsigned v)
{
	out += static_cast<char>(v & 0xff);
	out += static_cast<char>((v >> 8) & 0xff);
}

void put32(std::string &out, unsigned v)
{
	put16(out, v & 0xffff);
	put16(out, v >> 16);
}

void append_page(std::string &out, const ogg_page &page)
{
	out.append(reinterpret_cast<const char *>(page.header), page.header_len);
	out.append(reinterpret_cast<const char *>(page.body), page.body_len);
}

struct Flac_Output {
	std::string bytes;
	size_t position = 0;
};

// The encoder may seek back to rewrite earlier bytes. Writes therefore land at position and grow
// bytes only when they run past its end.
FLAC__StreamEncoderWriteStatus flac_write(const FLAC__StreamEncoder *, const FLAC__byte buffer[],
	size_t bytes, uint32_t, uint32_t, void *client)
{
	Flac_Output *out = static_cast<Flac_Output *>(client);
	if (out->position + bytes > out->bytes.size()) {
		out->bytes.resize(out->position + bytes);
	}
	memcpy(&out->bytes[out->position], buffer, bytes);
	out->position += bytes;
	return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

FLAC__StreamEncoderSeekStatus flac_seek(const FLAC__StreamEncoder *, FLAC__uint64 offset, void *client)
{
	static_cast<Flac_Output *>(client)->position = offset;
	return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

FLAC__StreamEncoderTellStatus flac_tell(const FLAC__StreamEncoder *, FLAC__uint64 *offset, void *client)
{
	*offset = static_cast<Flac_Output *>(client)->position;
	return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

} // namespace

std::string make_wav(int rate, int channels, int bits, int format_tag, const std::string &samples)
{
	std::string out = "RIFF";
	// The RIFF size counts everything after this field: 4 for WAVE, 24 for the fmt chunk with its
	// header and 8 for the data chunk header, 36 in all, plus the samples.
	put32(out, 36 + samples.size());
	out += "WAVEfmt ";
	put32(out, 16);
	put16(out, format_tag);
	put16(out, channels);
	put32(out, rate);
	// Byte rate and block align follow from the format. For example, 44100 Hz stereo 16-bit gives
	// 176400 bytes per second and 4 bytes per frame.
	put32(out, rate * channels * bits / 8);
	put16(out, channels * bits / 8);
	put16(out, bits);
	out += "data";
	put32(out, samples.size());
	return out + samples;
}

std::string make_wav16(int rate, int channels, const std::vector<Sint16> &interleaved)
{
	std::string samples(reinterpret_cast<const char *>(interleaved.data()), interleaved.size() * 2);
	return make_wav(rate, channels, 16, 1, samples);
}

std::string make_wav_float(int rate, int channels, const std::vector<float> &interleaved)
{
	std::string samples(reinterpret_cast<const char *>(interleaved.data()), interleaved.size() * 4);
	// Format tag 3 marks IEEE float samples, 32 bits each, where make_wav16 uses tag 1 with 16
	// bits.
	return make_wav(rate, channels, 32, 3, samples);
}

std::string make_ogg(int rate, int channels, const std::vector<float> &interleaved)
{
	vorbis_info vi;
	vorbis_info_init(&vi);
	if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) {
		throw std::runtime_error("vorbis_encode_init_vbr failed");
	}
	vorbis_comment vc;
	vorbis_comment_init(&vc);
	vorbis_dsp_state vd;
	vorbis_analysis_init(&vd, &vi);
	vorbis_block vb;
	vorbis_block_init(&vd, &vb);
	ogg_stream_state os;
	ogg_stream_init(&os, 1234);

	std::string out;
	ogg_packet header, comments, codebooks;
	vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
	ogg_stream_packetin(&os, &header);
	ogg_stream_packetin(&os, &comments);
	ogg_stream_packetin(&os, &codebooks);
	ogg_page page;
	// Flushes the three header packets onto pages of their own before any audio is added.
	while (ogg_stream_flush(&os, &page)) {
		append_page(out, page);
	}

	// Integer division drops any trailing partial frame.
	const size_t frames = interleaved.size() / channels;
	const size_t block = 1024;
	size_t done = 0;
	bool eos = false;
	while (!eos) {
		// Audio goes in blocks of up to 1024 frames. Once all frames are fed, a zero-length write
		// marks the end of input, and the encoder then emits the last packets and an end-of-stream
		// page that stops the loop.
		size_t n = std::min(block, frames - done);
		if (n == 0) {
			vorbis_analysis_wrote(&vd, 0);
		}
		else {
			float **buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
			for (size_t i = 0; i < n; i++) {
				for (int c = 0; c < channels; c++) {
					// Vorbis takes one buffer per channel, so interleaved index
					// (done+i)*channels+c goes to channel c. For example, with 2 channels, frame
					// 3's second sample is index 7.
					buffer[c][i] = interleaved[(done + i) * channels + c];
				}
			}
			vorbis_analysis_wrote(&vd, static_cast<int>(n));
			done += n;
		}
		// Drains every block the analysis has ready, then every packet, then every full page, so
		// nothing waits for the next input block.
		while (vorbis_analysis_blockout(&vd, &vb) == 1) {
			vorbis_analysis(&vb, nullptr);
			vorbis_bitrate_addblock(&vb);
			ogg_packet packet;
			while (vorbis_bitrate_flushpacket(&vd, &packet)) {
				ogg_stream_packetin(&os, &packet);
				while (ogg_stream_pageout(&os, &page)) {
					append_page(out, page);
					if (ogg_page_eos(&page)) {
						eos = true;
					}
				}
			}
		}
	}
	ogg_stream_clear(&os);
	vorbis_block_clear(&vb);
	vorbis_dsp_clear(&vd);
	vorbis_comment_clear(&vc);
	vorbis_info_clear(&vi);
	return out;
}

std::string make_flac(int rate, int channels, const std::vector<Sint32> &interleaved,
	const Flac_Options &options)
{
	FLAC__StreamEncoder *encoder = FLAC__stream_encoder_new();
	FLAC__stream_encoder_set_channels(encoder, channels);
	FLAC__stream_encoder_set_bits_per_sample(encoder, options.bits);
	FLAC__stream_encoder_set_sample_rate(encoder, rate);
	FLAC__stream_encoder_set_compression_level(encoder, 5);
	Flac_Output out;
	FLAC__StreamEncoderInitStatus status = FLAC__stream_encoder_init_stream(encoder, flac_write,
		options.seekable ? flac_seek : nullptr, options.seekable ? flac_tell : nullptr, nullptr, &out);
	if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
		FLAC__stream_encoder_delete(encoder);
		throw std::runtime_error("FLAC encoder init failed");
	}
	const unsigned frames = static_cast<unsigned>(interleaved.size() / channels);
	// With no frames, processing is skipped and only finish runs.
	bool ok = frames == 0 ||
		FLAC__stream_encoder_process_interleaved(encoder, interleaved.data(), frames);
	// finish is called even after a processing failure, and its result is combined with the
	// earlier one, so either failure throws once the encoder is deleted.
	ok = FLAC__stream_encoder_finish(encoder) && ok;
	FLAC__stream_encoder_delete(encoder);
	if (!ok) {
		throw std::runtime_error("FLAC encoding failed");
	}
	return out.bytes;
}

std::vector<float> sine(double hz, int rate, int frames, int channels, float amplitude)
{
	std::vector<float> out(static_cast<size_t>(frames) * channels);
	for (int i = 0; i < frames; i++) {
		// For example, 441 Hz at a rate of 44100 repeats every 100 frames.
		float v = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * i / rate));
		for (int c = 0; c < channels; c++) {
			// Channel 0 gets the value and every other channel its negation.
			out[static_cast<size_t>(i) * channels + c] = c == 0 ? v : -v;
		}
	}
	return out;
}

std::vector<Sint16> to_s16(const std::vector<float> &values)
{
	std::vector<Sint16> out;
	for (float v : values) {
		// Scales by 32767 and rounds to nearest, so 1.0 gives 32767 and -1.0 gives -32767.
		out.push_back(static_cast<Sint16>(std::lround(v * 32767.0f)));
	}
	return out;
}

std::vector<Sint32> to_s32(const std::vector<Sint16> &values)
{
	return std::vector<Sint32>(values.begin(), values.end());
}

// Counts sign changes in one channel, with zero counted as non-negative. The first sample is read
// before the loop, so frames must be at least 1. For example, the values 5, -3, -1, 2 give 2.
int zero_crossings(const Sint16 *samples, size_t frames, int channels, int channel)
{
	int count = 0;
	bool negative = samples[channel] < 0;
	for (size_t i = 1; i < frames; i++) {
		bool now = samples[i * channels + channel] < 0;
		if (now != negative) {
			count++;
			negative = now;
		}
	}
	return count;
}

} // namespace test
