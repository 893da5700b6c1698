// The smallest game: starts the engine with a hidden window and ends it.
#include <cstdio>

#include "qel/core/error.h"
#include "qel/core/quarn.h"

using namespace qel;

int main()
{
	try {
		if (!quarn::static_start_all(0)) {
			return 1;
		}
		quarn::hide_window = true;
		quarn::start_all(320, 180, false, 320, 180);
		quarn::end_all();
		quarn::static_end_all();
		std::printf("The engine started and ended.\n");
	}
	catch (util::Error &e) {
		std::printf("Fatal error: %s\n", e.error_message.c_str());
		return 1;
	}
	return 0;
}
