#include "qel/audio/audio.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qel/audio/mml.h"
#include "qel/audio/sample.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"

namespace qel {
namespace audio {

namespace internal {

Audio_Context audio_context = {};

} // namespace internal

using internal::audio_context;

namespace {

SDL_AudioDeviceID audio_device = 0;

SDL_AudioFormat format = 0;
int format_bits = 0;
int format_bytes = 0;
bool format_is_float = false;
bool format_is_signed = false;
bool format_should_be_swapped = false;
float min_sample = 0.0f;
float max_sample = 0.0f;

// The music and the sound-effect mix of one callback.
float *music_buf = nullptr;
float *sfx_buf = nullptr;
int buffer_values = 0;

std::atomic<bool> sfx_paused(false);

int valued_option(const char *name, int default_value)
{
	int i = util::check_args(quarn::argc, quarn::argv, name);
	if (i >= 0 && i + 1 < quarn::argc) {
		return atoi(quarn::argv[i + 1]);
	}
	return default_value;
}

// Sources of sample values. raw() is the stored number, divisor() what it
// is divided by to make the value in -1..1.

struct F32_Source {
	const Uint8 *data;
	float raw(size_t i) const
	{
		float v;
		memcpy(&v, data + 4 * i, 4);
		return v;
	}
	float divisor() const { return 1.0f; }
};

// Signed 16-bit data is never byte-swapped.
struct S16_Source {
	const Uint8 *data;
	float raw(size_t i) const
	{
		Sint16 v;
		memcpy(&v, data + 2 * i, 2);
		return v;
	}
	float divisor() const { return 32767.0f; }
};

// Every other format that SDL's WAV loader can leave unconverted.
struct Any_Source {
	const Sample_Instance *instance;
	float raw(size_t i) const
	{
		const Uint8 *p = instance->data + i * instance->bytes;
		const float m = instance->max_sample;
		if (instance->bits == 8) {
			return instance->is_signed ? static_cast<Sint8>(*p) : *p - m;
		}
		if (instance->bits == 16) {
			Uint16 w;
			memcpy(&w, p, 2);
			return instance->is_signed ? static_cast<Sint16>(w) : w - m;
		}
		Uint32 w;
		memcpy(&w, p, 4);
		if (!instance->is_float) {
			return static_cast<float>(static_cast<Sint32>(w));
		}
		if (instance->swap) {
			w = SDL_Swap32(w);
		}
		float f;
		memcpy(&f, &w, 4);
		return f;
	}
	float divisor() const { return instance->is_float ? 1.0f : instance->max_sample; }
};

void check_format(const Sample_Instance *instance)
{
	int bits = instance->bits;
	if (bits != 8 && bits != 16 && bits != 32) {
		throw util::Error("Sample has " + std::to_string(bits) + " bits (unsupported!)");
	}
	if (bits == 32 && !instance->is_float && !instance->is_signed) {
		throw util::Error("Unsigned 32 bit samples not supported!");
	}
	if (instance->is_float && bits != 32) {
		throw util::Error("Sample has " + std::to_string(bits) + " bits (unsupported!)");
	}
}

// Catmull-Rom spline through a, b, c, d, between b (t = 0) and c (t = 1).
inline float spline(float a, float b, float c, float d, float t)
{
	return b + t * (0.5f * (c - a) + t * ((a - 2.5f * b + 2.0f * c - 0.5f * d) +
		t * (1.5f * (b - c) + 0.5f * (d - a))));
}

// Adds k frames of one instance into out from output frame o. A mono device
// takes the first channel; a stereo one both of a stereo sample and a mono
// sample on both sides.
template <typename Source, bool Mono_Device>
void mix_pass(const Source &source, const Sample_Instance *instance, float *out,
	int device_channels, unsigned o, unsigned k, float gain)
{
	const size_t stride = Mono_Device ? 1 : device_channels;
	const size_t channels = instance->channels;
	const int takes = !Mono_Device && channels == 2 && device_channels == 2 ? 2 : 1;
	const bool twice = !Mono_Device && device_channels == 2 && channels == 1;
	float *to = out + o * stride;
	const float divisor = source.divisor();

	auto add = [&](size_t i, int c, float v) {
		to[i * stride + c] += v;
		if (twice) {
			to[i * stride + 1] += v;
		}
	};

	if (instance->length == instance->play_length) {
		size_t s = static_cast<size_t>(instance->position) * channels;
		for (unsigned i = 0; i < k; i++, s += channels) {
			for (int c = 0; c < takes; c++) {
				add(i, c, source.raw(s + c) / divisor * gain);
			}
		}
		return;
	}

	// Positions in double, so long samples stay in tune.
	const double step = static_cast<double>(instance->length) / instance->play_length;
	const double start = instance->position;
	const size_t last = instance->length - 1;
	// A pass that starts on the first frame is not interpolated.
	if (static_cast<size_t>(start * step) * channels <= 1) {
		for (unsigned i = 0; i < k; i++) {
			size_t s = std::min(static_cast<size_t>((start + i) * step), last) * channels;
			for (int c = 0; c < takes; c++) {
				add(i, c, source.raw(s + c) / divisor * gain);
			}
		}
		return;
	}

	const float scaled_gain = gain / divisor;
	for (unsigned i = 0; i < k; i++) {
		double p = (start + i) * step;
		size_t f = std::min(static_cast<size_t>(p), last);
		// The spline runs in a million steps; it is read one step early.
		int steps = static_cast<int>((p - f) * 1000000.0);
		float t = static_cast<float>((steps - 1) / 1000000.0);
		size_t s0 = (f - 1) * channels;
		size_t s1 = f * channels;
		size_t s2 = std::min(f + 1, last) * channels;
		size_t s3 = std::min(f + 2, last) * channels;
		for (int c = 0; c < takes; c++) {
			float v = spline(source.raw(s0 + c), source.raw(s1 + c), source.raw(s2 + c),
				source.raw(s3 + c), t);
			add(i, c, v * scaled_gain);
		}
	}
}

template <typename Source>
void mix_pass(const Source &source, const Sample_Instance *instance, unsigned o, unsigned k, float gain)
{
	int device_channels = audio_context.device_spec.channels;
	if (device_channels == 1) {
		mix_pass<Source, true>(source, instance, sfx_buf, 1, o, k, gain);
	}
	else {
		mix_pass<Source, false>(source, instance, sfx_buf, device_channels, o, k, gain);
	}
}

void mix_pass(const Sample_Instance *instance, unsigned o, unsigned k, float gain)
{
	if (instance->is_float && instance->bits == 32 && !instance->swap) {
		mix_pass(F32_Source{instance->data}, instance, o, k, gain);
	}
	else if (!instance->is_float && instance->is_signed && instance->bits == 16) {
		mix_pass(S16_Source{instance->data}, instance, o, k, gain);
	}
	else {
		check_format(instance);
		mix_pass(Any_Source{instance}, instance, o, k, gain);
	}
}

void mix_instance(Sample_Instance *instance, unsigned frames, bool paused, double sfx_volume)
{
	if (instance->type == 0 && paused) {
		return;
	}
	unsigned o;
	if (instance->delay >= frames) {
		instance->delay -= frames;
		o = frames;
	}
	else {
		o = instance->delay;
		instance->delay = 0;
	}

	float gain = instance->volume * instance->master_volume;
	if (instance->type != 1) {
		gain = static_cast<float>(gain * sfx_volume);
	}
	// An instance of no length never loops here.
	while (o < frames && instance->position < instance->play_length) {
		unsigned k = std::min(frames - o, instance->play_length - instance->position);
		mix_pass(instance, o, k, gain);
		instance->position += k;
		o += k;
		if (instance->loop && instance->position >= instance->play_length) {
			instance->position = 0;
		}
	}
	if (!instance->loop && instance->position >= instance->play_length) {
		instance->owner->set_done(true);
	}
}

// NaN-safe: it gives the upper bound.
template <typename T>
inline T clamp(T x, T low, T high)
{
	x = x <= high ? x : high;
	return x >= low ? x : low;
}

void write_value(Uint8 *to, Uint32 bits)
{
	if (format_bits == 8) {
		*to = static_cast<Uint8>(bits);
	}
	else if (format_bits == 16) {
		Uint16 w = static_cast<Uint16>(bits);
		if (format_should_be_swapped) {
			w = SDL_Swap16(w);
		}
		memcpy(to, &w, 2);
	}
	else {
		if (format_should_be_swapped) {
			bits = SDL_Swap32(bits);
		}
		memcpy(to, &bits, 4);
	}
}

void write_other_format(Uint8 *stream, int n)
{
	if (format_is_float && format_bits != 32) {
		throw util::Error("Only 32 bit floating point samples are supported!");
	}
	if (format_bits != 8 && format_bits != 16 && format_bits != 32) {
		throw util::Error("Only 8, 16 and 32 bit samples are supported!");
	}
	if (format_bits == 32 && !format_is_float && !format_is_signed) {
		throw util::Error("Unsigned 32 bit samples not supported!");
	}
	for (int j = 0; j < n; j++, stream += format_bytes) {
		float v = music_buf[j] + sfx_buf[j];
		Uint32 bits;
		if (format_is_float) {
			float f = clamp(v, -1.0f, 1.0f);
			memcpy(&bits, &f, 4);
		}
		else if (format_is_signed) {
			double x = clamp(static_cast<double>(v * max_sample), static_cast<double>(min_sample),
				static_cast<double>(max_sample));
			bits = static_cast<Uint32>(static_cast<Sint32>(clamp(x, -2147483648.0, 2147483647.0)));
		}
		else {
			float x = clamp(v * max_sample - min_sample, 0.0f, max_sample - min_sample);
			bits = static_cast<Uint32>(x);
		}
		write_value(stream, bits);
	}
}

void write_output(Uint8 *stream, int n)
{
	if (format == AUDIO_F32LSB) {
		for (int j = 0; j < n; j++) {
			float v = clamp(music_buf[j] + sfx_buf[j], -1.0f, 1.0f);
			memcpy(stream + 4 * j, &v, 4);
		}
	}
	else if (format == AUDIO_S16LSB) {
		for (int j = 0; j < n; j++) {
			float x = clamp((music_buf[j] + sfx_buf[j]) * 32767.0f, -32768.0f, 32767.0f);
			Sint16 v = static_cast<Sint16>(x);
			memcpy(stream + 2 * j, &v, 2);
		}
	}
	else {
		write_other_format(stream, n);
	}
}

void mix(Uint8 *stream, int len)
{
	const int channels = audio_context.device_spec.channels;
	if (format_bytes == 0 || channels == 0 || len / format_bytes / channels * channels > buffer_values) {
		throw util::Error("The device buffer is larger than the mix buffers.");
	}
	const int frames = len / format_bytes / channels;
	const int n = frames * channels;
	std::fill(music_buf, music_buf + n, 0.0f);
	std::fill(sfx_buf, sfx_buf + n, 0.0f);

	const bool paused = sfx_paused;
	MML::mix(music_buf, frames, paused);

	const double sfx_volume = quarn::sfx_volume;
	for (Sample_Instance *instance : audio_context.playing_sample_instances) {
		mix_instance(instance, frames, paused, sfx_volume);
	}
	write_output(stream, n);
}

} // namespace

namespace internal {

void lock_audio()
{
	if (audio_context.mutex) {
		SDL_LockMutex(audio_context.mutex);
	}
}

void unlock_audio()
{
	if (audio_context.mutex) {
		SDL_UnlockMutex(audio_context.mutex);
	}
}

void audio_callback(void *, Uint8 *stream, int len)
{
	lock_audio();
	try {
		mix(stream, len);
	}
	catch (...) {
		memset(stream, audio_context.device_spec.silence, len);
	}
	unlock_audio();
}

void set_output_format(SDL_AudioFormat f)
{
	format = f;
	format_bits = SDL_AUDIO_BITSIZE(f);
	format_bytes = format_bits / 8;
	format_is_float = SDL_AUDIO_ISFLOAT(f);
	format_is_signed = SDL_AUDIO_ISSIGNED(f);
	format_should_be_swapped = SDL_AUDIO_ISBIGENDIAN(f);
	if (format_is_float) {
		min_sample = -1.0f;
		max_sample = 1.0f;
	}
	else if (format_bits > 0) {
		double half = static_cast<double>(1ull << (format_bits - 1));
		min_sample = static_cast<float>(-half);
		max_sample = static_cast<float>(half - 1.0);
	}
}

} // namespace internal

bool static_start()
{
	audio_context.playing_sample_instances.clear();
	sfx_paused = false;
	return true;
}

bool start()
{
	quarn::music = nullptr;
	audio_context.mute = util::bool_arg(false, quarn::argc, quarn::argv, "mute");
	audio_context.mutex = SDL_CreateMutex();
	audio_context.device_spec = SDL_AudioSpec();

	if (!audio_context.mute) {
		SDL_AudioSpec desired = {};
		desired.freq = valued_option("+freq", 44100);
		desired.format = util::bool_arg(true, quarn::argc, quarn::argv, "float-samples") ?
			AUDIO_F32LSB : AUDIO_S16LSB;
		desired.channels = 1;
		desired.samples = static_cast<Uint16>(valued_option("+samples", 512));
		desired.callback = internal::audio_callback;
		desired.userdata = nullptr;
		// SDL may change the sample format, never the channel count.
		audio_device = SDL_OpenAudioDevice(nullptr, 0, &desired, &audio_context.device_spec,
			SDL_AUDIO_ALLOW_FORMAT_CHANGE);
		if (audio_device == 0) {
			util::infomsg("audio::start failed: %s\n", SDL_GetError());
			audio_context.mute = true;
			audio_context.device_spec = SDL_AudioSpec();
			return false;
		}
		const SDL_AudioSpec &granted = audio_context.device_spec;
		quarn::samplerate = granted.freq;
		internal::set_output_format(granted.format);
		util::infomsg("Audio format=0x%x, frequency=%d Hz, buffer size=%d samples.\n",
			granted.format, granted.freq, granted.samples);
	}

	buffer_values = audio_context.device_spec.channels * audio_context.device_spec.samples;
	music_buf = new float[buffer_values];
	sfx_buf = new float[buffer_values];
	MML::static_start();
	if (!audio_context.mute) {
		SDL_PauseAudioDevice(audio_device, 0);
	}
	return true;
}

void end()
{
	if (!audio_context.mutex) {
		return;
	}
	// Closing waits for a running callback, which holds the mutex.
	if (audio_device != 0) {
		SDL_CloseAudioDevice(audio_device);
		audio_device = 0;
	}
	std::vector<Sample_Instance *> playing = audio_context.playing_sample_instances;
	for (Sample_Instance *instance : playing) {
		Sample::stop_instance(instance);
	}

	delete[] music_buf;
	music_buf = nullptr;
	delete[] sfx_buf;
	sfx_buf = nullptr;
	buffer_values = 0;
	internal::set_output_format(0);
	MML::static_stop();

	SDL_DestroyMutex(audio_context.mutex);
	audio_context.mutex = nullptr;
	// No device now: nothing plays until the next start.
	audio_context.mute = true;
	audio_context.device_spec = SDL_AudioSpec();
}

void pause_sfx(bool paused)
{
	sfx_paused = paused;
}

int millis_to_samples(int ms)
{
	return static_cast<int>(static_cast<float>(audio_context.device_spec.freq * (ms / 1000.0)));
}

int samples_to_millis(int samples, int rate)
{
	if (rate == -1) {
		rate = audio_context.device_spec.freq;
	}
	if (rate == 0) {
		return 0;
	}
	return static_cast<int>(static_cast<float>(samples / static_cast<double>(rate) * 1000.0));
}

} // namespace audio
} // namespace qel
