#include "qel/audio/flac.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <new>

#include <FLAC/stream_decoder.h>

#include "qel/core/util.h"

namespace qel {
namespace audio {

namespace {

// Output bytes per input byte that STREAMINFO may make us reserve before
// any frame is decoded: more than 16-bit audio usually packs into. Beyond
// it the output grows with the frames that really arrive.
const Sint64 reserve_ratio = 8;

struct Client {
	SDL_RWops *rw;
	SDL_AudioSpec *spec;
	Pcm_Buffer out;
	bool have_info = false;
	FLAC__uint64 total_samples = 0;
	FLAC__uint64 decoded_samples = 0;
	bool had_errors = false;
	const char *failure = nullptr;
};

void set_info(Client *client, unsigned rate, unsigned channels, unsigned bits)
{
	SDL_AudioSpec *spec = client->spec;
	spec->freq = static_cast<int>(rate);
	spec->format = bits == 16 ? AUDIO_S16LSB : 0;
	spec->channels = static_cast<Uint8>(channels);
	spec->silence = 0;
	spec->samples = 4096;
	spec->size = 0;
	spec->callback = nullptr;
	spec->userdata = nullptr;
	client->have_info = true;
}

FLAC__StreamDecoderReadStatus read_callback(const FLAC__StreamDecoder *, FLAC__byte buffer[],
	size_t *bytes, void *client_data)
{
	Client *client = static_cast<Client *>(client_data);
	*bytes = SDL_RWread(client->rw, buffer, 1, *bytes);
	return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM :
		FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

void metadata_callback(const FLAC__StreamDecoder *, const FLAC__StreamMetadata *metadata,
	void *client_data)
{
	if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) {
		return;
	}
	Client *client = static_cast<Client *>(client_data);
	const FLAC__StreamMetadata_StreamInfo &info = metadata->data.stream_info;
	set_info(client, info.sample_rate, info.channels, info.bits_per_sample);
	client->total_samples = info.total_samples;
	if (info.bits_per_sample != 16 || info.total_samples == 0) {
		return;
	}
	// A header cannot make us reserve what its input could never fill.
	Sint64 input = SDL_RWsize(client->rw);
	if (input <= 0) {
		return;
	}
	FLAC__uint64 bytes = std::min(info.total_samples * info.channels * 2,
		static_cast<FLAC__uint64>(input * reserve_ratio));
	try {
		client->out.reserve(static_cast<size_t>(bytes));
	}
	catch (std::bad_alloc &) {
		// The frames will ask again for what they really need.
	}
}

FLAC__StreamDecoderWriteStatus write_callback(const FLAC__StreamDecoder *, const FLAC__Frame *frame,
	const FLAC__int32 *const buffer[], void *client_data)
{
	Client *client = static_cast<Client *>(client_data);
	const FLAC__FrameHeader &header = frame->header;
	if (header.bits_per_sample != 16) {
		return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
	}
	if (!client->have_info) {
		set_info(client, header.sample_rate, header.channels, header.bits_per_sample);
	}
	// STREAMINFO too must say 16 bits, since the sample's format comes from it.
	if (client->spec->format != AUDIO_S16LSB) {
		return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
	}
	const unsigned channels = client->spec->channels;
	if (header.channels != channels) {
		client->failure = "the channel count changes within the stream";
		return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
	}

	const unsigned frames = header.blocksize;
	Sint16 *to;
	try {
		to = reinterpret_cast<Sint16 *>(client->out.append(static_cast<size_t>(frames) * channels * 2));
	}
	catch (std::bad_alloc &) {
		client->failure = "not enough memory";
		return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
	}
	if (channels == 1) {
		for (unsigned i = 0; i < frames; i++) {
			to[i] = static_cast<Sint16>(SDL_SwapLE16(static_cast<Sint16>(buffer[0][i])));
		}
	}
	else if (channels == 2) {
		for (unsigned i = 0; i < frames; i++) {
			to[2 * i] = static_cast<Sint16>(SDL_SwapLE16(static_cast<Sint16>(buffer[0][i])));
			to[2 * i + 1] = static_cast<Sint16>(SDL_SwapLE16(static_cast<Sint16>(buffer[1][i])));
		}
	}
	else {
		for (unsigned i = 0; i < frames; i++) {
			for (unsigned c = 0; c < channels; c++) {
				*to++ = static_cast<Sint16>(SDL_SwapLE16(static_cast<Sint16>(buffer[c][i])));
			}
		}
	}
	client->decoded_samples += frames;
	return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void error_callback(const FLAC__StreamDecoder *, FLAC__StreamDecoderErrorStatus status,
	void *client_data)
{
	util::debugmsg("Got FLAC error: %s\n", FLAC__StreamDecoderErrorStatusString[status]);
	// Lost sync, a bad header or a damaged frame: the decoder goes on, and
	// what it made of the stream is judged at the end.
	static_cast<Client *>(client_data)->had_errors = true;
}

void set_failure(char *message, const char *reason)
{
	snprintf(message, decoder_message_size, "FLAC decoding failed: %s.\n", reason);
}

// Runs the decoder over the stream; answers whether the client holds the
// whole, verified stream, else the reason is in message. Errors on the way
// (bytes after the last frame, a frame lost) refuse it only when what was
// decoded falls short of the announced total, fails the MD5 signature, or
// is nothing at all.
bool run(FLAC__StreamDecoder *decoder, Client &client, char *message)
{
	FLAC__StreamDecoderInitStatus status = FLAC__stream_decoder_init_stream(decoder,
		read_callback, nullptr, nullptr, nullptr, nullptr,
		write_callback, metadata_callback, error_callback, &client);
	if (status != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
		snprintf(message, decoder_message_size, "Error initializing FLAC decoder: %s.\n",
			FLAC__StreamDecoderInitStatusString[status]);
		return false;
	}

	bool processed = FLAC__stream_decoder_process_until_end_of_stream(decoder);
	FLAC__StreamDecoderState state = FLAC__stream_decoder_get_state(decoder);
	// The MD5 signature is compared when the decoder finishes.
	bool verified = FLAC__stream_decoder_finish(decoder);

	if (client.failure) {
		set_failure(message, client.failure);
		return false;
	}
	if (!processed) {
		set_failure(message, FLAC__StreamDecoderStateString[state]);
		return false;
	}
	if (!client.have_info || client.spec->freq <= 0 || client.spec->channels == 0) {
		set_failure(message, "no stream information");
		return false;
	}
	// A stream of no frames never reached the write callback's test.
	if (client.spec->format != AUDIO_S16LSB) {
		set_failure(message, "only 16-bit samples are supported");
		return false;
	}
	if (client.decoded_samples < client.total_samples) {
		char reason[128];
		snprintf(reason, sizeof(reason), "the stream ends after %" PRIu64 " of its %" PRIu64 " samples",
			static_cast<uint64_t>(client.decoded_samples), static_cast<uint64_t>(client.total_samples));
		set_failure(message, reason);
		return false;
	}
	if (!verified) {
		set_failure(message, "MD5 signature mismatch");
		return false;
	}
	if (client.had_errors && client.decoded_samples == 0) {
		set_failure(message, "no frame could be decoded");
		return false;
	}
	return true;
}

} // namespace

char *decode_flac(SDL_RWops *rw, char *message, SDL_AudioSpec *spec)
{
	FLAC__StreamDecoder *decoder = FLAC__stream_decoder_new();
	if (!decoder) {
		snprintf(message, decoder_message_size, "Error allocating FLAC decoder.\n");
		return nullptr;
	}
	FLAC__stream_decoder_set_md5_checking(decoder, true);

	Client client;
	client.rw = rw;
	client.spec = spec;
	bool ok = run(decoder, client, message);
	FLAC__stream_decoder_delete(decoder);
	if (!ok) {
		return nullptr;
	}
	spec->size = static_cast<Uint32>(client.out.size());
	return client.out.release();
}

} // namespace audio
} // namespace qel
