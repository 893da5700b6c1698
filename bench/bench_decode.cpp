// Decoding a 60-second 44100 Hz stereo file whole into 16-bit samples in
// memory: the engine's Ogg Vorbis and FLAC decoders against libvorbisfile's
// ov_read and libFLAC's stream decoder on the same bytes. Every decoder
// reads from memory; both FLAC decoders check the MD5 signature.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <FLAC/stream_decoder.h>
#include <SDL2/SDL.h>
#include <vorbis/vorbisfile.h>

#include "qel/audio/flac.h"
#include "qel/audio/vorbis.h"
#include "sound_files.h"

namespace {

// Used both for the length of the generated signal and by report, which turns iterations into
// seconds of audio decoded per second.
const int seconds = 60;

struct Files {
	std::string ogg, flac;
	Files()
	{
		// A chord with a slow wobble, so that neither codec finds it trivial.
		const int frames = 44100 * seconds;
		// Interleaved stereo: left samples sit at even indices and right samples at odd ones.
		std::vector<float> music(static_cast<size_t>(frames) * 2);
		for (int i = 0; i < frames; i++) {
			double t = static_cast<double>(i) / 44100;
			// The wobble swings between 0.7 and 1.3 over a two-second period and scales the phase
			// of one tone in each channel.
			double wobble = 1.0 + 0.3 * std::sin(2 * M_PI * 0.5 * t);
			// The two tones add up to a peak of at most 0.3 + 0.2 = 0.5, well inside ±1.
			music[2 * i] = static_cast<float>(0.3 * std::sin(2 * M_PI * 220 * t * wobble) +
				0.2 * std::sin(2 * M_PI * 331 * t));
			music[2 * i + 1] = static_cast<float>(0.3 * std::sin(2 * M_PI * 277 * t) +
				0.2 * std::sin(2 * M_PI * 443 * t * wobble));
		}
		ogg = test::make_ogg(44100, 2, music);
		// FLAC is fed the signal after rounding it through 16 bits, so its samples fit back into
		// Sint16 when decoded.
		flac = test::make_flac(44100, 2, test::to_s32(test::to_s16(music)));
	}
};

Files &files()
{
	// This is built on the first call and then shared by every benchmark.
	static Files made;
	return made;
}

void report(benchmark::State &state, size_t bytes)
{
	state.counters["decoded_MB"] = benchmark::Counter(static_cast<double>(bytes) / 1e6);
	state.counters["audio_seconds_per_second"] = benchmark::Counter(
		static_cast<double>(state.iterations()) * seconds, benchmark::Counter::kIsRate);
}

size_t decode_with(char *(*decoder)(SDL_RWops *, char *, SDL_AudioSpec *), const std::string &file)
{
	// The engine decoder gets a fresh stream each time, so every call starts at byte zero.
	SDL_RWops *rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
	char message[qel::audio::decoder_message_size];
	SDL_AudioSpec spec;
	char *data = decoder(rw, message, &spec);
	SDL_RWclose(rw);
	// spec is read only when the decoder returned a buffer. A failed decode counts as zero bytes.
	size_t bytes = data ? spec.size : 0;
	delete[] data;
	return bytes;
}

void BM_qel_vorbis(benchmark::State &state)
{
	size_t bytes = 0;
	for (auto _ : state) {
		// Only the last iteration's byte count is kept; it is the same on every pass.
		bytes = decode_with(qel::audio::decode_vorbis, files().ogg);
	}
	report(state, bytes);
}

void BM_qel_flac(benchmark::State &state)
{
	size_t bytes = 0;
	for (auto _ : state) {
		bytes = decode_with(qel::audio::decode_flac, files().flac);
	}
	report(state, bytes);
}

struct Memory {
	const std::string *bytes;
	size_t at;
};

size_t memory_read(void *to, size_t size, size_t count, void *source)
{
	Memory *m = static_cast<Memory *>(source);
	// The read is clamped to the bytes that remain. At the end it copies nothing and returns 0,
	// which both libraries take as end of stream.
	size_t n = std::min(size * count, m->bytes->size() - m->at);
	memcpy(to, m->bytes->data() + m->at, n);
	m->at += n;
	// Like fread, this returns whole items. For example, size 1 and count 4096 with 100 bytes left
	// gives 100.
	return size ? n / size : 0;
}

void BM_vorbisfile(benchmark::State &state)
{
	// No seek callback: like the engine's decoder, one pass over a stream.
	ov_callbacks callbacks = {memory_read, nullptr, nullptr, nullptr};
	size_t bytes = 0;
	for (auto _ : state) {
		Memory source = {&files().ogg, 0};
		OggVorbis_File vf;
		if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) {
			state.SkipWithError("ov_open_callbacks failed");
			return;
		}
		std::vector<char> out;
		char block[4096];
		int section;
		long got;
		// The arguments ask for little-endian, 2-byte, signed samples. The loop stops on 0 at end
		// of stream or on a negative error code.
		while ((got = ov_read(&vf, block, sizeof block, 0, 2, 1, &section)) > 0) {
			out.insert(out.end(), block, block + got);
		}
		ov_clear(&vf);
		bytes = out.size();
		benchmark::DoNotOptimize(out.data());
	}
	report(state, bytes);
}

