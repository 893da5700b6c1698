// The MML text format: lines of table, reverb and sample definitions and of
// track text, turned into per-track timelines and triggers.
#include "audio/mml_loader.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "audio/mml_track.h"
#include "audio/context.h"
#include "qel/audio/sample.h"
#include "qel/core/error.h"
#include "qel/core/libutil.h"
#include "qel/core/quarn.h"
#include "qel/core/strings.h"
#include "qel/core/tokenizer.h"
#include "qel/core/util.h"

namespace qel {
namespace audio {

// The number of tracks in the piece loaded most recently, written under the audio lock in load.
int num_tracks = 0;
// The loop count multiplied by the latest piece's track count, so each track's loop counts toward
// it.
int mml_loops = 0;
bool use_mml_loops = false;

namespace {

// A token keeps at most this many characters: the first one, plus joined characters while the
// length stays below 111.
const size_t max_token = 111;

bool is_note(char c)
{
	return c >= 'a' && c <= 'g';
}

bool is_digit(char c)
{
	return c >= '0' && c <= '9';
}

int clamp_int(long long v, long long low, long long high)
{
	// Clamps in long long before narrowing, so values past int's range become INT_MIN or INT_MAX
	// instead of wrapping.
	return static_cast<int>(std::min(std::max(v, low), high));
}

// A definition's number: a negative or huge one would index or allocate.
size_t table_number(const std::string &token, size_t index)
{
	// number_at gives 0 when index is past the end, so "@D" alone names table 0.
	int n = number_at(token, index);
	if (n < 0 || n > max_table_number) {
		throw util::LoadError("Error loading MML: number out of range in " + token);
	}
	return static_cast<size_t>(n);
}

template <typename T>
T &grow_to(std::vector<T> &list, size_t n, const T &empty = T())
{
	// Makes index n exist, filling the new slots with empty, and returns that slot. table_number
	// bounds n, so the resize stays small.
	if (list.size() <= n) {
		list.resize(n + 1, empty);
	}
	return list[n];
}

// The values of a table definition: the tokens after the first whose first
// character passes the test.
template <typename Accept, typename Value>
std::vector<float> read_values(const char *line, int position, Accept accept, Value value)
{
	std::vector<float> values;
	// token answers an empty string at the end of the line, which ends the loop. Tokens that fail
	// the test are skipped without ending it.
	for (std::string t = token(line, &position); !t.empty(); t = token(line, &position)) {
		if (accept(t[0])) {
			values.push_back(value(t));
		}
	}
	return values;
}

float note_value(const std::string &t)
{
	char sign = t.size() > 1 ? t[1] : 0;
	// For example, "c+5" has sign '+' and its octave read from index 2, which gives 5. A bare "a"
	// reads past its end, which gives octave 0. Octaves are clamped to 0..11.
	size_t rest = sign == '+' || sign == '-' ? 2 : 1;
	int octave = std::min(std::max(number_at(t, rest), 0), 11);
	return note_frequency(t[0], sign, octave);
}

// Adds a table's values spread over start..end, with the base at its ends.
void spread(Timeline &timeline, const std::vector<float> &v, int start, int end, float base,
	bool first_end_point, bool last_end_point, bool integer_step)
{
	if (first_end_point) {
		timeline.push_back({start, base});
	}
	const int k = static_cast<int>(v.size());
	if (k > 0) {
		// For example, two values over 0..100 give a step of 50: points (50, v0) and (100, v1).
		// With integer_step, 100 over 3 values gives a step of 33 rather than 33.33.
		float step = integer_step ? static_cast<float>((end - start) / k) :
			static_cast<float>(end - start) / k;
		float previous = base;
		for (int i = 0; i < k; i++) {
			if (i == k - 1) {
				// The last value always lands on end. A middle value equal to both the one before
				// it and the one after it adds no point, since it changes nothing.
				timeline.push_back({end, v[i]});
			}
			else if (!(v[i] == previous && v[i] == v[i + 1])) {
				float at = static_cast<float>(start) + static_cast<float>(i + 1) * step;
				timeline.push_back({static_cast<int>(at), v[i]});
				previous = v[i];
			}
		}
	}
	if (last_end_point) {
		timeline.push_back({end, base});
	}
}

// Load-time values of one track letter.
struct Track_State {
	Track_Data data;
	// The track's length so far in frames, as onenotelength counts them.
	long long position = 0;
	// The same position counting every tie the way play counts it: the
	// bound that keeps play-time positions in range.
	long long bound = 0;
	float volume = 1.0f;
	float duty = 128 / 255.0f;
	int octave = 4;
	int tempo = 120;
	int length = 4;
	// Table numbers that are -1 mean no region is open. The starts record where a region was
	// opened.
	int volume_table = -1, offset_table = -1, duty_table = -1;
	int absolute_table = -1, relative_table = -1, sample = -1;
	int volume_start = 0, offset_start = 0, duty_start = 0;
	// The start of the latest note or rest, and the end of the latest note or tie. @VA volume
	// tables are spread between these.
	int latest_start = 0, latest_end = 0;
	bool stretch = false;
};

class Loader {
public:
	Loader(const std::string &name, bool from_filesystem) :
		name(name), from_filesystem(from_filesystem)
	{
	}

