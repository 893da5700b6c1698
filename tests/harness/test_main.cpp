/*
 * Runs the early-exit probe in a temporary folder and checks the shared main's exit guard through
 * its status and output. Also checks that death tests still exit with the codes their statements
 * give, in both the default and the threadsafe style.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "test_support.h"

TEST(EarlyExit, ATestThatEndsTheProcessFailsTheProgram)
{
	test::Temp_Dir dir;
	test::Process_Result r = test::run_process(QEL_EARLY_EXIT_PROBE_PATH, {}, dir.path());
	EXPECT_EQ(r.exit_code, 1) << r.output;
	EXPECT_NE(r.output.find("[  FAILED  ] EarlyExit.ExitsWithStatus0 ended the process before the test did"),
		std::string::npos) << r.output;
	EXPECT_NE(r.output.find("[       OK ] EarlyExit.APassingTestBefore"), std::string::npos) << r.output;
}

TEST(EarlyExit, DeathTestsStillExitAsTheirStatementSays)
{
	EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "");
	EXPECT_EXIT(std::exit(3), ::testing::ExitedWithCode(3), "");
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), "");
	EXPECT_EXIT(std::exit(3), ::testing::ExitedWithCode(3), "");
}
