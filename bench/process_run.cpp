/*
 * Runs a command in a forked child and measures wall time from just before fork until wait4
 * returns; the child's exit status and peak resident memory come from that same wait4 call. ok()
 * accepts only a normal exit with code 0. A failed chdir, redirect of stdout or exec ends the
 * child with 127, and a failed fork or wait leaves status -1, which WIFEXITED rejects.
 */
#include "process_run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

bool Process_Run::ok() const
{
	return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Process_Run run_process(const std::vector<std::string> &command, const std::string &cwd)
{
	std::vector<char *> argv;
	for (const std::string &a : command) {
		argv.push_back(const_cast<char *>(a.c_str()));
	}
	argv.push_back(nullptr);
	auto start = std::chrono::steady_clock::now();
	pid_t pid = fork();
	if (pid == 0) {
		if (chdir(cwd.c_str()) != 0 || !freopen("/dev/null", "w", stdout)) {
			_exit(127);
		}
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		setenv("SDL_AUDIODRIVER", "dummy", 0);
		execvp(argv[0], argv.data());
		_exit(127);
	}
	int status = -1;
	struct rusage usage = {};
	if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) {
		status = -1;
	}
	std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
	return {took.count(), usage.ru_maxrss, status};
}

} // namespace bench
