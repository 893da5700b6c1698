/*
 * Decodes a whole Ogg Vorbis stream from an SDL stream into one interleaved, little-endian, signed
 * 16-bit buffer and fills an SDL_AudioSpec describing it. decode reads the first page and the
 * identification header, and read_secondary_headers reads the next two headers. decode_pages then
 * feeds packets to the synthesiser, and drain converts each batch through convbuffer.
 * Vorbis_Decoder clears only the records that were initialised, so every early return releases
 * them. Each failure returns null with its text in message, and success leaves "Done.".
 */
#include "qel/audio/vorbis.h"

#include <cstdio>
#include <new>

#include <ogg/ogg.h>
#include <vorbis/codec.h>

namespace qel {
namespace audio {

// Holds one batch of interleaved samples. convsize is the number of frames per batch, set per
// stream to 4096 / channels so that a batch fits.
Sint16 convbuffer[4096];
int convsize = 4096;

namespace {

const int read_size = 4096;

// Owns the libogg and libvorbis records, so every way out releases them.
struct Vorbis_Decoder {
	ogg_sync_state oy;
	ogg_stream_state os;
	vorbis_info vi;
	vorbis_comment vc;
	vorbis_dsp_state vd;
	vorbis_block vb;
	bool stream_ready = false;
	bool synthesis_ready = false;

	Vorbis_Decoder() { ogg_sync_init(&oy); }
	~Vorbis_Decoder()
	{
		// Records are cleared in the reverse of the order decode sets them up.
		if (synthesis_ready) {
			vorbis_block_clear(&vb);
			vorbis_dsp_clear(&vd);
		}
		if (stream_ready) {
			ogg_stream_clear(&os);
			vorbis_comment_clear(&vc);
			vorbis_info_clear(&vi);
		}
		ogg_sync_clear(&oy);
	}

