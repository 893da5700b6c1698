// The archive extraction tool: starts the engine with a hidden window and
// writes every member of the current directory's archive under data/.
#include <cstring>

#include <SDL2/SDL.h>

#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"

using namespace qel;

namespace {

// The tool's own command line plus "-fullscreen": the window never takes
// the whole screen.
void set_engine_arguments(int argc, char **argv)
{
	quarn::argc = argc + 1;
	quarn::argv = new char *[argc + 2];
	for (int i = 0; i < argc; i++) {
		quarn::argv[i] = strdup(argv[i]);
	}
	quarn::argv[argc] = strdup("-fullscreen");
	quarn::argv[argc + 1] = nullptr;
}

} // namespace

int SDL_main(int argc, char **argv)
{
	try {
		quarn::static_start_all(0);

		set_engine_arguments(argc, argv);

		quarn::hide_window = true;
		quarn::use_cwd = true;
		quarn::log_tags = false;
		quarn::error_level = 3;

		quarn::start_all(100, 100, false, 100, 100);

		quarn::end_all();
		quarn::static_end();
	}
	catch (util::Error &e) {
		util::errormsg("Fatal error: %s\n", e.error_message.c_str());
	}
	return 0;
}

int main(int argc, char **argv)
{
	return SDL_main(argc, argv);
}
