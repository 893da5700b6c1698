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
};

} // namespace audio
} // namespace qel

#endif
