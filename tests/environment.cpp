// Linked into every test program: the headless drivers, no crash handler
// and no rasteriser threads, unless the caller's environment says otherwise.
#include <cstdlib>

namespace {

struct Test_Environment {
	Test_Environment()
	{
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		setenv("SDL_AUDIODRIVER", "dummy", 0);
		setenv("QEL_NO_CRASH_HANDLER", "1", 0);
		// Tests run side by side: the software rasteriser draws on the
		// calling thread instead of starting a thread a core in each.
		setenv("LP_NUM_THREADS", "0", 0);
	}
} test_environment;

} // namespace
