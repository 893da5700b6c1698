// The smallest game: starts the engine with a hidden window, runs a few
// frames of its own loop and ends it.
#include <cstdio>

#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/gfx/present.h"
#include "qel/ui/cairn_event.h"

using namespace qel;

namespace {

// One frame: the events, the engine's queued ones, one logic tick, drawing.
// The answer counts the ticks that reached the game.
int frame()
{
	SDL_Event tick = {};
	tick.type = static_cast<Uint32>(quarn::timer_event_id);
	SDL_PushEvent(&tick);

	int ticks = 0;
	SDL_Event event;
	while (SDL_PollEvent(&event)) {
		Cairn_Event *e = quarn::handle_event(&event);
		ticks += e->type == CAIRN_TICK;
	}
	while (Cairn_Event *e = quarn::pop_pushed_event()) {
		ticks += e->type == CAIRN_TICK;
	}
	quarn::update();
	gfx::update_animations();
	gfx::clear(quarn::black);
	gfx::draw_guis();
	gfx::flip();
	return ticks;
}

} // namespace

int main()
{
	try {
		if (!quarn::static_start_all(0)) {
			return 1;
		}
		quarn::hide_window = true;
		quarn::start_all(320, 180, false, 320, 180);
		int ticks = 0;
		for (int i = 0; i < 10; i++) {
			ticks += frame();
		}
		quarn::end_all();
		quarn::static_end_all();
		std::printf("The engine started, ran %d ticks and ended.\n", ticks);
		if (ticks != 10) {
			return 1;
		}
	}
	catch (util::Error &e) {
		std::printf("Fatal error: %s\n", e.error_message.c_str());
		return 1;
	}
	return 0;
}
