// Linked into every test program: the headless drivers and no crash
// handler, unless the caller's environment says otherwise.
#include <cstdlib>

namespace {

struct Test_Environment {
	Test_Environment()
	{
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		setenv("SDL_AUDIODRIVER", "dummy", 0);
		setenv("QEL_NO_CRASH_HANDLER", "1", 0);
	}
} test_environment;

} // namespace
