#ifndef QEL_AUDIO_MML_TRACK_H
#define QEL_AUDIO_MML_TRACK_H

#include <climits>
#include <string>
#include <vector>

#include "audio/mml_loader.h"
#include "qel/audio/mml.h"

namespace qel {
namespace math { class Interpolator; }

namespace audio {

// Semitone by octave, filled by the synthesiser's start.
extern float note_pitches[12][11];
// The semitones of the letters a..g.
extern const int indexes[7];
// The noise table, the same on every run.
extern int randomness[8192];
extern float noise_skip;
extern float noise_i;
extern float noise2_i;

// The frequency of a note letter with its sign ('+', '-' or anything else),
// the semitone and octave kept inside the table.
float note_frequency(char letter, char sign, int octave);

// One voice of a piece: walks its text note by note and synthesises it.
class MML::Track {
public:
	Track(Wave_Type type, const std::string &text, const Timeline &volumes, const Timeline &offsets,
		const std::vector<int> &absolute_numbers, const std::vector<int> &relative_numbers,
		const Tables &absolute_tables, const Tables &relative_tables, const Timeline &duties,
		int tail_rest, const std::vector<Sample *> &samples, const std::vector<Wav_Start> &wav_starts,
		unsigned start_delay, MML *piece, const std::vector<Reverb_Type> &reverb_types);
	~Track();
	Track(const Track &) = delete;
	Track &operator=(const Track &) = delete;

	// Back to the beginning; start is the frame within the current block.
	void reset(unsigned start);
	void play(bool loop);
	void stop();
	void pause();
	bool is_playing() const { return playing; }
	bool is_done() const { return done; }
	// Adds the next frames into buffer; answers the frames produced.
	int update(float *buffer, int frames);

	void set_master_volume(float real, float volume);
	float get_master_volume() const { return master_volume; }
	float get_master_volume_real() const { return master_volume_real; }
	void set_pause_with_sfx(bool b) { pause_with_sfx_flag = b; }
	bool pause_with_sfx() const { return pause_with_sfx_flag; }
	bool is_echo() const { return echo; }

	float gain = 1.0f;

	// One curve through a table or along a timeline, started afresh only
	// when its segment, note or kind changes; its interpolator is kept for
	// the next start of the same class, so mixing does not allocate.
	struct Curve {
		math::Interpolator *interpolator = nullptr;
		int made_class = -1;
		bool live = false;
		int kind = -1;
		int note = 0;
		int segment = 0;
		// A timeline holds flat_value on frames before flat_until.
		int flat_until = INT_MIN;
		float flat_value = 0.0f;
		void discard();
		// The interpolator for a curve kind, to be started.
		math::Interpolator *remake(int kind);
	};
	// The held run of equal values a pitch curve is in.
	struct Run {
		float last_value = -1.0f;
		float start = 0.0f;
		int count = 0;
	};

private:
	void generate(float *buffer, int frames, const char *note, int octave);
	std::string next_note(const char *text, int *position);
	int notelength(const char *note, const char *text, const int *position);
	float real_get_frequency(int number, const Tables &tables, float a, float value,
		float &run_position, float &run_length, Run &run, Curve &curve, bool relative);
	float real_get_volume(int &index, const Timeline &timeline, Curve &curve, int kind);
	float vol_from_phase(float phase, int wave, float frequency, float duty);
	void make_echoes(unsigned start);
	void start_wav(Wav_Start &wav, unsigned delay);
	void start_wavs(unsigned offset, unsigned from);
	void stop_wavs();
	void end_of_pass();

	int type;
	std::string text;
	bool echo;
	Timeline volumes, offsets, duties;
	std::vector<int> absolute_numbers, relative_numbers;
	Tables absolute_tables, relative_tables;
	int tail_rest;
	int position = 0;
	long long pass_frames = 0;
	int run_period = 0;
	int volume_kind = 0, pitch_kind = 0, duty_kind = 0;
	int octave = 4, length = 4, tempo = 120;
	int note_number = 0;
	int volume_index = 0, offset_index = 0, duty_index = 0;
	int text_position = 0;
	std::string note;
	int note_length = 0, note_position = 0;
	bool done = false, tail_rest_started = false, loop = false, playing = false;
	Run absolute_run, relative_run;
	float master_volume_real = 1.0f;
	float master_volume = 1.0f;
	float multiplier = 1.0f;
	float last_noise = 0.0f, last_sparse_noise = 0.0f;
	float fade_length = 0.0f;
	bool fading = false;
	float fade_point = 0.0f;
	std::vector<Sample *> samples;
	std::vector<Wav_Start> wav_starts;
	int active_sample = -1;
	bool pause_with_sfx_flag = true;
	Curve absolute_curve, relative_curve, volume_curve, offset_curve, duty_curve;
	MML *piece;
	unsigned start_delay;
	std::vector<Reverb_Type> reverb_types;
	int second_frequency = 0, second_type = 0;
	float second_volume = 1 / 255.0f;
	bool fade_off = false;
};

} // namespace audio
} // namespace qel

#endif
