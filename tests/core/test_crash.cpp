/*
 * Checks the crash handler by forking a child that starts the engine and then faults. The parent
 * waits for the child, reads the signal that ended it, and looks for the dump and log the handler
 * left in a temporary home. Each child clears QEL_NO_CRASH_HANDLER so that the handler is
 * installed, and points HOME at the temporary folder. Where a child calls _exit(0) after its
 * fault, reaching that call means the signal did not end it.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "qel/core/crash.h"
#include "qel/core/folders.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"
#include "test_support.h"

using namespace qel;

namespace {

// Runs the engine's static start in a child that then faults; answers the
// signal the child died by.
int crash_child(const std::string &home, bool logging, void (*fault)())
{
	pid_t pid = fork();
	if (pid == 0) {
		unsetenv("QEL_NO_CRASH_HANDLER");
		setenv("HOME", home.c_str(), 1);
		setenv("XDG_DATA_HOME", (home + "/share").c_str(), 1);
		quarn::game_name = "Crashy";
		quarn::log_tags = true;
		// With error level 0 and tags on, the errormsg line and the handler's own lines are
		// written to log.txt with the game name as tag, provided logging is set.
		quarn::error_level = 0;
		quarn::logging = logging;
		util::basic_start();
		util::static_start();
		util::errormsg("before the fault\n");
		fault();
		_exit(0);
	}
	int status = 0;
	waitpid(pid, &status, 0);
	// Answers 0 when the child exited normally instead of being ended by a signal.
	return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

void write_to_protected_page()
{
	// A page with no access at all; the volatile write cannot be optimised away, so it must fault.
	void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	*static_cast<volatile int *>(page) = 1;
}

void raise_bus_error()
{
	raise(SIGBUS);
}

} // namespace

TEST(Crash, FaultWritesDumpBesideLogAndStillKills)
{
	test::Temp_Dir home;
	EXPECT_EQ(crash_child(home.path(), true, write_to_protected_page), SIGSEGV);

	std::string dir = home / "share/Crashy";
	std::string dump = test::read_file(dir + "/crashdump.dmp");
	// rfind with position 0 matches only at the start, so the dump must open with the signal line.
	EXPECT_EQ(dump.rfind("signal 11\n", 0), 0u) << dump;
	EXPECT_NE(dump.find("\naddress 0x"), std::string::npos);
	EXPECT_NE(dump.find("backtrace:\n"), std::string::npos);

	// The handler logs two lines of its own after the child's line, and the SIGSEGV status above
	// shows it still let the signal end the child.
	EXPECT_EQ(test::read_file(dir + "/log.txt"),
		"Crashy (ERROR): before the fault\n"
		"Crashy (ERROR): Generating crash dump...\n"
		"Crashy (ERROR): Crash dump written to " + dir + "/crashdump.dmp.\n");
}

TEST(Crash, DumpGoesToTheFolderSetLater)
{
	test::Temp_Dir home;
	pid_t pid = fork();
	if (pid == 0) {
		unsetenv("QEL_NO_CRASH_HANDLER");
		setenv("HOME", home.path().c_str(), 1);
		quarn::error_level = 0;
		util::basic_start();
		// The appdata folder set after basic_start is where the handler writes the dump.
		util::set_appdata_dir(home / "elsewhere/", true);
		raise_bus_error();
		_exit(0);
	}
	int status = 0;
	waitpid(pid, &status, 0);
	ASSERT_TRUE(WIFSIGNALED(status));
	EXPECT_EQ(WTERMSIG(status), SIGBUS);
	EXPECT_NE(test::read_file(home / "elsewhere/crashdump.dmp").find("signal 7\n"), std::string::npos);
}

TEST(Crash, HandlerRemovedByStaticEnd)
{
	test::Temp_Dir home;
	pid_t pid = fork();
	if (pid == 0) {
		unsetenv("QEL_NO_CRASH_HANDLER");
		setenv("HOME", home.path().c_str(), 1);
		setenv("XDG_DATA_HOME", (home / "share").c_str(), 1);
		util::basic_start();
		util::static_end();
		raise_bus_error();
		_exit(0);
	}
	int status = 0;
	waitpid(pid, &status, 0);
	// Whatever handled the signal before (a sanitizer's, or none) ends it.
	EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	// Once static_end has run, no dump appears in the default data folder.
	EXPECT_FALSE(test::file_exists(home / "share/Tarvolt Quarn/crashdump.dmp"));
}
