// The mixing callback: the music and every playing instance, resampled
// to the device rate, in the device's sample format.
#include "audio/mixer.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include "audio/context.h"
#include "qel/audio/audio.h"
#include "qel/audio/mml.h"
#include "qel/audio/sample.h"
#include "qel/core/error.h"
#include "qel/core/interp.h"
#include "qel/core/quarn.h"

namespace qel {
namespace audio {

using internal::audio_context;

namespace {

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
std::atomic<double> published_sfx_volume(1.0);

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

#ifdef __SSE2__
// The raw values of frames f - 1 to f + 2 of the first channel, with Stride
// channels (0: channels of them). Frame f is at least 1.
template <int Stride, typename Source>
inline __m128 neighbours(const Source &source, unsigned f, size_t channels)
{
	size_t s = (f - 1) * channels;
	return _mm_set_ps(source.raw(s + 3 * channels), source.raw(s + 2 * channels),
		source.raw(s + channels), source.raw(s));
}

template <int Stride>
inline __m128 neighbours(const S16_Source &source, unsigned f, size_t channels)
{
	const __m128i *at = reinterpret_cast<const __m128i *>(source.data + 2 * Stride * static_cast<size_t>(f - 1));
	if (Stride == 1) {
		__m128i v = _mm_loadl_epi64(at);
		return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));
	}
	if (Stride == 2) {
		return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(_mm_loadu_si128(at), 16), 16));
	}
	return neighbours<0, S16_Source>(source, f, channels);
}

template <int Stride>
inline __m128 neighbours(const F32_Source &source, unsigned f, size_t channels)
{
	const float *at = reinterpret_cast<const float *>(source.data) + Stride * static_cast<size_t>(f - 1);
	if (Stride == 1) {
		return _mm_loadu_ps(at);
	}
	if (Stride == 2) {
		return _mm_shuffle_ps(_mm_loadu_ps(at), _mm_loadu_ps(at + 4), _MM_SHUFFLE(2, 0, 2, 0));
	}
	return neighbours<0, F32_Source>(source, f, channels);
}

// The neighbours of four frames, f[0] to f[3]: a holds each frame's
// f - 1, b its f, c its f + 1 and d its f + 2.
template <int Stride, typename Source>
inline void four_rows(const Source &source, const unsigned *f, size_t channels,
	__m128 &a, __m128 &b, __m128 &c, __m128 &d)
{
	a = neighbours<Stride>(source, f[0], channels);
	b = neighbours<Stride>(source, f[1], channels);
	c = neighbours<Stride>(source, f[2], channels);
	d = neighbours<Stride>(source, f[3], channels);
	_MM_TRANSPOSE4_PS(a, b, c, d);
}

// Frame f's neighbours in mono 16-bit data.
inline __m128i s16_row(const S16_Source &source, unsigned f)
{
	return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(source.data + 2 * static_cast<size_t>(f - 1)));
}

// Mono 16-bit data: the rows are interleaved while still 16-bit, so that
// each 32-bit lane holds one frame's pair of neighbours.
template <>
inline void four_rows<1, S16_Source>(const S16_Source &source, const unsigned *f, size_t,
	__m128 &a, __m128 &b, __m128 &c, __m128 &d)
{
	__m128i rows01 = _mm_unpacklo_epi32(s16_row(source, f[0]), s16_row(source, f[1]));
	__m128i rows23 = _mm_unpacklo_epi32(s16_row(source, f[2]), s16_row(source, f[3]));
	__m128i ab = _mm_unpacklo_epi64(rows01, rows23);
	__m128i cd = _mm_unpackhi_epi64(rows01, rows23);
	a = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(ab, 16), 16));
	b = _mm_cvtepi32_ps(_mm_srai_epi32(ab, 16));
	c = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(cd, 16), 16));
	d = _mm_cvtepi32_ps(_mm_srai_epi32(cd, 16));
}

// Positions in 32.32 fixed point: over a pass they stray less than 2^-24
// frame from the double ones.
struct Fixed_Positions {
	uint64_t q;  // of the pass's first frame
	uint64_t dq; // from one frame to the next
	Fixed_Positions(double start, double step)
	{
		const double fixed = 4294967296.0;
		double p = start * step;
		uint64_t frame = static_cast<uint64_t>(p);
		q = (frame << 32) + static_cast<uint64_t>((p - frame) * fixed);
		dq = static_cast<uint64_t>(step * fixed + 0.5);
	}
	long long at(unsigned i) const { return static_cast<long long>(q + i * dq); }
};

