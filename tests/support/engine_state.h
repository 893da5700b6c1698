#ifndef QEL_TEST_ENGINE_STATE_H
#define QEL_TEST_ENGINE_STATE_H

#include <string>
#include <vector>

#include "qel/core/quarn.h"

namespace test {

// The engine-wide state a test may change: every quarn:: setting and
// run-time pointer, the command line, the working folder and the home
// variables. Saved when made and put back when it goes, so a fixture that
// holds one as its first member leaves the process as it found it.
class Engine_State {
public:
	Engine_State();
	~Engine_State();
	Engine_State(const Engine_State &) = delete;
	Engine_State &operator=(const Engine_State &) = delete;

	// The names of what now differs from the saved state.
	std::vector<std::string> changed() const;

private:
	bool args_changed() const;

	std::vector<std::vector<unsigned char>> values;
	std::vector<std::string> strings;
	qel::util::JSON *saved_json;
	std::vector<qel::gui::GUI *> screens;
	int saved_argc;
	char **saved_argv;
	std::vector<std::string> args;
	std::string cwd;
	std::vector<std::string> env;
};

} // namespace test

#endif
