#ifndef QEL_AUDIO_MML_LOADER_H
#define QEL_AUDIO_MML_LOADER_H

#include <string>
#include <utility>
#include <vector>

#include <SDL2/SDL.h>

#include "qel/audio/mml.h"

namespace qel {
namespace audio {

// Points (frame, value) in the order they were added.
using Timeline = std::vector<std::pair<int, float>>;
using Tables = std::vector<std::vector<float>>;

// Numbers of tables, sample slots and reverb types a file may define.
const int max_table_number = 255;
// Echo tracks a reverb type may make, and its longest delay.
const int max_echoes = 32;
const int max_reverb_delay = 10000;
// Frames a track may last, so that positions stay far from overflow.
const long long max_track_frames = 1ll << 29;

// What the loader makes of one track letter.
struct Track_Data {
	std::string text;
	Timeline volumes{{0, 1.0f}};
	Timeline offsets{{0, 0.0f}};
	Timeline duties{{0, 128 / 255.0f}};
	std::vector<int> absolute_numbers, relative_numbers;
	int tail_rest = 0;
};

// A whole file; samples are owned until they are handed to a piece.
struct Piece_Data {
	std::vector<Track_Data> tracks;
	Tables absolute_pitch, relative_pitch, volume, offset, duty;
	std::vector<char> volume_modes;
	std::vector<MML::Reverb_Type> reverb_types;
	std::vector<Sample *> samples;
	std::vector<MML::Wav_Start> wav_starts;
};

// The next token from position, which moves past it and the blanks after it.
std::string token(const char *text, int *position);
// Frames of a note, rest or tie token; tempo and length below 1 count as 1.
int onenotelength(const char *token, int default_length, int tempo, char previous);
void remove_dups(std::vector<Timeline *> timelines);
// The ties written with a caret turned into tokens, the comment removed.
std::string prepare_line(std::string line);
// An int from the decimal digits at text, kept within the int range.
int read_int(const char *text);
// The number in a token from index on, 0 when the token is shorter.
int number_at(const std::string &token, size_t index);

// Parses a whole stream (it stays open). name is the piece's, for the
// samples' second search.
Piece_Data read_mml(SDL_RWops *rw, const std::string &name, bool from_filesystem);

// Pass counting of "+mml_loops"; written under the audio mutex.
extern int num_tracks;
extern int mml_loops;
extern bool use_mml_loops;

} // namespace audio
} // namespace qel

#endif