struct Flac_Client {
	Memory source;
	std::vector<Sint16> out;
};

FLAC__StreamDecoderReadStatus flac_read(const FLAC__StreamDecoder *, FLAC__byte buffer[], size_t *bytes,
	void *client)
{
	*bytes = memory_read(buffer, 1, *bytes, &static_cast<Flac_Client *>(client)->source);
	return *bytes ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
}

FLAC__StreamDecoderWriteStatus flac_write(const FLAC__StreamDecoder *, const FLAC__Frame *frame,
	const FLAC__int32 *const buffer[], void *client)
{
	std::vector<Sint16> &out = static_cast<Flac_Client *>(client)->out;
	size_t at = out.size();
	// Two samples are added per frame, so a block of 4096 grows the vector by 8192. This assumes
	// the stereo files made here.
	out.resize(at + 2 * frame->header.blocksize);
	for (unsigned i = 0; i < frame->header.blocksize; i++) {
		out[at + 2 * i] = static_cast<Sint16>(buffer[0][i]);
		out[at + 2 * i + 1] = static_cast<Sint16>(buffer[1][i]);
	}
	return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void flac_metadata(const FLAC__StreamDecoder *, const FLAC__StreamMetadata *metadata, void *client)
{
	if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO) {
		// total_samples counts frames per channel, so it is doubled for stereo. Reserving here
		// spares flac_write from regrowing the vector.
		static_cast<Flac_Client *>(client)->out.reserve(metadata->data.stream_info.total_samples * 2);
	}
}

// Errors are left to surface through the results of process_until_end_of_stream and finish.
void flac_error(const FLAC__StreamDecoder *, FLAC__StreamDecoderErrorStatus, void *)
{
}

void BM_libflac(benchmark::State &state)
{
	size_t bytes = 0;
	for (auto _ : state) {
		Flac_Client client = {{&files().flac, 0}, {}};
		FLAC__StreamDecoder *decoder = FLAC__stream_decoder_new();
		// This must be set before init. With it set, finish returns false when the decoded audio
		// does not match the stored MD5.
		FLAC__stream_decoder_set_md5_checking(decoder, true);
		FLAC__stream_decoder_init_stream(decoder, flac_read, nullptr, nullptr, nullptr, nullptr,
			flac_write, flac_metadata, flac_error, &client);
		bool ok = FLAC__stream_decoder_process_until_end_of_stream(decoder) &&
			FLAC__stream_decoder_finish(decoder);
		FLAC__stream_decoder_delete(decoder);
		if (!ok) {
			state.SkipWithError("libFLAC failed");
			return;
		}
		// Each sample is two bytes, which puts this on the same footing as spec.size and the
		// ov_read byte counts.
		bytes = client.out.size() * 2;
		benchmark::DoNotOptimize(client.out.data());
	}
	report(state, bytes);
}

} // namespace

BENCHMARK(BM_qel_vorbis)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_vorbisfile)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_qel_flac)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_libflac)->Unit(benchmark::kMillisecond)->MinTime(3.0);

BENCHMARK_MAIN();
