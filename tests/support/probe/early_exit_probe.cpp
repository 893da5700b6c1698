// Tests of which the second ends the process with status 0 before it
// finishes, as engine code calling exit would; the harness tests run it.
#include <cstdlib>

#include <gtest/gtest.h>

TEST(EarlyExit, APassingTestBefore)
{
	SUCCEED();
}

TEST(EarlyExit, ExitsWithStatus0)
{
	std::exit(0);
}
