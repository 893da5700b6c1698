/*
 * Tests the four logging calls. Each one echoes to standard output once quarn::error_level reaches
 * its level, with an optional tag built from the game name or the built-in name, and the result is
 * cut to 4999 characters. Messages from ERROR to DEBUG also go to a log file that static_start
 * opens when logging is on, and each run rewrites it. printGLerror reads a code through a getter
 * set in util::internal and reports it only in debug mode.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/util.h"
#include "engine_state.h"
#include "qel/core/folders.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"
#include "test_support.h"

using namespace qel;

namespace {

// Ordered so that the level's index plus one is the lowest error_level that echoes it: ERROR shows
// at 1, VERBOSE only at 4.
enum Level { ERROR, INFO, DEBUG, VERBOSE };

void log_at(Level level, const std::string &text)
{
	switch (level) {
	// The text goes through %s, so any % signs in it are printed rather than read as a format.
	case ERROR: util::errormsg("%s", text.c_str()); break;
	case INFO: util::infomsg("%s", text.c_str()); break;
	case DEBUG: util::debugmsg("%s", text.c_str()); break;
	case VERBOSE: util::verbosemsg("%s", text.c_str()); break;
	}
}

std::string echoed(Level level, int error_level, bool tags, const std::string &game)
{
	quarn::error_level = error_level;
	quarn::log_tags = tags;
	quarn::game_name = game;
	test::Stdout_Capture capture;
	log_at(level, "hello\n");
	return capture.stop();
}

class Log : public testing::Test {
	test::Engine_State engine_state;
};

} // namespace

TEST_F(Log, EchoLevelsAndTags)
{
	struct Case {
		Level level;
		int error_level;
		bool tags;
		const char *game;
		const char *expected;
	} cases[] = {
		{ERROR, 0, false, "", ""},
		{ERROR, 1, false, "", "hello\n"},
		{ERROR, 1, true, "", "Tarvolt Quarn (ERROR): hello\n"},
		{ERROR, 1, true, "Game", "Game (ERROR): hello\n"},
		{INFO, 1, true, "", ""},
		{INFO, 2, true, "", "Tarvolt Quarn (INFO): hello\n"},
		{INFO, 2, false, "Game", "hello\n"},
		{DEBUG, 2, true, "", ""},
		{DEBUG, 3, true, "G", "G (DEBUG): hello\n"},
		{VERBOSE, 3, true, "", ""},
		{VERBOSE, 4, true, "", "Tarvolt Quarn (VERBOSE): hello\n"},
		{INFO, 2, true, "100%s %d", "100%s %d (INFO): hello\n"},
	};
	// Tags read name (LEVEL): . An empty game name falls back to the built-in name, and a game
	// name holding % signs is printed as is.
	for (auto &c : cases) {
		EXPECT_EQ(echoed(c.level, c.error_level, c.tags, c.game), c.expected)
			<< "level " << c.level << " error_level " << c.error_level << " tags " << c.tags;
	}
}

TEST_F(Log, StringOverloadsAreVerbatim)
{
	quarn::error_level = 4;
	quarn::log_tags = false;
	test::Stdout_Capture capture;
	// The string overloads print the text as is: %% stays two characters and %n is printed.
	util::errormsg(std::string("50%s done %d %n\n"));
	util::infomsg(std::string("%x\n"));
	util::debugmsg(std::string("%%\n"));
	util::verbosemsg(std::string("%s%s%s\n"));
	EXPECT_EQ(capture.stop(), "50%s done %d %n\n%x\n%%\n%s%s%s\n");
}

TEST_F(Log, MessagesAreCutTo4999Characters)
{
	quarn::error_level = 1;
	std::string long_text(6000, 'x');
	for (bool tags : {false, true}) {
		quarn::log_tags = tags;
		quarn::game_name = "";
		for (bool as_string : {false, true}) {
			test::Stdout_Capture capture;
			if (as_string) {
				util::errormsg(long_text);
			}
			else {
				util::errormsg("%s", long_text.c_str());
			}
			std::string out = capture.stop();
			ASSERT_EQ(out.size(), 4999u);
			std::string tag = tags ? "Tarvolt Quarn (ERROR): " : "";
			// The cut counts the tag: with tags the x's shrink by the tag's length, so the line
			// stays at 4999.
			EXPECT_EQ(out, tag + std::string(4999 - tag.size(), 'x'));
		}
	}
}

TEST_F(Log, LogFileTakesAllButVerboseAndIsRewrittenAtStart)
{
	test::Temp_Dir home;
	setenv("HOME", home.path().c_str(), 1);
	setenv("XDG_DATA_HOME", (home / "share").c_str(), 1);
	quarn::organisation_name = "Org";
	quarn::game_name = "";
	quarn::log_tags = true;
	// error_level 0 echoes nothing, so the log file is the only output checked.
	quarn::error_level = 0;
	std::string log_path = home / "share/Org/Tarvolt Quarn/log.txt";

	for (int run = 0; run < 2; run++) {
		quarn::logging = true;
		util::basic_start();
		util::static_start();
		util::errormsg("e%d\n", run);
		util::infomsg("i\n");
		util::debugmsg(std::string("d %s\n"));
		util::verbosemsg("v\n");
		util::static_end();
		// The second run's file holds only e1, because static_start rewrites it. VERBOSE stays
		// out, and the DEBUG string keeps its %s.
		EXPECT_EQ(test::read_file(log_path),
			"Tarvolt Quarn (ERROR): e" + std::to_string(run) + "\n"
			"Tarvolt Quarn (INFO): i\n"
			"Tarvolt Quarn (DEBUG): d %s\n");
	}

	// Without logging no file is opened, and messages are only echoed.
	quarn::logging = false;
	unlink(log_path.c_str());
	util::basic_start();
	util::static_start();
	util::errormsg("gone\n");
	util::static_end();
	EXPECT_FALSE(test::file_exists(log_path));
}

TEST_F(Log, PrintGLError)
{
	static unsigned int pending = 0;
	// Answers the pending code once and then clears it.
	auto fake_get_error = []() -> unsigned int {
		unsigned int code = pending;
		pending = 0;
		return code;
	};
	quarn::error_level = 3;
	quarn::game_name = "G";
	struct Case {
		bool debug;
		bool loaded;
		unsigned int code;
		bool tags;
		const char *expected;
	} cases[] = {
		{false, true, 1282, true, ""},
		{true, false, 1282, true, ""},
		{true, true, 0, true, ""},
		{true, true, 1282, true, "G (OPENGL:1282): draw 7.\n"},
		{true, true, 1280, false, "draw 7.\n"},
	};
	// Output appears only in debug mode, with a getter loaded and a non-zero code. The tag reads
	// OPENGL: plus the code, and the text gains a period.
	for (auto &c : cases) {
		quarn::debug = c.debug;
		quarn::log_tags = c.tags;
		util::internal::set_gl_get_error(c.loaded ? +fake_get_error : nullptr);
		pending = c.code;
		test::Stdout_Capture capture;
		util::printGLerror("draw %d", 7);
		EXPECT_EQ(capture.stop(), c.expected) << c.code;
	}
	quarn::error_level = 2;
	quarn::debug = true;
	pending = 1282;
	util::internal::set_gl_get_error(fake_get_error);
	{
		test::Stdout_Capture capture;
		// At error_level 2 a pending error prints nothing, even in debug mode.
		util::printGLerror("quiet");
		EXPECT_EQ(capture.stop(), "");
	}

	// A character the C locale cannot write makes vsnprintf answer -1: the
	// caller's part of the text stays empty.
	quarn::error_level = 3;
	for (bool tags : {true, false}) {
		quarn::log_tags = tags;
		pending = 1282;
		test::Stdout_Capture capture;
		util::printGLerror("%ls", L"\u20ac");
		util::errormsg("%ls", L"\u20ac");
		// With tags, errormsg prints only its tag; without tags it prints nothing.
		EXPECT_EQ(capture.stop(), tags ? "G (OPENGL:1282): .\nG (ERROR): " : ".\n");
	}
	// Cleared so that later tests see no getter.
	util::internal::set_gl_get_error(nullptr);
}

TEST_F(Log, C99Formatting)
{
	char buffer[8];
	// Answers the full length even when the text is cut: 11 for 11 characters into 8 bytes, which
	// hold 7 and the zero. A null buffer of size 0 only counts.
	EXPECT_EQ(util::internal::c99_snprintf(buffer, sizeof buffer, "%s", "abc"), 3);
	EXPECT_STREQ(buffer, "abc");
	EXPECT_EQ(util::internal::c99_snprintf(buffer, sizeof buffer, "%s", "abcdefghijk"), 11);
	EXPECT_STREQ(buffer, "abcdefg");
	EXPECT_EQ(util::internal::c99_snprintf(nullptr, 0, "%d", 12345), 5);
}