	void line(const std::string &text);
	void finish();

	Piece_Data piece;

private:
	void table_line(const std::string &first, const char *line, int position);
	void reverb_line(const std::string &first, const std::string &line);
	void sample_line(const std::string &first, const char *line, int position);
	void track_command(Track_State &track, const std::string &t, const char *line, int position);
	void timed_command(Track_State &track, const std::string &t, const char *line, int position);
	Sample *load_sample(const std::string &sample_name);

	std::string name;
	bool from_filesystem;
	std::vector<Track_State> tracks;
	// Set by an absolute pitch table. The next note of any track writes its frequency into slot 0
	// of the last such table.
	bool pending_base_pitch = false;
};

void Loader::line(const std::string &raw)
{
	const std::string prepared = prepare_line(raw);
	const char *text = prepared.c_str();
	int position = 0;
	const std::string first = token(text, &position);
	if (first.empty()) {
		return;
	}
	// "@D", "@P" and "@V" lines define tables, "@R" reverbs and "@S" samples; any other "@" line
	// is ignored.
	if (first[0] == '@' && first.size() > 1) {
		switch (first[1]) {
		case 'D':
		case 'P':
		case 'V':
			table_line(first, text, position);
			break;
		case 'R':
			reverb_line(first, prepared);
			break;
		case 'S':
			sample_line(first, text, position);
			break;
		}
		return;
	}
	if (first[0] < 'A' || first[0] > 'Z') {
		return;
	}
	// Track letters index from 'A'. A line for 'C' before any 'A' also creates empty states for A
	// and B, and finish turns those into tracks too.
	Track_State &track = grow_to(tracks, static_cast<size_t>(first[0] - 'A'));
	std::string rest = prepared.substr(position);
	// The text after the letter is appended to the track's text, and the same tokens are then read
	// as commands.
	track.data.text += util::rtrim(rest);
	for (std::string t = token(text, &position); !t.empty(); t = token(text, &position)) {
		track_command(track, t, text, position);
	}
}

void Loader::table_line(const std::string &first, const char *line, int position)
{
	auto digit = [](char c) { return is_digit(c); };
	auto signed_digit = [](char c) { return c == '-' || is_digit(c); };
	// Table fractions are out of 255, so "255" reads as 1.0 and "128" as about 0.5.
	auto fraction = [](const std::string &t) { return read_int(t.c_str()) / 255.0f; };
	auto whole = [](const std::string &t) { return static_cast<float>(read_int(t.c_str())); };
	char second = first[1];
	char third = first.size() > 2 ? first[2] : 0;
	if (second == 'D') {
		grow_to(piece.duty, table_number(first, 2)) = read_values(line, position, digit, fraction);
	}
	else if (second == 'P' && (third == 'A' || third == 'N')) {
		// Slot 0 holds 0 until the next note writes its frequency there through
		// pending_base_pitch.
		std::vector<float> values{0.0f};
		std::vector<float> read = third == 'A' ? read_values(line, position, digit, whole) :
			read_values(line, position, is_note, note_value);
		values.insert(values.end(), read.begin(), read.end());
		grow_to(piece.absolute_pitch, table_number(first, 3)) = values;
		pending_base_pitch = true;
	}
	else if (second == 'P') {
		grow_to(piece.relative_pitch, table_number(first, 3)) =
			read_values(line, position, signed_digit, whole);
	}
	else if (third == 'A') {
		size_t n = table_number(first, 4);
		grow_to(piece.volume, n) = read_values(line, position, digit, fraction);
		// "@VA" has a mode character at index 3, for example 'S' in "@VAS2", with the table number
		// after it. Modes are kept in a parallel list that defaults to ' '.
		grow_to(piece.volume_modes, n, ' ') = first.size() > 3 ? first[3] : ' ';
	}
	else {
		grow_to(piece.offset, table_number(first, 3)) =
			read_values(line, position, signed_digit, fraction);
	}
}

void Loader::reverb_line(const std::string &first, const std::string &line)
{
	size_t brace = line.find('{');
	// The five fields are read after the '{'. A line without one is read whole, from its first
	// token.
	std::string fields = brace == std::string::npos ? line : line.substr(brace + 1);
	util::Tokenizer pieces(util::trim(fields), ' ');
	int v[5];
	for (int &value : v) {
		value = read_int(pieces.next().c_str());
	}
	MML::Reverb_Type type;
	// Count and delay are clamped to their limits; kind and the two volumes are stored as read.
	type.count = std::min(std::max(v[0], 0), max_echoes);
	type.kind = v[1];
	type.delay = std::min(std::max(v[2], 0), max_reverb_delay);
	type.first_volume = v[3];
	type.last_volume = v[4];
	// Slots opened by the resize hold an all-zero reverb type.
	grow_to(piece.reverb_types, table_number(first, 2), MML::Reverb_Type{0, 0, 0, 0, 0}) = type;
}

void Loader::sample_line(const std::string &first, const char *line, int position)
{
	const char *open = strchr(line + position, '{');
	if (!open) {
		return;
	}
	// A sample line that lacks either brace is ignored.
	const char *close = strchr(open + 1, '}');
	if (!close) {
		return;
	}
	size_t n = table_number(first, 2);
	std::string sample_name(open + 1, close);
	// The sample loads before the slot is touched, so a failed load leaves any earlier sample in
	// place. A successful load frees the one it replaces.
	Sample *sample = load_sample(util::trim(sample_name));
	Sample *&slot = grow_to(piece.samples, n, static_cast<Sample *>(nullptr));
	delete slot;
	slot = sample;
}

// The sample name, else beside the piece when the first attempt could not load it.
Sample *Loader::load_sample(const std::string &sample_name)
{
	// For example, if "kick.wav" fails in a piece named "music/song.mml", the loader retries
	// "music/kick.wav". A name with no separator rethrows the first error.
	try {
		return new Sample(sample_name, from_filesystem);
	}
	catch (util::LoadError &) {
		size_t separator = name.find_last_of("/\\");
		if (separator == std::string::npos) {
			throw;
		}
		return new Sample(name.substr(0, separator + 1) + sample_name, from_filesystem);
	}
}

// Opens a table region, or closes the one that is open.
bool toggle(int &active, int n)
{
	// Opening returns true; a negative number opens nothing. When a region is already open, the
	// answer is false and the caller closes it.
	if (active == -1) {
		active = n < 0 ? -1 : n;
		return true;
	}
	return false;
}

bool valid(int n, size_t count)
{
	return n >= 0 && static_cast<size_t>(n) < count;
}

void Loader::track_command(Track_State &track, const std::string &t, const char *line, int position)
{
	const char c = t[0];
	if (is_note(c) || c == 'r' || c == 'w') {
		timed_command(track, t, line, position);
		return;
	}
	const int position_now = static_cast<int>(track.position);
	switch (c) {
	case '<':
		// "o" may have set any int: the step never overflows.
		track.octave = std::min(track.octave, 10) + 1;
		return;
	case '>':
		track.octave = std::max(track.octave, 1) - 1;
		return;
	case 'o':
		track.octave = number_at(t, 1);
		return;
	case 'l':
		track.length = number_at(t, 1);
		return;
	case 't':
		track.tempo = number_at(t, 1);
		return;
	case 'v':
		// Two points at one position, with the old and new value, make a sudden step instead of a
		// ramp from the previous point.
		track.data.volumes.push_back({position_now, track.volume});
		track.volume = number_at(t, 1) / 255.0f;
		track.data.volumes.push_back({position_now, track.volume});
		return;
	case 'y':
		track.data.duties.push_back({position_now, track.duty});
		track.duty = number_at(t, 1) / 255.0f;
		track.data.duties.push_back({position_now, track.duty});
		return;
	case 's':
		track.stretch = number_at(t, 1) != 0;
		return;
	case '@':
		break;
	default:
		return;
	}
	// A lone "@" does nothing.
	if (t.size() < 2) {
		return;
	}
	const char third = t.size() > 2 ? t[2] : 0;
	if (t[1] == 'V' && third == 'A') {
		// An @VA region ends by spreading its table over the latest note, from its start to its
		// end, with the track volume at both ends.
		if (toggle(track.volume_table, number_at(t, 4))) {
			track.volume_start = position_now;
			return;
		}
		if (valid(track.volume_table, piece.volume.size())) {
			spread(track.data.volumes, piece.volume[track.volume_table], track.latest_start,
				track.latest_end, track.volume, true, true, false);
		}
		track.volume_table = -1;
	}
	else if (t[1] == 'V') {
		if (toggle(track.offset_table, number_at(t, 3))) {
			track.offset_start = position_now;
			return;
		}
		if (valid(track.offset_table, piece.offset.size())) {
			// An offset table is spread over the whole region and then returns to 0 at its close.
			spread(track.data.offsets, piece.offset[track.offset_table], track.offset_start,
				position_now, 0.0f, false, false, false);
			track.data.offsets.push_back({position_now, 0.0f});
		}
		track.offset_table = -1;
	}
	else if (t[1] == 'D') {
		if (toggle(track.duty_table, number_at(t, 2))) {
			track.duty_start = position_now;
			return;
		}
		if (valid(track.duty_table, piece.duty.size())) {
			// Duty tables use whole-frame steps and return to the track's duty at the close.
			spread(track.data.duties, piece.duty[track.duty_table], track.duty_start,
				position_now, track.duty, false, false, true);
			track.data.duties.push_back({position_now, track.duty});
		}
		track.duty_table = -1;
	}
	else if (t[1] == 'P') {
		bool absolute = third == 'A' || third == 'N';
		int &active = absolute ? track.absolute_table : track.relative_table;
		size_t count = absolute ? piece.absolute_pitch.size() : piece.relative_pitch.size();
		int n = number_at(t, 3);
		// Any "@P" while a pitch table is open closes it. Otherwise it opens table n only if that
		// table exists.
		active = active != -1 || !valid(n, count) ? -1 : n;
	}
	else if (t[1] == 'S') {
		int n = number_at(t, 2);
		// "@S" with the current number, or a negative one, turns samples off.
		track.sample = n < 0 || n == track.sample ? -1 : n;
	}
}

// Notes, rests and ties: they move the track's position.
void Loader::timed_command(Track_State &track, const std::string &t, const char *line, int position)
{
	const char c = t[0];
	const bool note = is_note(c);
	if (note && pending_base_pitch && !piece.absolute_pitch.empty()) {
		// The base comes from this note's letter and sign at the track's current octave.
		piece.absolute_pitch.back()[0] = note_frequency(c, t.size() > 1 ? t[1] : 0, track.octave);
		pending_base_pitch = false;
	}
	const int before = static_cast<int>(track.position);
	const int length = onenotelength(t.c_str(), track.length, track.tempo, 'w');
	track.position += length;
	// A tie's length depends on whether its sign is read, which onenotelength decides from the
	// note before it. The bound takes the longer of both readings, so any play-time reading stays
	// within max_track_frames.
	track.bound += c == 'w' ?
		std::max(length, onenotelength(t.c_str(), track.length, track.tempo, 'c')) : length;
	if (track.bound > max_track_frames) {
		throw util::LoadError("Error loading MML: a track is too long");
	}
	// Rests do not move latest_end, so a volume region closed after a rest still ends at the last
	// sounding note.
	if (c != 'r') {
		track.latest_end = static_cast<int>(track.position);
	}
	// A tie only lengthens the note before it. It adds no pitch entry and leaves latest_start
	// alone.
	if (c == 'w') {
		return;
	}
	// Each note and rest records the pitch tables open at its start, -1 for none, in step with the
	// notes.
	track.data.absolute_numbers.push_back(track.absolute_table);
	track.data.relative_numbers.push_back(track.relative_table);
	// A volume table with mode 'S' is applied again to every note after the one that opened it,
	// over the span from the previous note's start to this one's.
	if (valid(track.volume_table, piece.volume.size()) && track.volume_start < before &&
		piece.volume_modes[track.volume_table] == 'S') {
		spread(track.data.volumes, piece.volume[track.volume_table], track.latest_start, before,
			track.volume, true, true, false);
	}
	if (note && track.sample >= 0) {
		// A trigger of the same sample at the same frame as the last one, for example from two
		// tracks, is kept once.
		const bool same = !piece.wav_starts.empty() &&
			piece.wav_starts.back().sample == track.sample && piece.wav_starts.back().start == before;
		if (!same) {
			long long stretched = 0;
			if (track.stretch) {
				stretched = length;
				// A stretched sample lasts the note and every tie right after it. The scan uses a
				// copy of the position, so the main loop still reads those ties itself.
				int p = position;
				for (std::string tie = token(line, &p); !tie.empty() && tie[0] == 'w';
					tie = token(line, &p)) {
					stretched += onenotelength(tie.c_str(), track.length, track.tempo, c);
				}
			}
			piece.wav_starts.push_back({track.sample, before,
				clamp_int(stretched, 0, INT_MAX), nullptr, track.volume});
		}
	}
	track.latest_start = before;
}

void Loader::finish()
{
	// Every timeline ends with a point at the track's end. Shorter tracks get a tail rest up to
	// the longest one; for example, tracks of 1000 and 600 frames give the second a rest of 400.
	long long longest = 0;
	for (Track_State &track : tracks) {
		const int end = static_cast<int>(track.position);
		track.data.volumes.push_back({end, track.volume});
		track.data.offsets.push_back({end, 0.0f});
		track.data.duties.push_back({end, track.duty});
		remove_dups({&track.data.volumes, &track.data.offsets, &track.data.duties});
		longest = std::max(longest, track.position);
	}
	for (Track_State &track : tracks) {
		track.data.tail_rest = static_cast<int>(longest - track.position);
		piece.tracks.push_back(std::move(track.data));
	}
}

} // namespace

std::string token(const char *text, int *position)
{
	int p = *position;
	while (text[p] && isspace(static_cast<unsigned char>(text[p]))) {
		p++;
	}
	std::string t;
	if (text[p]) {
		// After a leading '@', capital letters also join the token, so "@VAS2" stays one token.
		const bool command = text[p] == '@';
		t += text[p++];
		for (char c = text[p]; c; c = text[++p]) {
			bool joins = c == '+' || c == '-' || c == '.' || is_digit(c) || (command && c >= 'A' && c <= 'Z');
			if (!joins) {
				break;
			}
			// Longer runs are cut; they are read past all the same.
			if (t.size() < max_token) {
				t += c;
			}
		}
		while (text[p] && isspace(static_cast<unsigned char>(text[p]))) {
			p++;
		}
	}
	*position = p;
	// A token starting with '^' becomes a tie, and its second character is dropped.
	if (!t.empty() && t[0] == '^') {
		t[0] = 'w';
		if (t.size() > 1) {
			t.erase(1, 1);
		}
	}
	return t;
}

int read_int(const char *text)
{
	return clamp_int(strtoll(text, nullptr, 10), INT_MIN, INT_MAX);
}

int number_at(const std::string &t, size_t index)
{
	return index < t.size() ? read_int(t.c_str() + index) : 0;
}

int onenotelength(const char *t, int default_length, int tempo, char previous)
{
	size_t i = 1;
	// The sign after a note, or after a tie that follows a note, belongs to the pitch, so the
	// length is read after it.
	if ((is_note(t[0]) || (t[0] == 'w' && is_note(previous))) && (t[1] == '+' || t[1] == '-')) {
		i = 2;
	}
	int n = read_int(t + i);
	// A missing or zero length falls back to the track's default. Lengths and tempos below 1 are
	// raised to 1, so the division is never by zero.
	if (n == 0) {
		n = default_length;
	}
	// One rule for load and play, so that their timelines agree.
	n = std::max(n, 1);
	tempo = std::max(tempo, 1);
	// This is the length of one whole note at this tempo, divided by n. For example, at 44100 Hz,
	// tempo 120 and n 4, 44100 / 0.5 / 4 gives 22050 frames. Each dot adds half the previous
	// addition, so "4." gives 33075.
	double frames = quarn::samplerate / (tempo * 0.25 / 60.0) / n;
	double total = frames;
	double addition = frames;
	for (const char *c = t + i; *c; c++) {
		if (*c == '.') {
			addition /= 2.0;
			total += addition;
		}
	}
	// The value passes through float before it is cut to int.
	return static_cast<int>(static_cast<float>(total));
}

void remove_dups(std::vector<Timeline *> timelines)
{
	for (Timeline *timeline : timelines) {
		// std::unique removes only adjacent equal points, such as the pairs left by repeated
		// commands at one position.
		timeline->erase(std::unique(timeline->begin(), timeline->end()), timeline->end());
	}
}

std::string prepare_line(std::string line)
{
	// Cuts the line at an embedded NUL.
	line.resize(strlen(line.c_str()));
	std::string out;
	out.reserve(line.size());
	for (size_t i = 0; i < line.size(); i++) {
		// A '^' followed by another character becomes 'w', and that following character is not
		// copied. A '^' at the very end is kept as it is.
		if (line[i] == '^' && i + 1 < line.size()) {
			out += 'w';
			i++;
		}
		else {
			out += line[i];
		}
	}
	// Everything from ';' onward is a comment.
	size_t comment = out.find(';');
	if (comment != std::string::npos) {
		out.erase(comment);
	}
	return out;
}

Piece_Data read_mml(SDL_RWops *rw, const std::string &name, bool from_filesystem)
{
	std::string text;
	char chunk[4096];
	// The whole stream is read in chunks of 4096 bytes before any parsing starts.
	for (size_t n; (n = SDL_RWread(rw, chunk, 1, sizeof chunk)) > 0;) {
		text.append(chunk, n);
	}
	Loader loader(name, from_filesystem);
	try {
		for (size_t start = 0; start < text.size();) {
			size_t end = text.find('\n', start);
			// Each line keeps its '\n'. The last line may lack one.
			end = end == std::string::npos ? text.size() : end + 1;
			loader.line(text.substr(start, end - start));
			start = end;
		}
		loader.finish();
	}
	catch (...) {
		// On any failure, the samples loaded so far are freed before the error goes on.
		for (Sample *sample : loader.piece.samples) {
			delete sample;
		}
		throw;
	}
	return std::move(loader.piece);
}

void MML::load(SDL_RWops *rw, bool from_filesystem)
{
	Piece_Data data;
	try {
		data = read_mml(rw, name, from_filesystem);
	}
	catch (...) {
		if (from_filesystem) {
			SDL_RWclose(rw);
		}
		else {
			util::close_file(rw);
		}
		throw;
	}
	// The stream is closed with the function that matches how it was opened, as it is in the
	// failure path above.
	if (from_filesystem) {
		SDL_RWclose(rw);
	}
	else {
		util::close_file(rw);
	}
	// The piece now owns the samples, and its destructor deletes them.
	samples = data.samples;
	for (size_t i = 0; i < data.tracks.size(); i++) {
		const Track_Data &t = data.tracks[i];
		// Only the first track gets the sample triggers, so each trigger plays once rather than
		// once per track.
		tracks.push_back(new Track(PULSE, t.text, t.volumes, t.offsets, t.absolute_numbers,
			t.relative_numbers, data.absolute_pitch, data.relative_pitch, t.duties, t.tail_rest,
			samples, i == 0 ? data.wav_starts : std::vector<Wav_Start>(), 0, this,
			data.reverb_types));
	}

	// The callback reads these values and the list, so they change only under the audio lock.
	internal::lock_audio();
	num_tracks = static_cast<int>(tracks.size());
	// "+mml_loops N" on the command line sets the count. Without it, the current value is used.
	// Either way, the count is multiplied by the track count; for example, 2 loops over 3 tracks
	// store 6.
	int i = util::check_args(quarn::argc, quarn::argv, "+mml_loops");
	long long loops = mml_loops;
	if (i >= 1 && i + 1 < quarn::argc) {
		loops = read_int(quarn::argv[i + 1]);
		use_mml_loops = true;
	}
	mml_loops = clamp_int(loops * num_tracks, INT_MIN, INT_MAX);
	// The piece joins the mixer's list last, once all its tracks exist.
	loaded_mml.push_back(this);
	internal::unlock_audio();
}

} // namespace audio
} // namespace qel
