#ifndef QEL_ENGINE_EVENTS_H
#define QEL_ENGINE_EVENTS_H

class Cairn_Event;

namespace qel {
namespace quarn {
namespace internal {

// An engine event handled as if it had come from SDL.
Cairn_Event *handle_cairn_event(Cairn_Event *event);

} // namespace internal
} // namespace quarn
} // namespace qel

#endif
