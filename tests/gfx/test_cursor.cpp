#include <gtest/gtest.h>

#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "drawing_support.h"
#include "gfx/context.h"
#include "images_support.h"
#include "qel/core/quarn.h"
#include "qel/gfx/cursor.h"
#include "qel/gfx/present.h"
#include "qel/gfx/screen.h"

extern char **environ;

using namespace qel;

namespace {

// An X server of the test's own, stopped by its pid. It picks a free
// display itself and names it once it accepts clients, so servers of tests
// run side by side never share one. Without -noreset it would reset when
// a test's engine ends, and refuse the next start for a moment.
class Xvfb {
public:
	Xvfb()
	{
		int fds[2];
		if (pipe(fds) != 0) {
			return;
		}
		std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "640x480x24",
			"-nolisten", "tcp", "-noreset"};
		std::vector<char *> argv;
		for (std::string &a : args) {
			argv.push_back(&a[0]);
		}
		argv.push_back(nullptr);
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addclose(&actions, fds[0]);
		// The test's folder may be gone before the server is.
		posix_spawn_file_actions_addchdir_np(&actions, "/");
		if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) {
			pid = -1;
		}
		posix_spawn_file_actions_destroy(&actions);
		close(fds[1]);
		if (pid > 0) {
			read_display(fds[0]);
		}
		close(fds[0]);
	}

	~Xvfb()
	{
		if (pid > 0) {
			kill(pid, SIGTERM);
			waitpid(pid, nullptr, 0);
		}
	}

	std::string display;
	pid_t pid = -1;
	bool ready = false;

private:
	// The number, then a line break; nothing within 10 s means no server.
	void read_display(int fd)
	{
		std::string number;
		pollfd p = {fd, POLLIN, 0};
		char c = 0;
		while (poll(&p, 1, 10000) == 1 && read(fd, &c, 1) == 1 && c != '\n') {
			number += c;
		}
		ready = c == '\n' && !number.empty();
		display = ":" + number;
	}
};

class Cursor : public Drawing_Test {
protected:
	void SetUp() override
	{
		Drawing_Test::SetUp();
		const char *driver = getenv("SDL_VIDEODRIVER");
		saved_driver = driver ? driver : "";
		const char *display = getenv("DISPLAY");
		saved_display = display ? display : "";
		ASSERT_TRUE(x.ready) << "Xvfb did not start";
		setenv("DISPLAY", x.display.c_str(), 1);
		setenv("SDL_VIDEODRIVER", "x11", 1);
	}

	void TearDown() override
	{
		Drawing_Test::TearDown();
		setenv("SDL_VIDEODRIVER", saved_driver.c_str(), 1);
		if (saved_display.empty()) {
			unsetenv("DISPLAY");
		}
		else {
			setenv("DISPLAY", saved_display.c_str(), 1);
		}
	}

	Xvfb x;
	std::string saved_driver, saved_display;
};

std::string cursor_png()
{
	test::Picture p{4, 4, test::Pixels(4 * 4 * 4, 255)};
	return test::png_file(p);
}

} // namespace

TEST_F(Cursor, WithoutAnImageTheSystemCursorStays)
{
	start_on("+opengl");
	EXPECT_FALSE(gfx::internal::use_custom_cursor) << "the start found no cursor image";
	gfx::set_custom_mouse_cursor();
	EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
	for (bool shown : {false, true}) {
		gfx::show_mouse_cursor(shown);
		gfx::flip();
		EXPECT_EQ(SDL_ShowCursor(-1), shown ? 1 : 0);
	}
}

TEST_F(Cursor, AnImageBecomesTheCursorScaledOrNot)
{
	for (bool scaled : {false, true}) {
		start_on("+opengl");
		test::Served_Data data({{"gfx/images/ui/mouse_cursor.png", cursor_png()}});
		quarn::scale_mouse_cursor = scaled;
		quarn::scale = 2.7f;
		gfx::internal::use_custom_cursor = true;
		gfx::create_mouse_cursors();
		EXPECT_TRUE(gfx::internal::use_custom_cursor) << scaled;
		EXPECT_EQ(gfx::get_target_image(), nullptr) << "the target is back";
		gfx::set_custom_mouse_cursor();
		EXPECT_NE(SDL_GetCursor(), SDL_GetDefaultCursor()) << scaled;
		stop();
	}
}
