// The fatal error: the display restarts windowed to show a message box,
// running the engine's event handling while a lost Direct3D device comes
// back. It belongs to the engine since it drives every layer below.
#include <cstdlib>
#include <string>

#include "gfx/context.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/gfx/gfx.h"
#include "qel/gfx/present.h"
#include "qel/ui/gui.h"

namespace qel {
namespace gui {

int fatalerror(std::string caption, std::string text, Popup_Type type, bool exit)
{
	// The program's own arguments stay untouched: the restart's command
	// line lives in the engine's copy.
	quarn::set_arguments({"x", "+windowed", "-fullscreen", quarn::opengl ? "+opengl" : "-opengl"});

	try {
		gfx::restart(1280, 720, false, 1280, 720);
	}
	catch (util::Error &) {
	}
	SDL_Delay(250);

	while (!quarn::opengl && gfx::internal::gfx_context.d3d_lost) {
		SDL_PumpEvents();
		SDL_Event event;
		while (SDL_PollEvent(&event)) {
			try {
				quarn::handle_event(&event);
			}
			catch (util::Error &) {
			}
		}
		gfx::flip();
	}

	int answer = popup(caption, text, type);
	if (exit) {
		::exit(1);
	}
	return answer;
}

} // namespace gui
} // namespace qel
