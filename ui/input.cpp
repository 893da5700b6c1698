// Placeholder until input is built: start succeeds, nothing is opened.
#include "qel/ui/input.h"

namespace qel {
namespace input {

Focus_Event::~Focus_Event()
{
}

bool start()
{
	return true;
}

void end()
{
}

} // namespace input
} // namespace qel