// The interpolated pass on a mono device four frames at a time from frame
// i, as long as every neighbour lies inside the data. Answers the frame
// it stopped at.
template <int Stride, typename Source>
unsigned mix_fours(const Source &source, size_t channels, Fixed_Positions x, unsigned i, int64_t last,
	float *to, unsigned k, float gain)
{
	__m128i q01 = _mm_set_epi64x(x.at(i + 1), x.at(i));
	__m128i q23 = _mm_set_epi64x(x.at(i + 3), x.at(i + 2));
	const __m128i four = _mm_set1_epi64x(static_cast<long long>(4 * x.dq));
	const __m128i million = _mm_set1_epi32(1000000);
	const __m128i one = _mm_set1_epi32(1);
	const __m128 micro = _mm_set1_ps(1e-6f);
	const __m128 g = _mm_set1_ps(gain);
	for (; i + 4 <= k; i += 4) {
		// The frames are the high halves; the spline's steps, a million
		// to a frame, come from the low ones.
		__m128i f = _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(q01), _mm_castsi128_ps(q23),
			_MM_SHUFFLE(3, 1, 3, 1)));
		alignas(16) unsigned frames[4];
		_mm_store_si128(reinterpret_cast<__m128i *>(frames), f);
		if (static_cast<int64_t>(frames[3]) + 2 > last) {
			break;
		}
		__m128i n = _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(_mm_mul_epu32(q01, million)),
			_mm_castsi128_ps(_mm_mul_epu32(q23, million)), _MM_SHUFFLE(3, 1, 3, 1)));
		__m128 t = _mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(n, one)), micro);

		__m128 a, b, c, d;
		four_rows<Stride>(source, frames, channels, a, b, c, d);
		__m128 v = _mm_mul_ps(math::catmull_rom(a, b, c, d, t), g);
		_mm_storeu_ps(to + i, _mm_add_ps(_mm_loadu_ps(to + i), v));
		q01 = _mm_add_epi64(q01, four);
		q23 = _mm_add_epi64(q23, four);
	}
	return i;
}

// Eight at a time where the processor has AVX2, chosen when the program
// starts.
#ifdef __x86_64__
// The neighbours of eight frames, each half as four_rows gives them.
template <int Stride, typename Source>
__attribute__((target("avx2"))) inline void eight_rows(const Source &source, const unsigned *f,
	size_t channels, __m256 &a, __m256 &b, __m256 &c, __m256 &d)
{
	__m128 a0, b0, c0, d0, a1, b1, c1, d1;
	four_rows<Stride>(source, f, channels, a0, b0, c0, d0);
	four_rows<Stride>(source, f + 4, channels, a1, b1, c1, d1);
	a = _mm256_set_m128(a1, a0);
	b = _mm256_set_m128(b1, b0);
	c = _mm256_set_m128(c1, c0);
	d = _mm256_set_m128(d1, d0);
}

template <>
__attribute__((target("avx2"))) inline void eight_rows<1, S16_Source>(const S16_Source &source,
	const unsigned *f, size_t, __m256 &a, __m256 &b, __m256 &c, __m256 &d)
{
	auto pairs = [&](int i, int j) { return _mm_unpacklo_epi32(s16_row(source, f[i]), s16_row(source, f[j])); };
	__m256i rows01 = _mm256_set_m128i(pairs(4, 5), pairs(0, 1));
	__m256i rows23 = _mm256_set_m128i(pairs(6, 7), pairs(2, 3));
	__m256i ab = _mm256_unpacklo_epi64(rows01, rows23);
	__m256i cd = _mm256_unpackhi_epi64(rows01, rows23);
	a = _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(ab, 16), 16));
	b = _mm256_cvtepi32_ps(_mm256_srai_epi32(ab, 16));
	c = _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(cd, 16), 16));
	d = _mm256_cvtepi32_ps(_mm256_srai_epi32(cd, 16));
}

// The operations of math::catmull_rom in its order, so that each lane's
// value is the same to the bit; written out since a function without AVX
// cannot take or give eight-float vectors.
__attribute__((target("avx2"))) inline __m256 catmull_rom(__m256 a, __m256 b, __m256 c, __m256 d, __m256 t)
{
	const __m256 half = _mm256_set1_ps(0.5f);
	__m256 c1 = _mm256_mul_ps(half, _mm256_sub_ps(c, a));
	__m256 c3 = _mm256_add_ps(_mm256_mul_ps(half, _mm256_sub_ps(d, a)),
		_mm256_mul_ps(_mm256_set1_ps(1.5f), _mm256_sub_ps(b, c)));
	__m256 c2 = _mm256_sub_ps(_mm256_add_ps(_mm256_sub_ps(a, b), c1), c3);
	return _mm256_add_ps(b, _mm256_mul_ps(t, _mm256_add_ps(c1, _mm256_mul_ps(t,
		_mm256_add_ps(c2, _mm256_mul_ps(t, c3))))));
}

