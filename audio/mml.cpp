// Placeholder until the synthesiser is built: a piece that plays nothing.
#include "qel/audio/mml.h"

namespace qel {
namespace audio {

MML::MML(const std::string &, bool)
{
}

MML::~MML()
{
}

bool MML::play(float, bool)
{
	return true;
}

bool MML::play(bool)
{
	return true;
}

bool MML::is_done()
{
	return true;
}

void MML::stop()
{
}

void MML::set_pause_with_sfx(bool)
{
}

void MML::static_start()
{
}

void MML::static_stop()
{
}

int MML::mix(float *, int, bool)
{
	return 0;
}

} // namespace audio
} // namespace qel
