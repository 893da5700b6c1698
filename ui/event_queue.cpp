// The queue of engine events given back later: input repeats fill it, the
// engine's event handling empties it. It lives with the events' type, below
// the engine.
#include "qel/core/quarn.h"

#include "qel/ui/cairn_event.h"

namespace qel {
namespace quarn {

std::vector<Cairn_Event> pushed_events;

void push_event(Cairn_Event event)
{
	pushed_events.push_back(event);
}

} // namespace quarn
} // namespace qel
