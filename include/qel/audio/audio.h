#ifndef QEL_AUDIO_AUDIO_H
#define QEL_AUDIO_AUDIO_H

namespace qel {
namespace audio {

bool static_start();
bool start();
void end();

} // namespace audio
} // namespace qel

#endif
