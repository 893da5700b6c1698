#ifndef QEL_AUDIO_MML_H
#define QEL_AUDIO_MML_H

#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "qel/audio/sound.h"

namespace qel {
namespace audio {

class Sample;
struct Sample_Instance;

// A piece of music macro language: one synthesised voice per track letter,
// with the samples it triggers.
class MML : public Sound {
public:
	class Track;

	// 0 pulse, 1 noise, 2 saw, 3 sine, 4 triangle, 5 sparse noise; any
	// other value is silent.
	enum Wave_Type : int { PULSE, NOISE, SAW, SINE, TRIANGLE, SPARSE_NOISE };

	// A sample started at a frame of the piece.
	struct Wav_Start {
		int sample;    // slot number
		int start;     // frame
		int length;    // frames, 0 for the sample's own length
		Sample_Instance *instance;
		float volume;
	};

	struct Reverb_Type {
		int count;        // echo tracks per track
		int kind;         // curve of the delays and volumes
		int delay;        // milliseconds of the last echo's curve end
		int first_volume; // 0..255
		int last_volume;
	};

	// From "audio/mml/" in the data, or a plain path; throws on failure.
	MML(const std::string &filename, bool load_from_filesystem = false);
	// Loads from the stream and closes it.
	MML(SDL_RWops *rw, bool load_from_filesystem = false);
	~MML() override;
	MML(const MML &) = delete;
	MML &operator=(const MML &) = delete;

	// Plays from the start, or resumes a paused piece.
	bool play(float volume, bool loop) override;
	bool play(bool loop) override;
	bool is_done() override;
	// Back to the beginning.
	void stop() override;
	// Keeps the position.
	void pause();
	bool is_playing();

	void set_master_volume(float volume);
	float get_master_volume();
	std::string get_name();
	void set_pause_with_sfx(bool pause_with_sfx);

	static void pause_all();

	// The synthesiser's statics, made when the device starts and freed at its end.
	static void static_start();
	static void static_stop();
	// Adds every loaded piece into buffer; answers the most frames a track made.
	static int mix(float *buffer, int frames, bool sfx_paused);

	// Every live piece, in load order.
	static std::vector<MML *> loaded_mml;

private:
	void load(SDL_RWops *rw, bool load_from_filesystem);

	std::vector<Track *> tracks;
	std::vector<Track *> echo_tracks;
	std::vector<Sample *> samples;
	std::string name;
	bool pause_with_sfx = true;
};

// The engine's music: one piece at a time, looping at the music volume.
void play_music(const std::string &name);
void pause_music();
void stop_music();

} // namespace audio
} // namespace qel

#endif
