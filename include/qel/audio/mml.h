#ifndef QEL_AUDIO_MML_H
#define QEL_AUDIO_MML_H

#include <string>

#include "qel/audio/sound.h"

namespace qel {
namespace audio {

class MML : public Sound {
public:
	MML(const std::string &filename, bool load_from_filesystem);
	~MML() override;

	bool play(float volume, bool loop) override;
	bool play(bool loop) override;
	bool is_done() override;
	void stop() override;

	void set_pause_with_sfx(bool pause_with_sfx);

	// The synthesiser's statics, made when the device starts and freed at its end.
	static void static_start();
	static void static_stop();
	// Adds every loaded piece into buffer; answers the most frames a track made.
	static int mix(float *buffer, int frames, bool sfx_paused);
};

} // namespace audio
} // namespace qel

#endif
