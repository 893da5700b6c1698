// The engine module's chains, linked with the engine and core libraries
// alone: recording stand-ins take the place of the other layers' start and
// end hooks and of the objects the engine module makes at start (the widget
// sound, the events and their queue).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine_state.h"
#include "qel/audio/audio.h"
#include "qel/audio/mml.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/gfx/gfx.h"
#include "qel/gfx/image.h"
#include "qel/ui/cairn_event.h"
#include "qel/ui/gui.h"
#include "qel/ui/input.h"
#include "test_support.h"

using namespace qel;

namespace {

std::vector<std::string> calls;
bool gfx_static_start_answer = true;
bool gfx_start_answer = true;
bool input_start_answer = true;
bool audio_static_start_answer = true;

void record(const std::string &call)
{
	calls.push_back(call);
}

} // namespace

namespace qel {
namespace gfx {
bool static_start() { record("gfx::static_start"); return gfx_static_start_answer; }
bool start(int w, int h, bool integer, int ww, int wh)
{
	// The arguments go into the record so a test can check that start_all passes them on
	// unchanged. std::to_string of a bool gives 1 or 0.
	record("gfx::start " + std::to_string(w) + " " + std::to_string(h) + " " +
		std::to_string(integer) + " " + std::to_string(ww) + " " + std::to_string(wh));
	return gfx_start_answer;
}
void end() { record("gfx::end"); }
void static_end() { record("gfx::static_end"); }
// The fixed 2 is what lets EndLogsTheUnfreedImageCount expect an exact log line.
int Image::get_unfreed_count() { record("Image::get_unfreed_count"); return 2; }
} // namespace gfx
namespace audio {
bool static_start() { record("audio::static_start"); return audio_static_start_answer; }
bool start() { record("audio::start"); return true; }
void end() { record("audio::end"); }
Sound::~Sound() {}
MML::MML(const std::string &, bool) {}
MML::~MML() {}
bool MML::play(float, bool) { return true; }
bool MML::play(bool) { return true; }
bool MML::is_done() { return true; }
void MML::stop() {}
void MML::set_pause_with_sfx(bool) {}
} // namespace audio
namespace input {
Focus_Event::Focus_Event() : replaced_type(0) {}
Focus_Event::~Focus_Event() {}
bool start() { record("input::start"); return input_start_answer; }
void end() { record("input::end"); }
} // namespace input
namespace gui {
GUI::~GUI() {}
void GUI::operator delete(void *block) { free(block); }
void GUI::handle_event(Cairn_Event *) {}
void GUI::update() {}
void GUI::update_background() {}
void GUI::draw_back() {}
void GUI::draw() {}
void GUI::draw_fore() {}
void GUI::resize(util::Size<int>) {}
bool GUI::is_fullscreen() { return false; }
bool GUI::transition_done(bool) { return false; }
void GUI::transition_start(float) {}
void GUI::transition_end() {}
void GUI::lost_device() {}
void GUI::found_device() {}
void GUI::transition_in_done() {}
} // namespace gui
} // namespace qel

Cairn_Event::Cairn_Event() : type(CAIRN_UNKNOWN) {}
Cairn_Event::~Cairn_Event() {}
std::vector<Cairn_Event> qel::quarn::pushed_events;

namespace {

class LifeCycle : public testing::Test {
	// Members are made in declaration order and destroyed in reverse. engine_state therefore saves
	// the state before home exists and restores it only after home is gone.
	test::Engine_State engine_state;

protected:
	void SetUp() override
	{
		// Anything this changes of the working folder or home variables is put back by
		// engine_state when the fixture goes.
		test::enter_home(home);
		calls.clear();
	}
	test::Temp_Dir home;
};

} // namespace

TEST_F(LifeCycle, ChainsCallTheHooksInOrder)
{
	// From the expected record: both start chains begin with audio, then gfx, and start_all adds
	// input. The end chains run in reverse, and the unfreed-image count is read between gfx::end
	// and audio::end.
	ASSERT_TRUE(quarn::static_start_all(0));
	ASSERT_TRUE(quarn::start_all(320, 240, true, 640, 480));
	quarn::end_all();
	quarn::static_end_all();
	EXPECT_EQ(calls, (std::vector<std::string>{
		"audio::static_start",
		"gfx::static_start",
		"audio::start",
		"gfx::start 320 240 1 640 480",
		"input::start",
		"input::end",
		"gfx::end",
		"Image::get_unfreed_count",
		"audio::end",
		"gfx::static_end",
	}));
}

TEST_F(LifeCycle, StaticChainStopsAtTheFirstFalse)
{
	// audio::static_start comes first, so its false stops the chain before gfx is asked.
	audio_static_start_answer = false;
	EXPECT_FALSE(quarn::static_start_all(0));
	EXPECT_EQ(calls, (std::vector<std::string>{"audio::static_start"}));
	audio_static_start_answer = true;

	calls.clear();
	gfx_static_start_answer = false;
	EXPECT_FALSE(quarn::static_start_all(0));
	gfx_static_start_answer = true;
	// static_end_all runs after the second failure, so the static chain is ended before the
	// fixture goes.
	quarn::static_end_all();
}

TEST_F(LifeCycle, GraphicsFailure)
{
	ASSERT_TRUE(quarn::static_start_all(0));
	gfx_start_answer = false;
	// The static chain's calls are cleared so that only start_all's record is compared.
	calls.clear();
	try {
		quarn::start_all(100, 100, false, 100, 100);
		FAIL() << "no error";
	}
	catch (util::Error &e) {
		EXPECT_EQ(e.error_message, "gfx::start failed.");
	}
	// A failed gfx::start ends only audio, the one layer already started. input::start is never
	// called.
	EXPECT_EQ(calls, (std::vector<std::string>{"audio::start", "gfx::start 100 100 0 100 100", "audio::end"}));
	EXPECT_EQ(quarn::zok, nullptr);
	EXPECT_EQ(quarn::widget_sfx, nullptr);
	// The engine's own objects of start remain until end, which is safe now.
	EXPECT_NE(quarn::cairn_event, nullptr);
	quarn::end_all();
	EXPECT_EQ(quarn::cairn_event, nullptr);
	quarn::static_end_all();
	gfx_start_answer = true;
}

TEST_F(LifeCycle, InputFailure)
{
	ASSERT_TRUE(quarn::static_start_all(0));
	input_start_answer = false;
	calls.clear();
	try {
		quarn::start_all(100, 100, false, 100, 100);
		FAIL() << "no error";
	}
	catch (util::Error &e) {
		EXPECT_EQ(e.error_message, "input::start failed.");
	}
	// After the input failure, the started layers end in reverse order: gfx, then audio.
	EXPECT_EQ(calls, (std::vector<std::string>{
		"audio::start", "gfx::start 100 100 0 100 100", "input::start", "gfx::end", "audio::end"}));
	EXPECT_EQ(quarn::zok, nullptr);
	EXPECT_EQ(quarn::widget_sfx, nullptr);
	quarn::end_all();
	quarn::static_end_all();
	input_start_answer = true;
}

TEST_F(LifeCycle, EndLogsTheUnfreedImageCount)
{
	ASSERT_TRUE(quarn::static_start_all(0));
	ASSERT_TRUE(quarn::start_all(100, 100, false, 100, 100));
	// With tags off and error level 2, end's log line reaches stdout bare, so the capture can be
	// compared exactly.
	quarn::log_tags = false;
	quarn::error_level = 2;
	test::Stdout_Capture capture;
	quarn::end();
	EXPECT_EQ(capture.stop(), "2 unfreed images.\n");
	quarn::end_all();
	quarn::static_end_all();
}
