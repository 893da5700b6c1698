/*
 * Tests bool_arg and check_args over argument vectors built by Args, whose strings back a
 * null-ended pointer array like main's argv.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qel/core/util.h"

using namespace qel::util;

namespace {

struct Args {
	explicit Args(std::vector<std::string> list) : strings(std::move(list))
	{
		for (auto &s : strings) {
			// The pointers go into the strings' own buffers, so the strings must not change length
			// afterwards.
			pointers.push_back(&s[0]);
		}
		pointers.push_back(nullptr);
	}
	int argc() const { return static_cast<int>(strings.size()); }
	char **argv() { return pointers.data(); }

	std::vector<std::string> strings;
	std::vector<char *> pointers;
};

} // namespace

TEST(Options, BoolArg)
{
	struct Case {
		std::vector<std::string> args;
		bool default_value;
		bool expected;
	} cases[] = {
		{{"prog", "+vsync", "-vsync", "+vsync"}, false, true},
		{{"prog", "-vsync"}, true, false},
		{{"prog", "+vsync"}, false, true},
		{{"prog", "+other", "-vsyncx", "vsync"}, true, true},
		{{"prog", "+other"}, false, false},
		{{"+vsync"}, false, false}, // the program name is never an option
		{{"prog", "+Vsync"}, false, false}, // case matters
	};
	// The last +name or -name wins, argv[0] is skipped and only exact matches count; otherwise the
	// default stays.
	for (auto &c : cases) {
		Args a(c.args);
		EXPECT_EQ(bool_arg(c.default_value, a.argc(), a.argv(), "vsync"), c.expected)
			<< testing::PrintToString(c.args);
	}
	EXPECT_TRUE(bool_arg(true, 3, nullptr, "vsync"));
}

TEST(Options, CheckArgs)
{
	struct Case {
		std::vector<std::string> args;
		int expected;
	} cases[] = {
		{{"prog", "+width", "640"}, 1},
		{{"+width", "+width"}, 1},
		{{"prog", "x", "+width", "+width"}, 2},
		{{"prog"}, -1},
		{{"prog", "+widthx"}, -1},
		{{"prog", "+WIDTH"}, -1},
	};
	for (auto &c : cases) {
		Args a(c.args);
		// Answers the index of the first exact match past argv[0], or -1; a null argv also answers
		// -1.
		EXPECT_EQ(check_args(a.argc(), a.argv(), "+width"), c.expected)
			<< testing::PrintToString(c.args);
	}
	EXPECT_EQ(check_args(2, nullptr, "+width"), -1);
}
