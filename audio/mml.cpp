// A loaded MML piece as a sound, the list through which the mixer plays
// every piece, and the engine's music.
#include "qel/audio/mml.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "audio/mml_track.h"
#include "audio/context.h"
#include "qel/audio/sample.h"
#include "qel/core/error.h"
#include "qel/core/libutil.h"
#include "qel/core/mt19937ar.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"

namespace qel {
namespace audio {

// The list the mixer walks on each callback. A piece joins it only at the end of load, under the
// audio lock, and leaves it in its destructor; static_start empties it.
std::vector<MML *> MML::loaded_mml;

namespace {

// The mix of one piece.
float *tmp = nullptr;
// The number of floats in tmp, set in static_start to the device's buffer frames times its
// channels. mix refuses any callback that needs more than this.
size_t tmp_values = 0;

using internal::Audio_Lock;

} // namespace

MML::MML(const std::string &filename, bool load_from_filesystem) :
	name(filename)
{
	quarn::exit_if_requested();
	// The stream is opened either straight from the filesystem or through util::open_file under
	// "audio/mml/". load closes it with the matching function on success and on failure.
	SDL_RWops *rw = load_from_filesystem ? SDL_RWFromFile(filename.c_str(), "r") :
		util::open_file("audio/mml/" + filename, nullptr, false);
	if (!rw) {
		throw util::LoadError("Error loading MML");
	}
	load(rw, load_from_filesystem);
}

MML::MML(SDL_RWops *rw, bool load_from_filesystem)
{
	quarn::exit_if_requested();
	if (!rw) {
		throw util::LoadError("Error loading MML");
	}
	load(rw, load_from_filesystem);
}

MML::~MML()
{
	{
		// The piece leaves the mixer's list under the lock before its tracks are deleted, so a
		// callback cannot mix a track that is being freed.
		Audio_Lock lock;
		std::vector<MML *>::iterator it = std::find(loaded_mml.begin(), loaded_mml.end(), this);
		if (it != loaded_mml.end()) {
			loaded_mml.erase(it);
		}
	}
	for (Track *track : tracks) {
		delete track;
	}
	for (Track *track : echo_tracks) {
		delete track;
	}
	for (Sample *sample : samples) {
		delete sample;
	}
}

bool MML::play(float volume, bool loop)
{
	quarn::exit_if_requested();
	// When muted, nothing starts, but the call still reports success.
	if (internal::audio_context.mute) {
		return true;
	}
	Audio_Lock lock;
	// Playing again from the start: the old echoes go, the tracks' resets
	// make new ones.
	if (std::any_of(tracks.begin(), tracks.end(), [](Track *t) { return t->is_playing(); })) {
		for (Track *track : echo_tracks) {
			delete track;
		}
		echo_tracks.clear();
	}
	// Each track gets an equal share of the volume and also the whole volume. For example, three
	// tracks at 0.9 each get 0.3 and 0.9. With no tracks, the loop never divides by the zero n.
	const float n = static_cast<float>(tracks.size());
	for (Track *track : tracks) {
		track->set_master_volume(volume / n, volume);
	}
	// The engine's music is kept out of the sound-effect pause, so pausing effects does not stop
	// it.
	if (quarn::music == this) {
		set_pause_with_sfx(false);
	}
	for (Track *track : tracks) {
		track->play(loop);
	}
	for (Track *track : echo_tracks) {
		track->play(false);
	}
	return true;
}

bool MML::play(bool loop)
{
	return play(static_cast<float>(quarn::sfx_volume), loop);
}

bool MML::is_done()
{
	Audio_Lock lock;
	// all_of on no tracks gives true, so a piece without tracks counts as done.
	return std::all_of(tracks.begin(), tracks.end(), [](Track *t) { return t->is_done(); });
}

bool MML::is_playing()
{
	Audio_Lock lock;
	return std::any_of(tracks.begin(), tracks.end(), [](Track *t) { return t->is_playing(); });
}

void MML::stop()
{
	quarn::exit_if_requested();
	Audio_Lock lock;
	for (Track *track : tracks) {
		track->stop();
	}
	// Stopping keeps the tracks but frees every echo; a later play makes new ones.
	for (Track *track : echo_tracks) {
		delete track;
	}
	echo_tracks.clear();
}

void MML::pause()
{
	quarn::exit_if_requested();
	Audio_Lock lock;
	for (Track *track : tracks) {
		track->pause();
	}
	for (Track *track : echo_tracks) {
		track->pause();
	}
}

void MML::pause_all()
{
	Audio_Lock lock;
	for (MML *piece : loaded_mml) {
		piece->pause();
	}
}

void MML::set_master_volume(float volume)
{
	Audio_Lock lock;
	const float n = static_cast<float>(tracks.size());
	for (Track *track : tracks) {
		track->set_master_volume(volume / n, volume);
	}
}

float MML::get_master_volume()
{
	Audio_Lock lock;
	// The first track's master volume stands for the whole piece. A piece with no tracks reports
	// 1.
	return tracks.empty() ? 1.0f : tracks[0]->get_master_volume();
}

std::string MML::get_name()
{
	return name;
}

void MML::set_pause_with_sfx(bool b)
{
	Audio_Lock lock;
	pause_with_sfx = b;
	for (Track *track : tracks) {
		track->set_pause_with_sfx(b);
	}
	for (Track *track : echo_tracks) {
		track->set_pause_with_sfx(b);
	}
}

void MML::static_start()
{
	for (int s = 0; s < 12; s++) {
		for (int o = 0; o < 11; o++) {
			// This is an equal-tempered table: each semitone multiplies by 2^(1/12). The exponent
			// is zero at s 9, o 4, which gives 440 Hz; one octave up, s + 12*o - 57 is 12, which
			// gives 880.
			note_pitches[s][o] = static_cast<float>(440.0 * pow(1.0594630943592953, s + 12 * o - 57));
		}
	}
	// A fixed seed makes the randomness table the same on every run. The generator is then
	// reseeded from the clock for everything else.
	util::srand(0);
	for (int &r : randomness) {
		r = util::rand(0, 8191);
	}
	util::srand(static_cast<unsigned>(time(nullptr)));

	// Muted, there is no rate, and nothing is mixed.
	const int rate = internal::audio_context.device_spec.freq;
	// The noise advances one step per output frame at 44100 Hz, so at 22050 Hz each frame moves
	// 2.0.
	noise_skip = rate > 0 ? 44100.0f / rate : 1.0f;
	noise_i = 0.0f;
	noise2_i = 1.0f;

	const SDL_AudioSpec &spec = internal::audio_context.device_spec;
	delete[] tmp;
	tmp_values = static_cast<size_t>(spec.samples) * spec.channels;
	tmp = new float[tmp_values];
	loaded_mml.clear();
}

void MML::static_stop()
{
	delete[] tmp;
	tmp = nullptr;
	tmp_values = 0;
}

int MML::mix(float *buffer, int frames, bool sfx_paused)
{
	// A device reporting zero channels is treated as mono, and a negative frame count as zero, so
	// values cannot wrap.
	const size_t channels = std::max(1, static_cast<int>(internal::audio_context.device_spec.channels));
	const size_t values = static_cast<size_t>(std::max(frames, 0)) * channels;
	int most = 0;
	for (MML *piece : loaded_mml) {
		try {
			if (values > tmp_values) {
				throw util::Error("The MML mix buffer is too small.");
			}
			std::fill(tmp, tmp + values, 0.0f);
			bool produced = false;
			auto mixes = [sfx_paused](Track *t) {
				return t->is_playing() && !(t->pause_with_sfx() && sfx_paused);
			};
			for (Track *track : piece->tracks) {
				if (mixes(track)) {
					int n = track->update(tmp, frames);
					produced = produced || n > 0;
					most = std::max(most, n);
				}
			}
			std::vector<Track *> &echoes = piece->echo_tracks;
			// This is an index loop because finished echoes are erased in place. After an erase, i
			// stays put, since the next echo has moved into slot i.
			for (size_t i = 0; i < echoes.size();) {
				Track *echo = echoes[i];
				if (mixes(echo)) {
					int n = echo->update(tmp, frames);
					produced = produced || n > 0;
					most = std::max(most, n);
				}
				if (!echo->is_done()) {
					i++;
					continue;
				}
				delete echo;
				echoes.erase(echoes.begin() + i);
				// The remaining echoes share the piece's master volume again. For example, with m
				// 0.8 and two echoes left, each gets 0.4. When none remain, r is 0 but the loop
				// does not run.
				const float m = piece->tracks.empty() ? 1.0f : piece->tracks[0]->get_master_volume();
				const float r = static_cast<float>(echoes.size());
				for (Track *t : echoes) {
					t->set_master_volume(m / r, m);
				}
			}
			// A piece whose tracks produced nothing adds nothing, which saves a pass over the
			// buffer.
			if (produced) {
				for (size_t i = 0; i < values; i++) {
					buffer[i] += tmp[i];
				}
			}
		}
		catch (util::Error &e) {
			// The piece is named in the log and the error is rethrown, so the whole callback fails
			// and the device gets silence.
			util::errormsg("MML failure (%s, %s).\n", e.error_message.c_str(), piece->name.c_str());
			throw;
		}
	}
	return most;
}

void play_music(const std::string &name)
{
	MML *&music = quarn::music;
	// Asking again for the current music only restarts it when it is not playing; a playing piece
	// is left alone.
	if (music && music->get_name() == name) {
		if (!music->is_playing()) {
			music->set_pause_with_sfx(false);
			music->play(static_cast<float>(quarn::music_volume), true);
		}
		return;
	}
	delete music;
	// music is cleared before the new piece loads, so a throwing constructor leaves no pointer to
	// the deleted piece.
	music = nullptr;
	MML *piece = new MML(name, false);
	music = piece;
	piece->set_pause_with_sfx(false);
	piece->play(static_cast<float>(quarn::music_volume), true);
}

void pause_music()
{
	if (quarn::music) {
		quarn::music->pause();
	}
}

void stop_music()
{
	if (quarn::music) {
		quarn::music->stop();
	}
}

} // namespace audio
} // namespace qel
