#ifndef QEL_AUDIO_SAMPLE_H
#define QEL_AUDIO_SAMPLE_H

#include <atomic>
#include <string>

#include <SDL2/SDL.h>

#include "qel/audio/sound.h"

namespace qel {
namespace audio {

class Sample;

// One playing sound, owned by the mixer's list.
struct Sample_Instance {
	SDL_AudioSpec *spec; // the sample's; tells its instances apart
	Uint8 *data;
	unsigned length;      // frames at the sample's own rate
	unsigned play_length; // device frames the instance lasts
	unsigned position;    // device frames played
	unsigned delay;       // device frames still to wait
	bool loop;
	float volume;
	Sample *owner;
	int bits, bytes;
	bool is_float, is_signed, swap;
	float min_sample, max_sample;
	int type; // 0 a sound effect, 1 music
	float master_volume;
	int channels;
};

// A WAV, Ogg Vorbis or FLAC file decoded whole into memory.
class Sample : public Sound {
public:
	// From "audio/samples/" in the data, or a plain path; throws on failure.
	Sample(std::string name, bool from_filesystem);

	// Replaces this sample's playing instances by one that starts now.
	bool play(float volume, bool loop, int type);
	bool play(float volume, bool loop) override;
	bool play(bool loop) override;
	bool is_done() override;
	void stop() override;
	~Sample() override;

	// One more instance, after delay device frames, lasting length of them
	// (0: its natural length); null while muted.
	Sample_Instance *play_stretched(float volume, unsigned delay, unsigned length, int type);
	// Leaves alone an instance that is no longer playing.
	static void stop_instance(Sample_Instance *instance);
	void stop_all();
	bool is_playing();

	unsigned get_length();
	int get_frequency();
	void set_done(bool done);

	// The caller holds the audio mutex.
	void delete_instances();

private:
	Sample_Instance *new_instance(float volume, unsigned delay, unsigned length, bool loop, int type);
	void load_wav(SDL_RWops *file);
	void read_wav();
	// The data, the stream and the spec, however the data was made.
	void free_data();
	void close_stream(SDL_RWops *file);

	SDL_RWops *rw = nullptr;      // open while data is SDL's WAV buffer
	SDL_AudioSpec *spec = nullptr;
	Uint8 *data = nullptr;
	unsigned length = 0;
	std::atomic<bool> done; // written by the audio thread
	bool from_filesystem;   // how rw is closed
};

} // namespace audio
} // namespace qel

#endif
