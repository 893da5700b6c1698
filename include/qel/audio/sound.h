/*
 * Abstract sound that MML and Sample implement; the virtual destructor lets either be deleted
 * through a Sound pointer.
 */
#ifndef QEL_AUDIO_SOUND_H
#define QEL_AUDIO_SOUND_H

namespace qel {
namespace audio {

class Sound {
public:
	virtual bool play(float volume, bool loop) = 0;
	virtual bool play(bool loop) = 0;
	virtual bool is_done() = 0;
	virtual void stop() = 0;
	virtual ~Sound();
};

} // namespace audio
} // namespace qel

#endif
