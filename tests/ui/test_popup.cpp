/*
 * Tests the message box in non-interactive mode, where QEL_MESSAGE_BOX_ANSWER picks the button and
 * the caption and text are printed to standard output. It also checks how gui::popup maps answers
 * to results, and how fatalerror restarts graphics in a window with the back end named in the
 * engine's arguments. Preset_Answer sets the variable for one scope, and engine_args reads
 * quarn::argv back as strings.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_state.h"
#include "gui_support.h"
#include "win32/message_box.h"

namespace gui = qel::gui;
namespace quarn = qel::quarn;

namespace {

// Answers every box with that button, without showing it.
struct Preset_Answer {
	// Overwrites any value already set; the destructor removes it, so each answer lasts only for
	// its scope.
	explicit Preset_Answer(const char *answer) { setenv("QEL_MESSAGE_BOX_ANSWER", answer, 1); }
	~Preset_Answer() { unsetenv("QEL_MESSAGE_BOX_ANSWER"); }
};

// The engine's current argument list, which fatalerror replaces.
std::vector<std::string> engine_args()
{
	return std::vector<std::string>(quarn::argv, quarn::argv + quarn::argc);
}

} // namespace

TEST(MessageBox, NonInteractiveModeAnswersThePresetButton)
{
	test::Engine_State engine_state;
	struct Case {
		const char *answer;
		UINT type;
		int id;
	};
	// An answer that is not one of the box's buttons gives 0.
	const std::vector<Case> cases = {
		{"ok", platform::MB_OK, platform::IDOK},
		{"yes", platform::MB_YESNO, platform::IDYES},
		{"no", platform::MB_YESNO, platform::IDNO},
		{"yes", platform::MB_OK, 0},
		{"maybe", platform::MB_YESNO, 0},
	};
	quarn::error_level = 2;
	for (const Case &c : cases) {
		Preset_Answer preset(c.answer);
		// Standard output is captured to check that the box printed its caption and text.
		test::Stdout_Capture capture;
		EXPECT_EQ(platform::message_box(nullptr, "The text", "The caption", c.type), c.id) << c.answer;
		std::string out = capture.stop();
		EXPECT_NE(out.find("The caption"), std::string::npos) << out;
		EXPECT_NE(out.find("The text"), std::string::npos) << out;
	}
}

TEST_F(GUITest, PopupAnswers)
{
	struct Case {
		const char *answer;
		int type;
		int result;
	};
	// Yes gives 1, while no and ok give 0. Any type outside the known ones gives -1.
	const std::vector<Case> cases = {
		{"ok", gui::POPUP_OK, 0},
		{"yes", gui::POPUP_YES_NO, 1},
		{"no", gui::POPUP_YES_NO, 0},
		{"yes", 2, -1},
		{"yes", -1, -1},
	};
	for (const Case &c : cases) {
		Preset_Answer preset(c.answer);
		EXPECT_EQ(gui::popup("Caption", "Text", static_cast<gui::Popup_Type>(c.type)), c.result)
			<< c.answer << " " << c.type;
	}
}

TEST_F(GUITest, FatalErrorRestartsWindowedAndAnswers)
{
	// Copies taken beforehand show that fatalerror builds a new list for the engine rather than
	// changing the fixture's arguments.
	std::vector<std::string> own = arg_strings;
	char **own_argv = quarn::argv;
	Preset_Answer preset("yes");
	EXPECT_EQ(gui::fatalerror("Caption", "Text", gui::POPUP_YES_NO, false), 1);

	// The new list keeps the program name and adds +windowed, -fullscreen and the back end in use.
	EXPECT_EQ(engine_args(), (std::vector<std::string>{"x", "+windowed", "-fullscreen", "+opengl"}));
	// The program's own arguments are left as they were.
	EXPECT_NE(quarn::argv, own_argv);
	EXPECT_EQ(arg_strings, own);
	EXPECT_EQ(std::string(own_argv[1]), "+opengl");

	// Graphics are running again, windowed, and with a window.
	const qel::gfx::GFX_Context &c = qel::gfx::internal::gfx_context;
	EXPECT_TRUE(c.inited);
	EXPECT_FALSE(c.fullscreen);
	EXPECT_FALSE(c.fullscreen_window);
	EXPECT_NE(c.window, nullptr);
}

class GUIDirect3DTest : public GUITest {
protected:
	// Starts this fixture on the other back end, so fatalerror must name -opengl.
	const char *back_end() const override
	{
		return "-opengl";
	}
};

TEST_F(GUIDirect3DTest, FatalErrorNamesTheBackEndInUse)
{
	ASSERT_FALSE(quarn::opengl);
	Preset_Answer preset("ok");
	EXPECT_EQ(gui::fatalerror("Caption", "Text", gui::POPUP_OK, false), 0);
	EXPECT_EQ(engine_args(), (std::vector<std::string>{"x", "+windowed", "-fullscreen", "-opengl"}));
	EXPECT_FALSE(quarn::opengl);
}

TEST_F(GUITest, FatalErrorWithExitEndsTheProcess)
{
	// A child of its own: a fork would inherit the engine's threads.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	Preset_Answer preset("ok");
	// With exit set to true, the process ends with code 1 after the answer.
	EXPECT_EXIT(gui::fatalerror("Caption", "Text", gui::POPUP_OK, true), ::testing::ExitedWithCode(1), "");
}
