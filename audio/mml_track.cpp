// One MML voice: the track text walked note by note, each note synthesised
// frame by frame and shaped by the timelines and tables of the loader.
#include "audio/mml_track.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "audio/context.h"
#include "qel/audio/sample.h"
#include "qel/core/interp.h"
#include "qel/core/quarn.h"

namespace qel {
namespace audio {

float note_pitches[12][11];
// Semitones above C for the letters a to g, indexed by letter - 'a'; for example 'e' gives
// indexes[4] = 4 and 'a' gives 9.
const int indexes[7] = {9, 11, 0, 2, 4, 5, 7};
// Read cyclically by note_position modulo 8192; an entry v becomes the sample v / 4096 - 1, and
// sparse noise also compares the frequency with the entry mirrored from the end.
int randomness[8192];
// Step added to both noise counters on each frame that draws no new value; being at namespace
// scope, the counters below are shared by every track.
float noise_skip = 1.0f;
float noise_i = 0.0f;
float noise2_i = 1.0f;

float note_frequency(char letter, char sign, int octave)
{
	// A sign can push the semitone to -1 or 12, so c- sounds as c and b+ as b after clamping;
	// octaves are clamped to 0..10, and letter must be a to g.
	int semitone = indexes[letter - 'a'] + (sign == '+' ? 1 : 0) - (sign == '-' ? 1 : 0);
	return note_pitches[std::min(std::max(semitone, 0), 11)][std::min(std::max(octave, 0), 10)];
}

namespace {

bool is_note(char c)
{
	return c >= 'a' && c <= 'g';
}

// x - floor(x); the conversion is floor's exact twin in the range where
// doubles still have a fraction, and cheaper than the library call.
inline float frac(double x)
{
	// From 2^52 upward a double has no fraction and the long long cast could overflow, so those
	// values, infinities and NaN (which fails the comparison) use floor.
	if (!(std::fabs(x) < 4503599627370496.0)) {
		return static_cast<float>(x - std::floor(x));
	}
	double whole = static_cast<double>(static_cast<long long>(x));
	// The cast truncates toward zero, which is above x for negative non-integers: for x = -1.25 it
	// gives -1, so whole becomes -2 and the result 0.75.
	if (whole > x) {
		whole -= 1.0;
	}
	return static_cast<float>(x - whole);
}

// The curve of a pitch table or timeline: 1 spline, 2 square, 3 sine,
// 4 pulse, any other linear.
math::Interpolator *make_curve(int kind)
{
	// The caller owns the returned object and must delete it.
	switch (kind) {
	case 1:
		return new math::I_Hermite();
	case 2:
		return new math::I_Slow();
	case 3:
		return new math::I_Sin();
	case 4:
		return new math::I_Pulse();
	default:
		return new math::I_Linear();
	}
}

int steps_of(double frames)
{
	// At least one step, so an interpolator never gets zero steps: 0.4 frames gives 1, 7.9 gives
	// 7, and anything from INT_MAX up gives INT_MAX.
	return frames >= INT_MAX ? INT_MAX : std::max(1, static_cast<int>(frames));
}

int output_channels()
{
	// At least one channel, even when the device spec reports 0.
	return std::max(1, static_cast<int>(internal::audio_context.device_spec.channels));
}

bool has_table(int number, const Tables &tables)
{
	// Table numbers of -1 mean none, and fail this check like any number past the end.
	return number >= 0 && static_cast<size_t>(number) < tables.size();
}

} // namespace

void MML::Track::Curve::discard()
{
	live = false;
	// INT_MIN makes the position < flat_until test in generate fail, so the timeline is evaluated
	// again.
	flat_until = INT_MIN;
}

math::Interpolator *MML::Track::Curve::remake(int kind)
{
	// Kinds outside 1..4 all build the linear class 0, so switching from 0 to 7 keeps the object;
	// kind still stores the value asked for, so callers comparing with it see the change.
	const int made = kind >= 1 && kind <= 4 ? kind : 0;
	if (made != made_class) {
		delete interpolator;
		interpolator = make_curve(made);
		made_class = made;
	}
	// Callers must start the returned interpolator before stepping it.
	live = true;
	this->kind = kind;
	return interpolator;
}

MML::Track::Track(Wave_Type type, const std::string &text, const Timeline &volumes,
	const Timeline &offsets, const std::vector<int> &absolute_numbers,
	const std::vector<int> &relative_numbers, const Tables &absolute_tables,
	const Tables &relative_tables, const Timeline &duties, int tail_rest,
	const std::vector<Sample *> &samples, const std::vector<Wav_Start> &wav_starts,
	unsigned start_delay, MML *piece, const std::vector<Reverb_Type> &reverb_types) :
	type(type),
	text(text),
	echo(text.find("@X") != std::string::npos),
	volumes(volumes),
	offsets(offsets),
	duties(duties),
	absolute_numbers(absolute_numbers),
	relative_numbers(relative_numbers),
	absolute_tables(absolute_tables),
	relative_tables(relative_tables),
	tail_rest(tail_rest),
	samples(samples),
	wav_starts(wav_starts),
	piece(piece),
	start_delay(start_delay),
	reverb_types(reverb_types)
{
	// All playback state comes from reset, which also builds the echo tracks when reverb types
	// exist.
	reset(0);
}

MML::Track::~Track()
{
	// Sample instances are stopped before the five interpolators are deleted.
	stop_wavs();
	for (Curve *curve : {&absolute_curve, &relative_curve, &volume_curve, &offset_curve, &duty_curve}) {
		delete curve->interpolator;
	}
}

void MML::Track::start_wav(Wav_Start &wav, unsigned delay)
{
	// An out-of-range or empty sample slot plays nothing and leaves the instance as it was.
	if (wav.sample < 0 || static_cast<size_t>(wav.sample) >= samples.size() || !samples[wav.sample]) {
		return;
	}
	wav.instance = samples[wav.sample]->play_stretched(wav.volume * gain, delay,
		static_cast<unsigned>(wav.length), pause_with_sfx_flag ? 0 : 1);
	if (wav.instance) {
		wav.instance->master_volume = master_volume;
	}
}

void MML::Track::start_wavs(unsigned offset, unsigned from)
{
	for (Wav_Start &wav : wav_starts) {
		// Only wavs that start at or after from are started, delayed to their own time plus
		// offset: start 1000, from 400, offset 0 gives a delay of 600.
		if (static_cast<unsigned>(wav.start) >= from) {
			start_wav(wav, wav.start - from + offset);
		}
	}
}

void MML::Track::stop_wavs()
{
	for (Wav_Start &wav : wav_starts) {
		if (wav.instance) {
			Sample::stop_instance(wav.instance);
			wav.instance = nullptr;
		}
	}
}

void MML::Track::reset(unsigned start)
{
	stop_wavs();
	// A playing track restarts its wavs delayed by start, which aligns them with a loop that
	// begins mid-block.
	if (playing) {
		start_wavs(start, 0);
	}
	run_period = 0;
	active_sample = -1;
	multiplier = 1.0f;
	volume_kind = pitch_kind = duty_kind = 0;
	length = 4;
	octave = 4;
	tempo = 120;
	// The main voice keeps the type it was made with or last played.
	second_frequency = 0;
	second_type = 0;
	second_volume = 1 / 255.0f;
	fade_off = false;
	// A negative position is a start delay that update spends as silence; echo tracks get theirs
	// from it.
	position = -static_cast<int>(start_delay);
	pass_frames = 0;
	note_number = 0;
	volume_index = offset_index = duty_index = 0;
	text_position = 0;
	// Commands before the first note are applied to the state just reset, and its length includes
	// its ties.
	note = next_note(text.c_str(), &text_position);
	note_length = notelength(note.c_str(), text.c_str(), &text_position);
	note_position = 0;
	done = false;
	tail_rest_started = false;
	absolute_run = Run();
	relative_run = Run();
	last_noise = last_sparse_noise = 0.0f;
	fade_length = 0.0f;
	fading = false;
	fade_point = 0.0f;
	for (Curve *curve : {&absolute_curve, &relative_curve, &volume_curve, &offset_curve, &duty_curve}) {
		curve->discard();
		curve->note = 0;
		curve->segment = 0;
	}
	if (!reverb_types.empty()) {
		// Echo text has its @R tags turned to @X, so echo tracks made here never match the test in
		// make_echoes and make no echoes of their own.
		make_echoes(start);
	}
}

// Echo tracks for the notes inside each reverb type's regions.
void MML::Track::make_echoes(unsigned start)
{
	for (size_t i = 0; i < reverb_types.size(); i++) {
		const Reverb_Type &reverb = reverb_types[i];
		// Types with no echoes, or not tagged in this track, are skipped.
		if (reverb.count <= 0 || text.find("@R" + std::to_string(i)) == std::string::npos) {
			continue;
		}
		// Notes outside the regions rest (their sign goes with them, so the
		// rest keeps the note's length); @R becomes @X.
		std::string echo_text;
		bool inside = false;
		for (size_t c = 0; c < text.size(); c++) {
			char ch = text[c];
			bool tag = ch == '@' && c + 2 < text.size() && text[c + 1] == 'R' &&
				text[c + 2] >= '0' && text[c + 2] <= '9';
			// Each tag with this number toggles the region, so "@R0 c d @R0 e" keeps c and d and
			// rests on e; read_int reads all digits, so @R10 does not match type 1.
			if (tag && read_int(text.c_str() + c + 2) == static_cast<int>(i)) {
				inside = !inside;
			}
			if (is_note(ch) && !inside) {
				echo_text += 'r';
				// A note outside the region keeps its length digits: "e+8" becomes "r8".
				if (c + 1 < text.size() && (text[c + 1] == '+' || text[c + 1] == '-')) {
					c++;
				}
			}
			else if (ch == 'R' && c > 0 && text[c - 1] == '@' && c + 1 < text.size() &&
				text[c + 1] >= '0' && text[c + 1] <= '9') {
				// Every @R digit tag, whatever its number, becomes @X, which marks the copy as an
				// echo in the constructor and is ignored by next_note.
				echo_text += 'X';
			}
			else {
				echo_text += ch;
			}
		}

		// Echoes use a linear curve where the type asks for a spline.
		const int kind = reverb.kind == 1 ? 0 : reverb.kind;
		std::unique_ptr<math::Interpolator> delay(make_curve(kind));
		std::unique_ptr<math::Interpolator> volume(make_curve(kind));
		const float d_end = static_cast<float>(reverb.delay);
		delay->start(0.0f, 0.0f, d_end, d_end, reverb.count + 1);
		// The delay curve spans count + 1 steps and is stepped once before the loop, one step
		// ahead of the volume curve.
		delay->interpolate(1);
		const float v0 = static_cast<float>(reverb.first_volume);
		const float v1 = static_cast<float>(reverb.last_volume);
		volume->start(v0, v0, v1, v1, reverb.count);
		for (int k = 0; k < reverb.count; k++) {
			delay->interpolate(1);
			double ms = std::trunc(delay->get_value());
			// Delays are whole milliseconds: 250 ms at 44100 Hz gives 11025 frames.
			int frames = static_cast<int>(static_cast<float>(quarn::samplerate / 1000.0 * ms));
			volume->interpolate(1);
			Track *e = new Track(static_cast<Wave_Type>(type), echo_text, volumes, offsets,
				absolute_numbers, relative_numbers, absolute_tables, relative_tables, duties, 0,
				samples, std::vector<Wav_Start>(), start + std::max(frames, 0), piece, reverb_types);
			// A reverb volume of 255 gives an echo full gain.
			e->gain = volume->get_value() / 255.0f;
			piece->echo_tracks.push_back(e);
			e->pause_with_sfx_flag = piece->pause_with_sfx;
			const float n = static_cast<float>(piece->echo_tracks.size());
			// After each echo is added, every echo shares the level: with four echoes each plays
			// at a quarter of master_volume.
			for (Track *t : piece->echo_tracks) {
				t->set_master_volume(master_volume / n, master_volume);
			}
			// Echoes made while the source plays start at once and play once, without looping.
			if (playing) {
				e->done = false;
				e->loop = false;
				e->playing = true;
			}
		}
	}
}

void MML::Track::play(bool loop)
{
	if (playing) {
		// Clearing playing first keeps reset from starting wavs that are restarted just below.
		playing = false;
		reset(0);
	}
	done = false;
	this->loop = loop;
	playing = true;
	stop_wavs();
	// Wavs already past the current position are skipped; during a start delay none are started
	// here.
	if (position >= 0) {
		start_wavs(0, static_cast<unsigned>(position));
	}
}

void MML::Track::stop()
{
	playing = false;
	reset(0);
}

void MML::Track::pause()
{
	playing = false;
	// Position is kept, so a later play resumes from it.
	stop_wavs();
}

void MML::Track::set_master_volume(float real, float volume)
{
	master_volume_real = real;
	// Only a main track spreads the volume over the piece's echo tracks; echoes set only
	// themselves, so the calls do not recurse.
	if (!echo) {
		const float n = static_cast<float>(piece->echo_tracks.size());
		for (Track *t : piece->echo_tracks) {
			t->set_master_volume(volume / n, volume);
		}
	}
	master_volume = volume;
	// Wav instances get the full volume, not this track's share.
	for (Wav_Start &wav : wav_starts) {
		if (wav.instance) {
			wav.instance->master_volume = volume;
		}
	}
}

std::string MML::Track::next_note(const char *from, int *at)
{
	for (;;) {
		std::string t = token(from, at);
		const char c = t.empty() ? 0 : t[0];
		// Command tokens change the track state until a note, a rest or the end, which returns an
		// empty string; unknown tokens, and ties, are skipped.
		if (c == 0 || is_note(c) || c == 'r') {
			return t;
		}
		auto is = [&t](const char *prefix) { return t.compare(0, strlen(prefix), prefix) == 0; };
		if (c == '<') {
			// "o" may have set any int: the step never overflows.
			octave = std::min(octave, 10) + 1;
		}
		else if (c == '>') {
			// o may have set a negative octave: -5 steps down to 0.
			octave = std::max(octave, 1) - 1;
		}
		else if (c == 'o') {
			octave = number_at(t, 1);
		}
		else if (c == 'l') {
			length = number_at(t, 1);
		}
		else if (c == 't') {
			tempo = number_at(t, 1);
		}
		else if (c == 'm') {
			// m255 gives a multiplier of 1.
			multiplier = number_at(t, 1) / 255.0f;
		}
		else if (is("@S")) {
			int n = number_at(t, 2);
			// Naming the active sample again, or a negative number, turns sample mode off: @S3
			// then @S3 gives -1.
			active_sample = n < 0 || n == active_sample ? -1 : n;
		}
		else if (is("@TYPE")) {
			type = number_at(t, 5);
		}
		else if (is("@BTYPE")) {
			second_type = number_at(t, 6);
		}
		else if (is("@BF")) {
			second_frequency = number_at(t, 3);
		}
		else if (is("@BV")) {
			second_volume = number_at(t, 3) / 255.0f;
		}
		else if (is("@CV")) {
			volume_kind = number_at(t, 3);
		}
		else if (is("@CP")) {
			pitch_kind = number_at(t, 3);
		}
		else if (is("@CD")) {
			duty_kind = number_at(t, 3);
		}
		else if (is("@RT")) {
			run_period = number_at(t, 3);
		}
		else if (is("@F")) {
			// @F0 turns fades off; any other number turns them on.
			fade_off = number_at(t, 2) == 0;
		}
	}
}

int MML::Track::notelength(const char *of, const char *from, const int *at)
{
	if (!of[0]) {
		return 0;
	}
	// Ties use a copy of the position, so the w tokens stay for next_note to skip; the sum is in
	// long long and capped at INT_MAX.
	long long frames = onenotelength(of, length, tempo, of[0]);
	int p = *at;
	for (std::string tie = token(from, &p); !tie.empty() && tie[0] == 'w'; tie = token(from, &p)) {
		frames += onenotelength(tie.c_str(), length, tempo, of[0]);
	}
	return static_cast<int>(std::min<long long>(frames, INT_MAX));
}

float MML::Track::real_get_frequency(int number, const Tables &tables, float a, float value,
	float &run_position, float &run_length, Run &run, Curve &curve, bool relative)
{
	// Below two points there is no curve: an absolute table gives value, a relative one its only
	// entry or 0, and the run spans the whole note.
	if (!has_table(number, tables) || tables[number].size() < 2) {
		run_position = static_cast<float>(note_position);
		run_length = static_cast<float>(note_length);
		if (relative && has_table(number, tables)) {
			return tables[number].empty() ? 0.0f : tables[number][0];
		}
		return value;
	}
	const std::vector<float> &t = tables[number];
	const int k = static_cast<int>(t.size());
	// Segment index: with 5 points, a 400-frame note and note_position 250, 4 * 250 / 400 = 2.5
	// gives s = 2, segment 100 and t_in 50.
	const int s = std::min(std::max(static_cast<int>(static_cast<double>(k - 1) * note_position /
		note_length), 0), k - 2);
	const float segment = static_cast<float>(note_length) / (k - 1);
	// A new note or segment restarts the curve.
	if (curve.note != note_number || curve.segment != s) {
		curve.discard();
		curve.note = note_number;
		curve.segment = s;
	}
	// In the first segment the curve starts from a rather than t[0]: the base frequency for
	// absolute tables; for relative ones a is already t[0].
	const float p0 = s > 0 ? t[s - 1] : a;
	const float p1 = s > 0 ? t[s] : a;
	const float p2 = t[s + 1];
	const float p3 = s + 2 < k ? t[s + 2] : p2;
	const float t_in = note_position - s * segment;
	// The curve is restarted when dead, when @CP changed, at the note's start or exactly on a
	// segment boundary.
	if (!curve.live || curve.kind != pitch_kind || note_position == 0 || t_in == 0.0f) {
		curve.remake(pitch_kind)->start(p0, p1, p2, p3, steps_of(segment));
	}
	curve.interpolator->interpolate(1);

	const double period = static_cast<double>(run_period) * segment;
	const int q = period >= INT_MAX ? INT_MAX : static_cast<int>(period);
	// @RT fixes runs at that many segments: run_period 2 with segment 100 gives q 200, and
	// note_position 250 gives run position 50.
	if (run_period != 0 && q > 0) {
		run_position = static_cast<float>(note_position % q);
		run_length = static_cast<float>(q);
	}
	else if (run.last_value == p1) {
		run_position = note_position - run.start;
		run_length = run.count * segment;
	}
	else {
		run.last_value = p1;
		run.start = s * segment;
		run.count = 1;
		// A new run counts equal entries from s: t = {2, 5, 5, 8} with s = 1 gives a run of two
		// segments.
		for (int i = s + 1; i < k && t[i] == p1; i++) {
			run.count++;
		}
		run_position = t_in;
		run_length = run.count * segment;
	}
	return curve.interpolator->get_value();
}

float MML::Track::real_get_volume(int &index, const Timeline &timeline, Curve &curve, int kind)
{
	const int c = position;
	const int n = static_cast<int>(timeline.size());
	// Volume timelines follow position across notes; each point passed restarts the curve, and
	// index ends on the first point after position or on the last.
	while (index < n - 1 && timeline[index].first <= c) {
		index++;
		curve.discard();
	}
	// Past its last point a timeline holds the last value.
	if (index == 0 || timeline[index].first <= c) {
		// Past the last point, or with a single point, the value holds for ever; index 0 with
		// points ahead is checked again each frame.
		curve.flat_until = index == n - 1 ? INT_MAX : INT_MIN;
		curve.flat_value = timeline[index].second;
		return timeline[index].second;
	}
	const std::pair<int, float> &from = timeline[index - 1];
	const std::pair<int, float> &to = timeline[index];
	// A flat segment is its value: the linear curve would give it exactly.
	if (from.second == to.second) {
		// With points (0, 1), (100, 1), (200, 0.5), position 10 holds 1 until frame 100 without
		// calling here.
		curve.flat_until = to.first;
		curve.flat_value = from.second;
		return from.second;
	}
	// The curve restarts at each segment's first frame, with the neighbouring points as outer
	// controls and the frame distance as steps.
	if (!curve.live || curve.kind != kind || c == from.first) {
		float before = index > 1 ? timeline[index - 2].second : from.second;
		float after = index + 1 < n ? timeline[index + 1].second : to.second;
		curve.remake(kind)->start(before, from.second, to.second, after,
			steps_of(static_cast<double>(to.first) - from.first));
	}
	curve.interpolator->interpolate(1);
	return curve.interpolator->get_value();
}

float MML::Track::vol_from_phase(float phase, int wave, float frequency, float duty)
{
	const int i = note_position % 8192;
	switch (wave) {
	case PULSE:
		// Duty defaults to 128/255, near a square wave.
		return duty > phase ? 1.0f : -1.0f;
	case NOISE: {
		// A zero frequency holds the last noise value.
		if (frequency <= 0.0f) {
			return last_noise;
		}
		// The period uses 44100 rather than quarn::samplerate; at a note's start a new value is
		// forced.
		const float period = 44100.0f / frequency;
		float h = note_position == 0 ? period : noise_i;
		// With period 4 and a skip of 1, new values land on frames 0, 5 and 10 of a note.
		if (h >= period) {
			last_noise = randomness[i] / 4096.0f - 1.0f;
			noise_i = h - period;
		}
		else {
			noise_i = h + noise_skip;
		}
		return last_noise;
	}
	case SAW:
		return 2.0f * phase - 1.0f;
	case SINE:
		return static_cast<float>(std::sin(2.0 * M_PI * phase));
	case TRIANGLE:
		// Phase 0.5 gives 1, phase 0 or 1 gives -1.
		return (1.0f - std::fabs(phase - 0.5f)) * 4.0f - 3.0f;
	case SPARSE_NOISE:
		if (noise2_i >= 1.0f) {
			noise2_i -= 1.0f;
			// Higher frequencies pass more of the mirrored entries, so values change more often.
			if (frequency > randomness[8191 - i]) {
				last_sparse_noise = randomness[i] / 4096.0f - 1.0f;
			}
		}
		else {
			noise2_i += noise_skip;
		}
		return last_sparse_noise;
	default:
		return 0.0f;
	}
}

void MML::Track::generate(float *buffer, int frames, const char *of, int octave_now)
{
	if (frames <= 0) {
		return;
	}
	const bool rest = of[0] == 'r';
	// Rests still compute a frequency for the timing but add nothing to the buffer.
	const float base = note_frequency(rest ? 'c' : of[0], rest ? 0 : of[1], octave_now);
	// Table numbers are per note, -1 when a note has none.
	const int absolute = static_cast<size_t>(note_number) < absolute_numbers.size() ?
		absolute_numbers[note_number] : -1;
	const int relative = static_cast<size_t>(note_number) < relative_numbers.size() ?
		relative_numbers[note_number] : -1;
	const float relative_a = has_table(relative, relative_tables) &&
		!relative_tables[relative].empty() ? relative_tables[relative][0] : 0.0f;
	const double rate = quarn::samplerate;
	const int channels = output_channels();
	// Plain tables skip real_get_frequency on every frame.
	const bool absolute_plain = !has_table(absolute, absolute_tables) ||
		absolute_tables[absolute].size() < 2;
	const bool relative_plain = !has_table(relative, relative_tables) ||
		relative_tables[relative].size() < 2;
	// A timeline's value, at once while it is flat.
	auto timeline = [this](int &index, const Timeline &points, Curve &curve, int kind) {
		return position < curve.flat_until ? curve.flat_value :
			real_get_volume(index, points, curve, kind);
	};

	for (int frame = 0; frame < frames; frame++, note_position++, position++) {
		// While a sample is active the positions still advance but nothing is added.
		if (active_sample >= 0) {
			continue;
		}
		float absolute_position = static_cast<float>(note_position);
		float absolute_length = static_cast<float>(note_length);
		float relative_position = absolute_position, relative_length = absolute_length;
		float a = absolute_plain ? base : real_get_frequency(absolute, absolute_tables, base, base,
			absolute_position, absolute_length, absolute_run, absolute_curve, false);
		float r = relative_plain ? relative_a : real_get_frequency(relative, relative_tables,
			relative_a, 0.0f, relative_position, relative_length, relative_run, relative_curve, true);
		const float f = std::max(a + r, 0.0f);
		// Phase and fades follow the absolute table's run when it changed x or l, else the
		// relative one, which is the whole note when both are plain.
		const float x = absolute_position != note_position ? absolute_position : relative_position;
		const float l = absolute_length != note_length ? absolute_length : relative_length;

		// Phase restarts with each run: f 441, x 50 at 44100 Hz gives 0.5 cycles.
		const double cycles = f * static_cast<double>(x) / rate;
		const float cycle_phase = frac(cycles);
		float phase;
		if (type == SAW || type == TRIANGLE) {
			// Saw and triangle are shifted a quarter cycle.
			phase = frac(cycles + 0.25);
		}
		else if (type == NOISE || type == SPARSE_NOISE) {
			phase = 0.0f;
		}
		else {
			phase = cycle_phase;
		}
		const float duty = timeline(duty_index, duties, duty_curve, duty_kind);
		const float w = type == PULSE ? (duty > phase ? 1.0f : -1.0f) :
			vol_from_phase(phase, type, f, duty);

		// The end of each held run fades out over two to three periods.
		const float left = l - x;
		float g = 1.0f;
		if (!fading) {
			// The fade is at most 512 frames: further from the end it cannot start.
			if (left <= 512.0f) {
				fade_length = f > 0.0f ?
					std::min(512.0f, static_cast<float>((cycle_phase + 2.0) * rate / f)) : 512.0f;
				if (!fade_off && fade_length > left) {
					fading = true;
					g = left / fade_length;
				}
			}
		}
		else if (fade_point > x) {
			fading = false;
		}
		else {
			g = left / fade_length;
		}
		fade_point = x;

		const float v = timeline(volume_index, volumes, volume_curve, volume_kind) +
			timeline(offset_index, offsets, offset_curve, volume_kind);
		// The clamp comes before multiplier and gain, so the result can exceed 1.
		float s = std::min(std::max(v * g * master_volume_real * w, -1.0f), 1.0f) * multiplier * gain;
		if (second_frequency > 0 && std::fabs(s) >= 0.05f) {
			// Even factors are rounded down to odd: 4 gives 3.
			const int k = second_frequency % 2 ? second_frequency : second_frequency - 1;
			const bool high = type == PULSE ? w == 1.0f : phase < 0.5f;
			const float w2 = vol_from_phase(frac(static_cast<double>(phase) * k), second_type, f, duty);
			s += w2 * master_volume_real * second_volume * multiplier * gain;
			const float shift = second_volume * 0.5f * gain;
			// A shift opposite to the main wave's high or low half is added too.
			s += high ? -shift : shift;
		}
		if (!rest) {
			// The buffer is interleaved and mixed into, not overwritten.
			for (int c = 0; c < channels; c++) {
				buffer[frame * channels + c] += s;
			}
		}
	}
}

void MML::Track::end_of_pass()
{
	if (!use_mml_loops) {
		return;
	}
	// Only main tracks count passes and are forced to loop; the exit comes once mml_loops drops
	// below num_tracks.
	if (!echo) {
		mml_loops--;
		loop = true;
	}
	if (num_tracks > mml_loops) {
		quarn::request_exit();
	}
}

int MML::Track::update(float *buffer, int frames)
{
	// Finished tracks add nothing and return 0.
	if (done) {
		return 0;
	}
	for (Wav_Start &wav : wav_starts) {
		if (wav.instance) {
			wav.instance->master_volume = master_volume;
		}
	}
	const int channels = output_channels();
	int produced = 0;
	bool ended = false;
	while (produced < frames && !ended) {
		if (position < 0) {
			// The start delay is spent as untouched frames.
			int n = std::min(-position, frames - produced);
			position += n;
			produced += n;
			continue;
		}
		// A note of length 0 generates nothing and the next note is fetched at once.
		int n = std::min(frames - produced, note_length - note_position);
		generate(buffer + produced * channels, n, note.c_str(), octave);
		produced += n;
		pass_frames += n;
		if (note_position < note_length) {
			continue;
		}
		note = next_note(text.c_str(), &text_position);
		note_position = 0;
		if (!note.empty()) {
			note_number++;
			note_length = notelength(note.c_str(), text.c_str(), &text_position);
		}
		else if (!tail_rest_started) {
			end_of_pass();
			note = "r";
			note_length = tail_rest;
			tail_rest_started = true;
		}
		// A pass of no frames would loop for ever within this block.
		else if (loop && pass_frames > 0) {
			// produced delays restarted wavs to where the new pass begins in this block.
			reset(static_cast<unsigned>(produced));
		}
		else {
			ended = true;
		}
	}
	if (ended) {
		// Main tracks stop and rewind so they can play again; echoes stay done.
		if (!echo) {
			playing = false;
			reset(0);
		}
		done = true;
	}
	return produced;
}

} // namespace audio
} // namespace qel
