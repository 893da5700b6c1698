#include "win32/shell_execute.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char **environ;

namespace platform {

bool shell_execute(const std::string &path)
{
	std::string program = "xdg-open";
	char *argv[] = {&program[0], const_cast<char *>(path.c_str()), nullptr};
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
