#include "qel/audio/sound.h"

namespace qel {
namespace audio {

Sound::~Sound()
{
}

} // namespace audio
} // namespace qel