// The same pass eight frames at a time, each frame computed exactly as
// above, from the pass's first frame.
template <int Stride, typename Source>
__attribute__((target("avx2"))) unsigned mix_eights(const Source &source, size_t channels, Fixed_Positions x,
	int64_t last, float *to, unsigned k, float gain)
{
	// Frames 0, 1, 4, 5 and 2, 3, 6, 7: the high halves of both, shuffled
	// together within each half of the register, come out in order.
	__m256i qa = _mm256_set_epi64x(x.at(5), x.at(4), x.at(1), x.at(0));
	__m256i qb = _mm256_set_epi64x(x.at(7), x.at(6), x.at(3), x.at(2));
	const __m256i eight = _mm256_set1_epi64x(static_cast<long long>(8 * x.dq));
	const __m256i million = _mm256_set1_epi32(1000000);
	const __m256i one = _mm256_set1_epi32(1);
	const __m256 micro = _mm256_set1_ps(1e-6f);
	const __m256 g = _mm256_set1_ps(gain);
	unsigned i = 0;
	for (; i + 8 <= k; i += 8) {
		alignas(32) unsigned frames[8];
		_mm256_store_si256(reinterpret_cast<__m256i *>(frames), _mm256_castps_si256(_mm256_shuffle_ps(
			_mm256_castsi256_ps(qa), _mm256_castsi256_ps(qb), _MM_SHUFFLE(3, 1, 3, 1))));
		if (static_cast<int64_t>(frames[7]) + 2 > last) {
			break;
		}
		__m256i n = _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(_mm256_mul_epu32(qa, million)),
			_mm256_castsi256_ps(_mm256_mul_epu32(qb, million)), _MM_SHUFFLE(3, 1, 3, 1)));
		__m256 t = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(n, one)), micro);

		__m256 a, b, c, d;
		eight_rows<Stride>(source, frames, channels, a, b, c, d);
		__m256 v = _mm256_mul_ps(catmull_rom(a, b, c, d, t), g);
		_mm256_storeu_ps(to + i, _mm256_add_ps(_mm256_loadu_ps(to + i), v));
		qa = _mm256_add_epi64(qa, eight);
		qb = _mm256_add_epi64(qb, eight);
	}
	return i;
}

// Asked during static initialisation, so the detection is run first.
bool processor_has_avx2()
{
	__builtin_cpu_init();
	return __builtin_cpu_supports("avx2");
}

const bool has_avx2 = processor_has_avx2();
#endif

// The interpolated pass on a mono device in groups of frames, as long as
// every neighbour lies inside the data. Answers the frame it stopped at;
// the rest is left to the frame-by-frame loop.
template <int Stride, typename Source>
unsigned mix_in_groups(const Source &source, size_t channels, double start, double step, int64_t last,
	float *to, unsigned k, float gain)
{
	Fixed_Positions x(start, step);
	unsigned i = 0;
	// The fours go on where the eights stop, so the same frames are mixed
	// in fixed point as by the fours alone.
#ifdef __x86_64__
	if (has_avx2) {
		i = mix_eights<Stride>(source, channels, x, last, to, k, gain);
	}
#endif
	return mix_fours<Stride>(source, channels, x, i, last, to, k, gain);
}

template <typename Source>
unsigned mix_in_groups(const Source &source, size_t channels, double start, double step, int64_t last,
	float *to, unsigned k, float gain)
{
	if (channels == 1) {
		return mix_in_groups<1>(source, channels, start, step, last, to, k, gain);
	}
	if (channels == 2) {
		return mix_in_groups<2>(source, channels, start, step, last, to, k, gain);
	}
	return mix_in_groups<0>(source, channels, start, step, last, to, k, gain);
}
#endif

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
	const int64_t end = static_cast<int64_t>(last);
	unsigned i = 0;
#ifdef __SSE2__
	// Its frame numbers are 32-bit, and four steps fit its fixed point.
	if (Mono_Device && instance->length < INT32_MAX && step < 65536.0) {
		i = mix_in_groups(source, channels, start, step, end, to, k, scaled_gain);
	}
#endif
	for (; i < k; i++) {
		double p = (start + i) * step;
		int64_t f = std::min(static_cast<int64_t>(p), end);
		// The spline runs in a million steps; it is read one step early.
		int steps = static_cast<int>((p - f) * 1000000.0);
		float t = static_cast<float>(steps - 1) * 1e-6f;
		size_t s0 = (f - 1) * channels;
		size_t s1 = f * channels;
		size_t s2 = std::min(f + 1, end) * channels;
		size_t s3 = std::min(f + 2, end) * channels;
		for (int c = 0; c < takes; c++) {
			float v = math::catmull_rom(source.raw(s0 + c), source.raw(s1 + c), source.raw(s2 + c),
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

	const double sfx_volume = published_sfx_volume;
	for (Sample_Instance *instance : audio_context.playing_sample_instances) {
		mix_instance(instance, frames, paused, sfx_volume);
	}
	write_output(stream, n);
}

} // namespace

namespace internal {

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


void publish_sfx_volume()
{
	published_sfx_volume = quarn::sfx_volume;
}

void make_mix_buffers(int values)
{
	buffer_values = values;
	music_buf = new float[values];
	sfx_buf = new float[values];
}

void free_mix_buffers()
{
	delete[] music_buf;
	music_buf = nullptr;
	delete[] sfx_buf;
	sfx_buf = nullptr;
	buffer_values = 0;
}

} // namespace internal

void pause_sfx(bool paused)
{
	sfx_paused = paused;
}

} // namespace audio
} // namespace qel