	void start_stream(int serialno)
	{
		ogg_stream_init(&os, serialno);
		vorbis_info_init(&vi);
		vorbis_comment_init(&vc);
		stream_ready = true;
	}
};

// Feeds the next block of the file to libogg; answers the bytes read.
int read_more(SDL_RWops *rw, ogg_sync_state *oy)
{
	char *buffer = ogg_sync_buffer(oy, read_size);
	// A buffer that cannot be had counts as zero bytes read, which callers treat as end of file.
	if (!buffer) {
		return 0;
	}
	int bytes = static_cast<int>(SDL_RWread(rw, buffer, 1, read_size));
	ogg_sync_wrote(oy, bytes);
	return bytes;
}

void set_message(char *message, const char *text)
{
	snprintf(message, decoder_message_size, "%s", text);
}

// floor(x * 32767 + 0.5) in single precision, clamped; NaN gives the lowest.
inline Sint16 to_s16(float x)
{
	float y = x * 32767.0f + 0.5f;
	// The test is written negated so that NaN also lands here.
	if (!(y >= -32768.0f)) {
		return -32768;
	}
	if (y >= 32767.0f) {
		return 32767;
	}
	int i = static_cast<int>(y);
	// The cast truncates toward zero, so negatives are pulled down by one to make a floor. For
	// example, x = -0.6 gives y = -19659.7, i = -19659, and the result is -19660.
	return static_cast<Sint16>(i - (i > y));
}

// Converts every waiting block of decoded samples and appends it.
void drain(Vorbis_Decoder &d, Pcm_Buffer &out)
{
	const int channels = d.vi.channels;
	float **pcm;
	int samples;
	while ((samples = vorbis_synthesis_pcmout(&d.vd, &pcm)) > 0) {
		// Only as many frames as fit are taken. vorbis_synthesis_read consumes just those, so the
		// loop picks up the rest.
		int frames = samples < convsize ? samples : convsize;
		for (int c = 0; c < channels; c++) {
			Sint16 *to = convbuffer + c;
			const float *from = pcm[c];
			for (int j = 0; j < frames; j++) {
				*to = static_cast<Sint16>(SDL_SwapLE16(to_s16(from[j])));
				to += channels;
			}
		}
		size_t bytes = static_cast<size_t>(frames) * channels * 2;
		SDL_memcpy(out.append(bytes), convbuffer, bytes);
		vorbis_synthesis_read(&d.vd, frames);
	}
}

// Reads the two headers after the first; answers the failure text or null.
const char *read_secondary_headers(Vorbis_Decoder &d, SDL_RWops *rw)
{
	ogg_page og;
	ogg_packet op;
	int i = 0;
	// Buffered pages are used first, and another block is read only when they run out. A negative
	// pageout (a gap) is simply retried.
	while (i < 2) {
		while (i < 2) {
			int result = ogg_sync_pageout(&d.oy, &og);
			if (result == 0) {
				break;
			}
			if (result == 1) {
				ogg_stream_pagein(&d.os, &og);
				while (i < 2) {
					result = ogg_stream_packetout(&d.os, &op);
					if (result == 0) {
						break;
					}
					if (result < 0 || vorbis_synthesis_headerin(&d.vi, &d.vc, &op) < 0) {
						return "Corrupt secondary header.  Exiting.\n";
					}
					i++;
				}
			}
		}
		if (read_more(rw, &d.oy) == 0 && i < 2) {
			return "End of file before finding all Vorbis headers!\n";
		}
	}
	return nullptr;
}

// Decodes pages until the end of the first logical stream or of the file.
void decode_pages(Vorbis_Decoder &d, SDL_RWops *rw, char *message, Pcm_Buffer &out)
{
	ogg_page og;
	ogg_packet op;
	bool eos = false;
	while (!eos) {
		while (!eos) {
			int result = ogg_sync_pageout(&d.oy, &og);
			if (result == 0) {
				break;
			}
			// The gap text is later overwritten by "Done." when decoding finishes.
			if (result < 0) {
				set_message(message, "Corrupt or missing data in bitstream; continuing...\n");
				continue;
			}
			ogg_stream_pagein(&d.os, &og);
			while ((result = ogg_stream_packetout(&d.os, &op)) != 0) {
				if (result < 0) {
					continue;
				}
				// A packet that fails synthesis adds no block, but any samples already waiting are
				// still drained.
				if (vorbis_synthesis(&d.vb, &op) == 0) {
					vorbis_synthesis_blockin(&d.vd, &d.vb);
				}
				drain(d, out);
			}
			// Another logical stream of a multiplexed file may end first.
			if (ogg_page_eos(&og) && ogg_page_serialno(&og) == d.os.serialno) {
				eos = true;
			}
		}
		// End of file ends decoding even when no end-of-stream page arrives.
		if (!eos && read_more(rw, &d.oy) == 0) {
			eos = true;
		}
	}
}

char *decode(SDL_RWops *rw, char *message, SDL_AudioSpec *spec)
{
	Vorbis_Decoder d;
	ogg_page og;
	ogg_packet op;

	int bytes = read_more(rw, &d.oy);
	if (ogg_sync_pageout(&d.oy, &og) != 1) {
		// No page at all from a short first read (such as an empty file) answers "Done." but still
		// returns null. A full block without a page is reported as not Ogg.
		set_message(message, bytes < read_size ? "Done.\n" :
			"Input does not appear to be an Ogg bitstream.\n");
		return nullptr;
	}

	d.start_stream(ogg_page_serialno(&og));
	if (ogg_stream_pagein(&d.os, &og) < 0) {
		set_message(message, "Error reading first page of Ogg bitstream data.\n");
		return nullptr;
	}
	if (ogg_stream_packetout(&d.os, &op) != 1) {
		set_message(message, "Error reading initial header packet.\n");
		return nullptr;
	}
	if (vorbis_synthesis_headerin(&d.vi, &d.vc, &op) < 0) {
		set_message(message, "This Ogg bitstream does not contain Vorbis audio data.\n");
		return nullptr;
	}
	if (const char *failure = read_secondary_headers(d, rw)) {
		set_message(message, failure);
		return nullptr;
	}

	convsize = 4096 / d.vi.channels;
	if (vorbis_synthesis_init(&d.vd, &d.vi) != 0) {
		set_message(message, "Error: Corrupt header during playback initialization.\n");
		return nullptr;
	}
	vorbis_block_init(&d.vd, &d.vb);
	d.synthesis_ready = true;

	Pcm_Buffer out;
	decode_pages(d, rw, message, out);

	// spec->size counts bytes of the 16-bit buffer, from which Sample derives frames.
	spec->freq = static_cast<int>(d.vi.rate);
	spec->format = AUDIO_S16LSB;
	spec->channels = static_cast<Uint8>(d.vi.channels);
	spec->silence = 0;
	spec->samples = 4096;
	spec->size = static_cast<Uint32>(out.size());
	spec->callback = nullptr;
	spec->userdata = nullptr;
	set_message(message, "Done.\n");
	return out.release();
}

} // namespace

char *decode_vorbis(SDL_RWops *rw, char *message, SDL_AudioSpec *spec)
{
	try {
		return decode(rw, message, spec);
	}
	catch (std::bad_alloc &) {
		// Running out of memory becomes a null result with a message instead of an exception.
		set_message(message, "Not enough memory to decode the Ogg Vorbis stream.\n");
		return nullptr;
	}
}

} // namespace audio
} // namespace qel
