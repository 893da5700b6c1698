// Message boxes over the game window, and the fatal error that restarts
// the display windowed to show one.
#include <cstdlib>
#include <string>

#include "gfx/context.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/gfx/gfx.h"
#include "qel/gfx/present.h"
#include "qel/ui/gui.h"
#include "win32/message_box.h"

namespace qel {
namespace gui {

int popup(std::string caption, std::string text, Popup_Type type)
{
	if (type != POPUP_OK && type != POPUP_YES_NO) {
		return -1;
	}
	UINT flags = type == POPUP_YES_NO ? platform::MB_YESNO : platform::MB_OK;
	int answer = platform::message_box(gfx::internal::gfx_context.hwnd, text, caption, flags);
	return type == POPUP_YES_NO && answer == platform::IDYES ? 1 : 0;
}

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
