/*
 * Test helpers built on POSIX calls: a temporary folder that removes itself, a switch of the home
 * folders, whole-file reads and writes, a child-process runner and a standard-output capture.
 * Temp_Dir's destructor hands its folder to remove_tree. run_process and Stdout_Capture both send
 * output into a file and read it back with read_file, which gives an empty string for a file it
 * cannot open.
 */
#include "test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL2/SDL.h>

namespace test {

Temp_Dir::Temp_Dir()
{
	const char *base = getenv("TMPDIR");
	// An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the six trailing X's in place,
	// so it needs a writable, NUL-terminated buffer rather than the string's own data.
	std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/qel-test-XXXXXX";
	std::vector<char> buf(pattern.begin(), pattern.end());
	buf.push_back(0);
	if (!mkdtemp(buf.data())) {
		throw std::runtime_error("mkdtemp failed");
	}
	dir = buf.data();
}

Temp_Dir::~Temp_Dir()
{
	remove_tree(dir);
}

void enter_home(const Temp_Dir &home)
{
	setenv("HOME", home.path().c_str(), 1);
	setenv("XDG_DATA_HOME", (home / "share").c_str(), 1);
	setenv("USERPROFILE", (home / "profile").c_str(), 1);
	if (chdir(home.path().c_str()) != 0) {
		throw std::runtime_error("cannot enter " + home.path());
	}
}

void remove_tree(const std::string &path)
{
	struct stat st;
	// lstat rather than stat, so a symbolic link is unlinked itself and the folder it points at is
	// never emptied.
	if (lstat(path.c_str(), &st) != 0) {
		return;
	}
	if (S_ISDIR(st.st_mode)) {
		// Giving the owner full rights first lets the folder be listed and its entries removed
		// even when a test made it read-only.
		chmod(path.c_str(), 0700);
		if (DIR *d = opendir(path.c_str())) {
			while (struct dirent *e = readdir(d)) {
				if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) {
					remove_tree(path + "/" + e->d_name);
				}
			}
			closedir(d);
		}
		rmdir(path.c_str());
	}
	else {
		unlink(path.c_str());
	}
}

Process_Result run_process(const std::string &program, const std::vector<std::string> &args,
	const std::string &cwd, const std::map<std::string, std::string> &env)
{
	// The child's standard output and error both go into this file in cwd; the parent reads it
	// after the child ends and then deletes it.
	std::string out_path = cwd + "/.process-output";
	pid_t pid = fork();
	if (pid == 0) {
		int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		dup2(fd, 1);
		dup2(fd, 2);
		close(fd);
		if (chdir(cwd.c_str()) != 0) {
			_exit(127);
		}
		for (const auto &kv : env) {
			if (kv.second.empty()) {
				unsetenv(kv.first.c_str());
			}
			else {
				setenv(kv.first.c_str(), kv.second.c_str(), 1);
			}
		}
		std::vector<char *> argv;
		argv.push_back(const_cast<char *>(program.c_str()));
		for (const auto &a : args) {
			argv.push_back(const_cast<char *>(a.c_str()));
		}
		argv.push_back(nullptr);
		// execv takes program as a path with no PATH search; if it returns, exit code 127 reports
		// the failure, as for a cwd that cannot be entered.
		execv(program.c_str(), argv.data());
		_exit(127);
	}
	int status = 0;
	waitpid(pid, &status, 0);
	Process_Result r;
	r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
	r.output = read_file(out_path);
	unlink(out_path.c_str());
	return r;
}

void write_file(const std::string &path, const std::string &bytes)
{
	FILE *f = fopen(path.c_str(), "wb");
	if (!f) {
		throw std::runtime_error("cannot write " + path);
	}
	fwrite(bytes.data(), 1, bytes.size(), f);
	fclose(f);
}

std::string read_file(const std::string &path)
{
	FILE *f = fopen(path.c_str(), "rb");
	if (!f) {
		return "";
	}
	std::string s;
	char buf[65536];
	size_t n;
	// Reads in 64 KiB chunks until fread returns 0, which happens at the end of the file and also
	// on a read error.
	while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
		s.append(buf, n);
	}
	fclose(f);
	return s;
}

std::string read_all(SDL_RWops *f)
{
	std::string s;
	char buf[4096];
	size_t n;
	while ((n = SDL_RWread(f, buf, 1, sizeof buf)) > 0) {
		s.append(buf, n);
	}
	return s;
}

bool file_exists(const std::string &path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0;
}

Stdout_Capture::Stdout_Capture() : stopped(false)
{
	char name[] = "/tmp/qel-stdout-XXXXXX";
	int fd = mkstemp(name);
	file = name;
	// Flushing before fd 1 is redirected keeps text buffered earlier out of the capture; stop
	// flushes again so captured text reaches the file before fd 1 is restored.
	fflush(stdout);
	saved_fd = dup(1);
	dup2(fd, 1);
	close(fd);
}

Stdout_Capture::~Stdout_Capture()
{
	stop();
}

std::string Stdout_Capture::stop()
{
	// A second stop, such as the destructor's after an explicit call, returns an empty string and
	// leaves the descriptors alone.
	if (stopped) {
		return "";
	}
	stopped = true;
	fflush(stdout);
	dup2(saved_fd, 1);
	close(saved_fd);
	std::string s = read_file(file);
	unlink(file.c_str());
	return s;
}

} // namespace test
