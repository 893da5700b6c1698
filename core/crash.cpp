/*
 * Writes a crash report when the program faults. start_crashdumps routes SIGSEGV, SIGBUS, SIGILL
 * and SIGFPE to a handler on its own stack, and end_crashdumps restores the actions it replaced.
 * update_crashdump_path prepares the dump path, the folders leading to it and the log lines in
 * static storage beforehand, since the handler only opens, writes, closes and makes folders. On a
 * fault the handler logs that a dump is starting, writes the signal, code, address and a backtrace
 * to crashdump.dmp, logs where it went, then re-raises the signal with the default action.
 */
#include "qel/core/crash.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/crash.h"
#include "core/folders.h"
#include "core/util.h"
#include "qel/core/folders.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"

namespace qel {
namespace util {

namespace {

const int faults[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

bool installed = false;
// The replaced actions, in the same order as faults, for end_crashdumps to restore.
struct sigaction previous[sizeof faults / sizeof faults[0]];
// With SA_ONSTACK the handler runs on this buffer, so it still has a stack when the fault came
// from exhausting the thread's own.
char alt_stack[64 * 1024];

// Everything the handler writes is prepared here, since it may only call
// open, write, close and mkdir.
char dump_path[4096];
const int max_folders = 16;
char dump_folders[max_folders][4096];
int dump_folder_count = 0;
// Index 0 holds the plain line and index 1 the line after the game name and " (ERROR): ", picked
// by log_tags.
std::string generating[2];
std::string written[2];

void put(int fd, const char *text)
{
	size_t len = strlen(text);
	// Loops over partial writes and retries after EINTR; any other failure or a zero-byte write
	// drops the rest of the text.
	while (len > 0) {
		ssize_t n = write(fd, text, len);
		if (n <= 0) {
			if (n < 0 && errno == EINTR) {
				continue;
			}
			return;
		}
		text += n;
		len -= static_cast<size_t>(n);
	}
}

void put_number(int fd, unsigned long value, int base)
{
	char digits[32];
	int i = sizeof digits - 1;
	digits[i] = 0;
	// Digits fill from the right, and the do-while still writes "0" for zero; 255 in base 16 gives
	// "ff".
	do {
		digits[--i] = "0123456789abcdef"[value % base];
		value /= base;
	} while (value && i > 0);
	put(fd, digits + i);
}

void log_prepared(const std::string *texts, int log_fd)
{
	const char *text = texts[quarn::log_tags ? 1 : 0].c_str();
	if (log_fd >= 0) {
		put(log_fd, text);
	}
	if (quarn::error_level > 0) {
		put(STDOUT_FILENO, text);
	}
}

void handler(int sig, siginfo_t *info, void *)
{
	int log_fd = internal::log_file_descriptor();
	log_prepared(generating, log_fd);

	// mkdir's result is not checked, so levels that already exist are simply passed over.
	for (int i = 0; i < dump_folder_count; i++) {
		::mkdir(dump_folders[i], 0777);
	}
	// With no application-data folder the path is empty, so no file is opened and the second log
	// line is not written.
	int fd = dump_path[0] ? open(dump_path, O_WRONLY | O_CREAT | O_TRUNC, 0600) : -1;
	if (fd >= 0) {
		put(fd, "signal ");
		put_number(fd, static_cast<unsigned long>(sig), 10);
		put(fd, "\ncode ");
		put_number(fd, static_cast<unsigned long>(info ? info->si_code : 0), 10);
		put(fd, "\naddress 0x");
		put_number(fd, reinterpret_cast<unsigned long>(info ? info->si_addr : nullptr), 16);
		put(fd, "\nbacktrace:\n");
		void *frames[64];
		int count = backtrace(frames, 64);
		backtrace_symbols_fd(frames, count, fd);
		close(fd);
		log_prepared(written, log_fd);
	}

	// Die by the same signal, as if no handler had been there.
	signal(sig, SIG_DFL);
	raise(sig);
}

void copy_bounded(char *to, const std::string &from, size_t size)
{
	// Keeps at most size − 1 bytes and ends with a zero: a 5000-byte path in a 4096-byte buffer
	// keeps 4095.
	size_t n = from.size() < size - 1 ? from.size() : size - 1;
	memcpy(to, from.data(), n);
	to[n] = 0;
}

std::string tagged(const char *tag, const std::string &text)
{
	std::string name = quarn::game_name.empty() ? "Tarvolt Quarn" : quarn::game_name;
	return name + tag + text;
}

} // namespace

void start_crashdumps()
{
	const char *off = getenv("QEL_NO_CRASH_HANDLER");
	// Any non-empty QEL_NO_CRASH_HANDLER leaves the actions untouched, and a second call while
	// installed does nothing.
	if (installed || (off && off[0])) {
		return;
	}
	// The first backtrace loads what it needs; do it now, not in the handler.
	void *frame;
	backtrace(&frame, 1);

	stack_t stack = {};
	stack.ss_sp = alt_stack;
	stack.ss_size = sizeof alt_stack;
	sigaltstack(&stack, nullptr);

	internal::update_crashdump_path();

	struct sigaction action = {};
	action.sa_sigaction = handler;
	action.sa_flags = SA_SIGINFO | SA_ONSTACK;
	sigemptyset(&action.sa_mask);
	for (size_t i = 0; i < sizeof faults / sizeof faults[0]; i++) {
		sigaction(faults[i], &action, &previous[i]);
	}
	installed = true;
}

void end_crashdumps()
{
	if (!installed) {
		return;
	}
	for (size_t i = 0; i < sizeof faults / sizeof faults[0]; i++) {
		sigaction(faults[i], &previous[i], nullptr);
	}
	installed = false;
}

namespace internal {

void update_crashdump_path()
{
	// Nothing is created now; the handler makes the folders when it runs.
	std::string dir = appdata_dir(false);
	dump_folder_count = 0;
	dump_path[0] = 0;
	if (!dir.empty()) {
		std::string path = dir + "/crashdump.dmp";
		copy_bounded(dump_path, path, sizeof dump_path);
		// The innermost levels are made when missing; the outer ones exist.
		std::vector<std::string> levels;
		// Each separator after the first character, and the end, closes a level: "/a/b/c" gives
		// "/a", "/a/b", "/a/b/c", so the handler makes them outermost first.
		for (size_t i = 1; i <= dir.size(); i++) {
			if (i == dir.size() || dir[i] == '/') {
				levels.push_back(dir.substr(0, i));
			}
		}
		// Beyond max_folders levels only the innermost are kept: 20 levels start from index 4.
		size_t first = levels.size() > max_folders ? levels.size() - max_folders : 0;
		for (size_t i = first; i < levels.size(); i++) {
			copy_bounded(dump_folders[dump_folder_count++], levels[i], sizeof dump_folders[0]);
		}
		written[0] = "Crash dump written to " + path + ".\n";
	}
	else {
		written[0].clear();
	}
	generating[0] = "Generating crash dump...\n";
	generating[1] = tagged(" (ERROR): ", generating[0]);
	written[1] = tagged(" (ERROR): ", written[0]);
}

} // namespace internal

} // namespace util
} // namespace qel
