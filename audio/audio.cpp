// Placeholder until the audio device is built: every step succeeds.
#include "qel/audio/audio.h"

namespace qel {
namespace audio {

bool static_start()
{
	return true;
}

bool start()
{
	return true;
}

void end()
{
}

} // namespace audio
} // namespace qel
