// The tests' shared main. Run whole, a program passes only if every test
// leaves the engine-wide state as it found it, and a test during which the
// process ends (engine code calling exit, say) fails: ctest sees only the
// exit status, and status 0 would count a test that never finished.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine_state.h"

namespace {

// The test running in this process, or empty between tests.
char running[512];
pid_t runner_pid;
// What the running test found. Plain, so a process that ends during a test
// (a death test's child) neither puts it back nor frees it.
test::Engine_State *before;

class Test_Checks : public testing::EmptyTestEventListener {
	void OnTestStart(const testing::TestInfo &info) override
	{
		snprintf(running, sizeof running, "%s.%s", info.test_suite_name(), info.name());
		runner_pid = getpid();
		before = new test::Engine_State;
	}

	// Called before the result is printed, so a failure here is the test's.
	void OnTestEnd(const testing::TestInfo &) override
	{
		std::string names;
		for (const std::string &name : before->changed()) {
			names += " " + name;
		}
		if (!names.empty()) {
			ADD_FAILURE() << "The test left engine-wide state changed:" << names;
		}
		delete before;
		before = nullptr;
		running[0] = '\0';
	}
};

void fail_if_a_test_is_running()
{
	// A forked death test's child has a pid of its own, and exits as its
	// statement says.
	if (running[0] != '\0' && getpid() == runner_pid) {
		fflush(stdout);
		fprintf(stderr, "[  FAILED  ] %s ended the process before the test did\n", running);
		fflush(stderr);
		_exit(1);
	}
}

} // namespace

int main(int argc, char **argv)
{
	// A threadsafe death test runs its statement in a new copy of the
	// program, named by this flag; that copy may exit as it likes.
	const char death_test_flag[] = "--gtest_internal_run_death_test";
	bool death_test_child = false;
	for (int i = 1; i < argc; i++) {
		death_test_child |= strncmp(argv[i], death_test_flag, sizeof death_test_flag - 1) == 0;
	}
	testing::InitGoogleTest(&argc, argv);
	if (!death_test_child) {
		testing::UnitTest::GetInstance()->listeners().Append(new Test_Checks);
		atexit(fail_if_a_test_is_running);
	}
	return RUN_ALL_TESTS();
}
