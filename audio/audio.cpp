// The audio device: its options, opening and closing, and the module's
// life cycle.
#include "qel/audio/audio.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "audio/context.h"
#include "audio/mixer.h"
#include "qel/audio/mml.h"
#include "qel/audio/sample.h"
#include "qel/core/json.h"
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

class Sfx_Volume_Trigger : public util::Trigger {
public:
	void run() override { internal::publish_sfx_volume(); }
};

Sfx_Volume_Trigger sfx_volume_trigger;

// The settings overlay changes the volume through its configuration node:
// each set hands the new value to the mixer.
void follow_sfx_volume_setting()
{
	util::JSON::Node *root = quarn::quarn_json ? quarn::quarn_json->get_root() : nullptr;
	if (util::JSON::Node *node = root ? root->find("quarn>audio>sfx_volume") : nullptr) {
		node->trigger = &sfx_volume_trigger;
	}
	internal::publish_sfx_volume();
}

int valued_option(const char *name, int default_value)
{
	int i = util::check_args(quarn::argc, quarn::argv, name);
	if (i >= 0 && i + 1 < quarn::argc) {
		return atoi(quarn::argv[i + 1]);
	}
	return default_value;
}

// SDL keeps the buffer's frames in 16 bits.
Uint16 buffer_frames_option()
{
	int frames = valued_option("+samples", 512);
	int held = std::min(std::max(frames, 0), 65535);
	if (held != frames) {
		util::errormsg("+samples %d is beyond what an audio buffer holds; using %d.\n", frames, held);
	}
	return static_cast<Uint16>(held);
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

} // namespace internal

bool static_start()
{
	audio_context.playing_sample_instances.clear();
	pause_sfx(false);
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
		desired.samples = buffer_frames_option();
		desired.callback = internal::audio_callback;
		desired.userdata = nullptr;
		// SDL may change the sample format, never the channel count.
		audio_device = SDL_OpenAudioDevice(nullptr, 0, &desired, &audio_context.device_spec,
			SDL_AUDIO_ALLOW_FORMAT_CHANGE);
		if (audio_device == 0) {
			util::infomsg("audio::start failed: %s\n", SDL_GetError());
			audio_context.mute = true;
			audio_context.device_spec = SDL_AudioSpec();
			// Pieces still load without a device.
			MML::static_start();
			return false;
		}
		const SDL_AudioSpec &granted = audio_context.device_spec;
		quarn::samplerate = granted.freq;
		internal::set_output_format(granted.format);
		util::infomsg("Audio format=0x%x, frequency=%d Hz, buffer size=%d samples.\n",
			granted.format, granted.freq, granted.samples);
	}

	internal::make_mix_buffers(audio_context.device_spec.channels * audio_context.device_spec.samples);
	follow_sfx_volume_setting();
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

	internal::free_mix_buffers();
	internal::set_output_format(0);
	MML::static_stop();

	SDL_DestroyMutex(audio_context.mutex);
	audio_context.mutex = nullptr;
	// No device now: nothing plays until the next start.
	audio_context.mute = true;
	audio_context.device_spec = SDL_AudioSpec();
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
