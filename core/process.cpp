// What every layer reads of the process: the clock of timed rules, the
// command line and the request from another thread to end.
#include "qel/core/quarn.h"

#include <atomic>
#include <cstdlib>

namespace qel {
namespace quarn {

namespace {

std::atomic<bool> exit_requested(false);

std::vector<std::string> argument_strings;
std::vector<char *> argument_pointers;

Uint32 (*tick_function)() = SDL_GetTicks;

} // namespace

Uint32 get_ticks()
{
	return tick_function();
}

void set_tick_function(Uint32 (*ticks)())
{
	tick_function = ticks ? ticks : SDL_GetTicks;
}

void set_arguments(const std::vector<std::string> &args)
{
	argument_strings = args;
	argument_pointers.clear();
	for (std::string &a : argument_strings) {
		argument_pointers.push_back(&a[0]);
	}
	argument_pointers.push_back(nullptr);
	argc = static_cast<int>(argument_strings.size());
	argv = argument_pointers.data();
}

void request_exit()
{
	if (!exit_requested.exchange(true)) {
		SDL_Event quit = {};
		quit.type = SDL_QUIT;
		SDL_PushEvent(&quit);
	}
}

void exit_if_requested()
{
	if (exit_requested) {
		exit(0);
	}
}

} // namespace quarn
} // namespace qel
