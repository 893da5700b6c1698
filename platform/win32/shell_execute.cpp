#include "win32/shell_execute.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char **environ;

namespace platform {

bool shell_execute(const std::string &path)
{
	std::string program = "xdg-open";
	// A leading '-' would be read as one of the opener's options.
	std::string argument = !path.empty() && path[0] == '-' ? "./" + path : path;
	char *argv[] = {&program[0], &argument[0], nullptr};
	pid_t pid;
	if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
		return false;
	}
	// The opener is not waited for, but it is reaped when it ends.
	std::thread([pid]() {
		int status;
		waitpid(pid, &status, 0);
	}).detach();
	return true;
}

} // namespace platform
