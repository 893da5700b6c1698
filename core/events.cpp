// The engine's event handling. Until it is built, an SDL event reaches no
// screen and nothing is answered for the game.
#include "qel/core/quarn.h"
#include "qel/ui/cairn_event.h"

namespace qel {
namespace quarn {

Cairn_Event *handle_event(SDL_Event *)
{
	return cairn_event;
}

void push_event(Cairn_Event event)
{
	pushed_events.push_back(event);
}

} // namespace quarn
} // namespace qel
