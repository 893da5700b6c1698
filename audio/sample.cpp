/*
 * Loads an audio clip from the filesystem or from audio/samples and plays it as Sample_Instance
 * records on the audio context's playing list. Ogg and FLAC files are fully decoded into memory.
 * Anything else is loaded as WAV by SDL and converted to stereo at the device rate when SDL can.
 * Every instance shares the sample's data and spec pointers, and this code recognises a sample's
 * instances by that spec pointer. How free_data releases the data depends on rw: while rw is held
 * the data came from SDL_LoadWAV_RW, otherwise it is released with delete[].
 */
#include "qel/audio/sample.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "audio/context.h"
#include "audio/mixer.h"
#include "qel/audio/flac.h"
#include "qel/audio/vorbis.h"
#include "qel/core/error.h"
#include "qel/core/libutil.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"

namespace qel {
namespace audio {

using internal::audio_context;

Sample::Sample(std::string name, bool from_filesystem) :
	done(false),
	from_filesystem(from_filesystem)
{
	// When muted, nothing is opened or loaded. play and play_stretched also return early on mute.
	if (audio_context.mute) {
		return;
	}

	// The extension is searched for anywhere in the name. When both ".ogg" and ".flac" appear,
	// ".ogg" wins.
	bool ogg = name.find(".ogg") != std::string::npos;
	bool flac = !ogg && name.find(".flac") != std::string::npos;

	SDL_RWops *file;
	if (from_filesystem) {
		file = SDL_RWFromFile(name.c_str(), "r");
		if (!file) {
			throw util::LoadError("Error loading " + name);
		}
	}
	else {
		file = util::open_file("audio/samples/" + name, nullptr, false);
	}

	// Any name without either extension is treated as WAV.
	if (!ogg && !flac) {
		load_wav(file);
		return;
	}

	// The stream is closed and the spec freed whatever throws.
	std::unique_ptr<SDL_AudioSpec> decoded_spec;
	char message[decoder_message_size] = "";
	char *decoded;
	try {
		decoded_spec.reset(new SDL_AudioSpec());
		decoded = ogg ? decode_vorbis(file, message, decoded_spec.get()) :
			decode_flac(file, message, decoded_spec.get());
	}
	catch (...) {
		close_stream(file);
		throw;
	}
	close_stream(file);
	// A null result means the decoder failed and message holds its text. FLAC text is also logged
	// before the throw.
	if (!decoded) {
		if (flac) {
			util::debugmsg(std::string(message));
		}
		throw util::Error(message);
	}
	// Ownership moves to the member. rw is not set on this path, so free_data uses delete[].
	spec = decoded_spec.release();
	data = reinterpret_cast<Uint8 *>(decoded);
	// Frames are bytes divided by channels and bytes per sample. For example, 40000 bytes of
	// 16-bit stereo gives 40000 / 2 / 2 = 10000 frames.
	length = spec->size / spec->channels / (SDL_AUDIO_BITSIZE(spec->format) / 8);
}

// Keeps the WAV as SDL loaded it unless SDL says the mixer's form differs.
// Whatever goes wrong, what it holds by then is freed.
void Sample::load_wav(SDL_RWops *file)
{
	rw = file;
	try {
		read_wav();
	}
	catch (...) {
		free_data();
		throw;
	}
}

void Sample::read_wav()
{
	spec = new SDL_AudioSpec();
	Uint32 size;
	if (!SDL_LoadWAV_RW(rw, 0, spec, &data, &size)) {
		throw util::LoadError("SDL_LoadWAV_RW failed");
	}
	spec->size = size;
	length = size / spec->channels / (SDL_AUDIO_BITSIZE(spec->format) / 8);

	bool sixteen_bits = util::bool_arg(false, quarn::argc, quarn::argv, "16bit-samples");
	SDL_AudioFormat target = sixteen_bits ? AUDIO_S16LSB : AUDIO_F32LSB;
	int rate = audio_context.device_spec.freq;
	SDL_AudioCVT cvt;
	// The WAV is kept as loaded when SDL reports no change needed (0), reports an error
	// (negative), or when the work buffer would pass INT_MAX, since cvt.len is an int. rw then
	// stays set, so SDL_FreeWAV frees it later.
	if (SDL_BuildAudioCVT(&cvt, spec->format, spec->channels, spec->freq, target, 2, rate) != 1 ||
			static_cast<size_t>(size) * cvt.len_mult > INT_MAX) {
		return;
	}
	cvt.len = static_cast<int>(size);
	// Conversion works in place, so the buffer must hold len times len_mult bytes.
	cvt.buf = new Uint8[static_cast<size_t>(size) * cvt.len_mult];
	SDL_memcpy(cvt.buf, data, size);
	// If conversion fails, only the copy is dropped and the original WAV stays in use.
	if (SDL_ConvertAudio(&cvt) != 0) {
		delete[] cvt.buf;
		return;
	}
	// rw is cleared so that free_data later frees the converted buffer with delete[] rather than
	// SDL_FreeWAV.
	SDL_FreeWAV(data);
	close_stream(rw);
	rw = nullptr;
	data = cvt.buf;
	spec->channels = 2;
	spec->format = target;
	spec->freq = rate;
	spec->size = static_cast<Uint32>(cvt.len_cvt);
	// The result is always stereo. A float frame is 8 bytes and a 16-bit frame is 4.
	length = spec->size / 2 / (sixteen_bits ? 2 : 4);
}

void Sample::close_stream(SDL_RWops *file)
{
	if (from_filesystem) {
		SDL_RWclose(file);
	}
	else {
		util::close_file(file);
	}
}

Sample::~Sample()
{
	internal::lock_audio();
	// Instances point at data and spec, so they are removed under the lock before those are freed.
	delete_instances();
	internal::unlock_audio();
	free_data();
}

void Sample::free_data()
{
	if (rw) {
		SDL_FreeWAV(data);
		close_stream(rw);
	}
	else {
		delete[] data;
	}
	delete spec;
	rw = nullptr;
	data = nullptr;
	spec = nullptr;
}

Sample_Instance *Sample::new_instance(float volume, unsigned delay, unsigned play_length, bool loop, int type)
{
	Sample_Instance *instance = new Sample_Instance();
	instance->spec = spec;
	instance->data = data;
	instance->length = length;
	if (length == 0) {
		play_length = 0;
	}
	else if (play_length == 0) {
		// At least one frame, so that it ends and loops like any other.
		double frames = static_cast<double>(audio_context.device_spec.freq) / spec->freq * length;
		play_length = static_cast<unsigned>(std::min(std::max(frames, 1.0), static_cast<double>(UINT_MAX)));
	}
	instance->play_length = play_length;
	instance->position = 0;
	instance->delay = delay;
	instance->loop = loop;
	instance->volume = volume;
	instance->owner = this;
	instance->bits = SDL_AUDIO_BITSIZE(spec->format);
	instance->bytes = instance->bits / 8;
	instance->is_float = SDL_AUDIO_ISFLOAT(spec->format);
	instance->is_signed = SDL_AUDIO_ISSIGNED(spec->format);
	instance->swap = SDL_AUDIO_ISBIGENDIAN(spec->format);
	if (instance->is_float) {
		instance->min_sample = -1.0f;
		instance->max_sample = 1.0f;
	}
	else {
		// The integer range comes from the bit size. For 16 bits it is -32768 to 32767.
		double half = static_cast<double>(1ull << (instance->bits - 1));
		instance->min_sample = static_cast<float>(-half);
		instance->max_sample = static_cast<float>(half - 1.0);
	}
	instance->type = type;
	instance->master_volume = 1.0f;
	instance->channels = spec->channels;
	return instance;
}

bool Sample::play(float volume, bool loop, int type)
{
	if (audio_context.mute || !spec) {
		return false;
	}
	done = false;
	Sample_Instance *instance = new_instance(volume, 0, 0, loop, type);
	internal::publish_sfx_volume();
	internal::lock_audio();
	// play replaces any instances of this sample that are already playing. play_stretched only
	// adds one.
	delete_instances();
	audio_context.playing_sample_instances.push_back(instance);
	internal::unlock_audio();
	return true;
}

bool Sample::play(float volume, bool loop)
{
	return play(volume, loop, 0);
}

bool Sample::play(bool loop)
{
	return play(1.0f, loop);
}

Sample_Instance *Sample::play_stretched(float volume, unsigned delay, unsigned length, int type)
{
	if (audio_context.mute || !spec) {
		return nullptr;
	}
	done = false;
	Sample_Instance *instance = new_instance(volume, delay, length, false, type);
	internal::publish_sfx_volume();
	internal::lock_audio();
	audio_context.playing_sample_instances.push_back(instance);
	internal::unlock_audio();
	return instance;
}

void Sample::stop_instance(Sample_Instance *instance)
{
	internal::lock_audio();
	std::vector<Sample_Instance *> &list = audio_context.playing_sample_instances;
	auto found = std::find(list.begin(), list.end(), instance);
	// An instance that is not in the list is not deleted.
	if (found != list.end()) {
		list.erase(found);
		delete instance;
	}
	internal::unlock_audio();
}

void Sample::stop_all()
{
	internal::lock_audio();
	delete_instances();
	done = false;
	internal::unlock_audio();
}

void Sample::stop()
{
	stop_all();
}

bool Sample::is_playing()
{
	if (!spec) {
		return false;
	}
	internal::lock_audio();
	const std::vector<Sample_Instance *> &list = audio_context.playing_sample_instances;
	bool playing = std::any_of(list.begin(), list.end(),
		[this](const Sample_Instance *instance) { return instance->spec == spec; });
	internal::unlock_audio();
	return playing;
}

unsigned Sample::get_length()
{
	return length;
}

int Sample::get_frequency()
{
	return spec ? spec->freq : 0;
}

void Sample::set_done(bool done)
{
	this->done = done;
}

bool Sample::is_done()
{
	return done;
}

void Sample::delete_instances()
{
	if (!spec) {
		return;
	}
	std::vector<Sample_Instance *> &list = audio_context.playing_sample_instances;
	// The caller holds the audio lock. stable_partition keeps the order of other samples'
	// instances and moves this sample's to the tail, where they are deleted and erased.
	auto mine = std::stable_partition(list.begin(), list.end(),
		[this](const Sample_Instance *instance) { return instance->spec != spec; });
	for (auto i = mine; i != list.end(); ++i) {
		delete *i;
	}
	list.erase(mine, list.end());
}

} // namespace audio
} // namespace qel
