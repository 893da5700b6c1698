/*
 * Tests the GUI screen base class through the test Red_Screen from the support header. The open
 * and close transitions are timed from one static start time set from the test clock
 * test::gui_now, which tests move by hand. Scale, fade and slide frames are checked in the
 * modelview matrix and in pixels read back from the 64 by 64 screen. The tests also cover the
 * focus sound, relayout on resize, the static timer flag cleared when the last screen goes, and
 * the class's own aligned operator new and delete.
 */
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include <gtest/gtest.h>

#include "gui_support.h"
#include "qel/audio/mml.h"
#include "qel/ui/input.h"

namespace gui = qel::gui;
namespace quarn = qel::quarn;

using test::Red_Screen;

TEST_F(GUITest, WithoutTransitionsExitFinishesAtOnce)
{
	// Without a transition, one frame ends the opening, exit finishes at once, and the done hook
	// is never called.
	Red_Screen *s = push(new Red_Screen);
	EXPECT_TRUE(s->is_transitioning_in());
	EXPECT_FALSE(s->is_transition_out_finished());
	s->frame();
	EXPECT_FALSE(s->is_transitioning_in());
	s->exit();
	EXPECT_TRUE(s->is_transitioning_out());
	EXPECT_TRUE(s->is_transition_out_finished());
	EXPECT_TRUE(s->done.empty());
}

TEST_F(GUITest, TransitionsRunByTheSharedClock)
{
	// The first frame starts the shared clock at 1000; with the default 250 ms duration, 1249 is
	// still opening and 1250 is not, and the hook records true for the end of the opening.
	Red_Screen *s = push(new Red_Screen);
	s->set_transition(true);
	s->frame();
	EXPECT_EQ(gui::GUI::transition_start_time, 1000u);
	test::gui_now = 1249;
	s->frame();
	EXPECT_TRUE(s->is_transitioning_in());
	test::gui_now = 1250;
	s->frame();
	EXPECT_FALSE(s->is_transitioning_in());
	EXPECT_EQ(s->done, (std::vector<bool>{true}));

	// exit restarts the clock for every screen; a later screen's pre_draw
	// leaves it running.
	test::gui_now = 2000;
	s->exit();
	Red_Screen *other = push(new Red_Screen);
	test::gui_now = 2100;
	other->pre_draw();
	EXPECT_EQ(gui::GUI::transition_start_time, 2000u);
	test::gui_now = 2249;
	EXPECT_FALSE(s->is_transition_out_finished());
	test::gui_now = 2250;
	EXPECT_TRUE(s->is_transition_out_finished());
	EXPECT_EQ(s->done, (std::vector<bool>{true, false}));
}

TEST_F(GUITest, TransitionDoneCanKeepAClosingScreen)
{
	// For this screen the hook records false, and after the full 250 ms the closing screen is
	// neither finished nor still closing.
	Red_Screen *s = push(new Red_Screen(0, true));
	s->set_transition(true);
	s->exit();
	test::gui_now += 250;
	EXPECT_FALSE(s->is_transition_out_finished());
	EXPECT_FALSE(s->is_transitioning_out());
	EXPECT_EQ(s->done, (std::vector<bool>{false}));
}

TEST_F(GUITest, DurationOfZeroOrLessIsOverAtOnce)
{
	// A duration of zero or less ends the opening on the first frame and the closing at once.
	for (int duration : {0, -5}) {
		Red_Screen *s = push(new Red_Screen);
		s->set_transition(true);
		s->transition_duration = duration;
		s->frame();
		EXPECT_FALSE(s->is_transitioning_in()) << duration;
		s->exit();
		EXPECT_TRUE(s->is_transition_out_finished()) << duration;
	}
}

TEST_F(GUITest, NewScreenStartsDefined)
{
	std::unique_ptr<Red_Screen> s(new Red_Screen);
	EXPECT_EQ(s->fade_alpha, 1.0f);
	EXPECT_EQ(s->transition_duration, 250);
	EXPECT_EQ(s->slide_position, 0.0f);
	EXPECT_EQ(s->saved_modelview, glm::mat4(1.0f));
	EXPECT_EQ(s->second_matrix, glm::mat4(1.0f));
	EXPECT_FALSE(s->transition || s->transitioning_out || s->use_enlarge || s->use_shrink || s->use_slide ||
		s->use_slide_vertical || s->is_fullscreen());
	EXPECT_EQ(s->saved_focus, nullptr);
}

TEST_F(GUITest, LastScreenGoneStopsTheClock)
{
	// The flag stays set while any screen is left, and is cleared only when the last one is
	// deleted.
	Red_Screen *a = push(new Red_Screen);
	Red_Screen *b = push(new Red_Screen);
	a->pre_draw();
	EXPECT_TRUE(gui::GUI::started_transition_timer);
	quarn::guis.pop_back();
	delete b;
	EXPECT_TRUE(gui::GUI::started_transition_timer);
	quarn::guis.pop_back();
	delete a;
	EXPECT_FALSE(gui::GUI::started_transition_timer);

	// So does the engine's end, which takes each screen off first.
	push(new Red_Screen)->pre_draw();
	push(new Red_Screen);
	// stop() empties the screen stack as well as clearing the flag.
	stop();
	EXPECT_FALSE(gui::GUI::started_transition_timer);
	EXPECT_TRUE(quarn::guis.empty());
}

TEST_F(GUITest, ScalingTransitionsRunBetweenTheirEnds)
{
	struct Case {
		bool enlarge;
		bool closing;
		Uint32 at; // after the clock's start
		float scale;
	};
	// Enlarge opens from 10 down to 1 and closes from 1 up to 10, so at 125 of 250 ms it is 5.5
	// either way. Shrink opens from 0 to 1 and closes from 1 to 0, so 0.5 at the half. At 300 ms
	// the closing is held at its end value.
	const std::vector<Case> cases = {
		{true, false, 0, 10.0f},
		{true, false, 125, 5.5f},
		{true, true, 0, 1.0f},
		{true, true, 125, 5.5f},
		{true, true, 300, 10.0f},
		{false, false, 0, 0.0f},
		{false, false, 125, 0.5f},
		{false, true, 0, 1.0f},
		{false, true, 125, 0.5f},
		{false, true, 300, 0.0f},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.enlarge * 100000 + c.closing * 10000 + c.at);
		std::unique_ptr<Red_Screen> s(new Red_Screen);
		s->set_transition(true);
		s->use_enlarge_transition(c.enlarge);
		s->use_shrink_transition(!c.enlarge);
		// The clock and the shared start move together, so each case is timed from its own start.
		test::gui_now += 1000;
		gui::GUI::transition_start_time = test::gui_now;
		if (c.closing) {
			// Clearing transitioning_in first makes exit start the closing phase.
			s->transitioning_in = false;
			s->exit();
		}
		glm::mat4 before, proj;
		qel::gfx::get_matrices(before, proj);
		test::gui_now += c.at;
		s->draw_back();
		EXPECT_FLOAT_EQ(modelview_scale(), c.scale);
		glm::mat4 mv, p;
		qel::gfx::get_matrices(mv, p);
		// About the centre: (32, 32) stays where it is.
		glm::vec4 centre = mv * glm::vec4(32.0f, 32.0f, 0.0f, 1.0f);
		EXPECT_NEAR(centre.x, 32.0f, 0.5f);
		EXPECT_NEAR(centre.y, 32.0f, 0.5f);
		EXPECT_EQ(p, proj);
		// draw_fore must put back the modelview that draw_back changed.
		s->draw_fore();
		qel::gfx::get_matrices(mv, p);
		EXPECT_EQ(mv, before);
	}
}

TEST_F(GUITest, FadeFrameDrawsTheScreenThroughTheWorkImage)
{
	Red_Screen *s = push(new Red_Screen);
	s->set_transition(true);
	test::gui_now = 1000;
	// pre_draw starts the clock at 1000, so 1125 is half of the 250 ms fade and alpha is 0.5.
	s->pre_draw();
	test::gui_now = 1125;
	qel::gfx::clear(quarn::black);
	s->draw_back();
	// During a fade frame, drawing goes to the work image, which draw_fore draws back before
	// setting the target to the screen again (nullptr).
	EXPECT_EQ(qel::gfx::get_target_image(), qel::gfx::internal::gfx_context.work_image);
	EXPECT_FLOAT_EQ(s->fade_alpha, 0.5f);
	s->draw();
	s->draw_fore();
	EXPECT_EQ(qel::gfx::get_target_image(), nullptr);
	read_back();
	// Red tinted by 127 in every component: premultiplied, so over black
	// the red is the tint itself.
	test::RGBA c = at(32, 32);
	EXPECT_NEAR(c.r, 127, 1) << c;
	EXPECT_EQ(c.g, 0);
	EXPECT_EQ(c.b, 0);
	EXPECT_EQ(at(0, 0), c);
	EXPECT_EQ(at(63, 63), c);
}

TEST_F(GUITest, SlideFrameMovesTheScreen)
{
	struct Case {
		bool vertical;
		bool closing;
		const char *line; // at 0, 16, 48 and 63 across the middle, along the slide
	};
	// Opening at the half: from -1 to 0, so half a screen to the left or
	// up; closing: half a screen to the right or down.
	const std::vector<Case> cases = {
		{false, false, "RR.."},
		{false, true, "..RR"},
		{true, false, "RR.."},
		{true, true, "..RR"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.vertical * 10 + c.closing);
		std::unique_ptr<Red_Screen> s(new Red_Screen);
		s->set_transition(true);
		s->use_slide_transition(!c.vertical);
		s->use_slide_vertical_transition(c.vertical);
		test::gui_now += 1000;
		gui::GUI::transition_start_time = test::gui_now;
		if (c.closing) {
			s->transitioning_in = false;
			s->exit();
		}
		test::gui_now += 125;
		qel::gfx::clear(quarn::black);
		s->draw_back();
		EXPECT_FLOAT_EQ(s->slide_position, c.closing ? 0.5f : -0.5f);
		s->draw();
		s->draw_fore();
		read_back();
		std::string got;
		// Samples four points across the middle: R for red, a dot for black, and ? for anything
		// else.
		for (int i : {0, 16, 48, 63}) {
			test::RGBA p = c.vertical ? at(32, i) : at(i, 32);
			got += p == test::red ? 'R' : p == test::black ? '.' : '?';
		}
		EXPECT_EQ(got, c.line);
	}
}

TEST_F(GUITest, OpeningEndsWithoutATransitionFrame)
{
	Red_Screen *s = push(new Red_Screen);
	s->set_transition(true);
	s->use_slide_transition(true);
	// After 300 ms, past the 250 ms duration, draw_back ends the opening and sets the slide back
	// to 0.
	s->pre_draw();
	test::gui_now += 100;
	s->draw_back();
	s->draw_fore();
	EXPECT_NE(s->slide_position, 0.0f);
	test::gui_now += 200;
	s->draw_back();
	EXPECT_FALSE(s->is_transitioning_in());
	EXPECT_EQ(s->slide_position, 0.0f);
}

TEST_F(GUITest, WidgetSoundPlaysWhenTheFocusMoves)
{
	// SDL_RWFromConstMem reads the string in place, so the tune must still exist when the MML
	// reads it.
	const std::string tune = "A o4 c8 d8 e8 f8\n";
	quarn::widget_sfx = new qel::audio::MML(SDL_RWFromConstMem(tune.data(), static_cast<int>(tune.size())), true);

	struct Case {
		int widgets;
		int type;
		int direction;
		bool plays;
	};
	// The sound plays only when a focus event moves the focus: one widget gives no move, and a
	// key-down event with a direction set is not a focus move.
	const std::vector<Case> cases = {
		{2, CAIRN_FOCUS, CAIRN_FOCUS_RIGHT, true},
		{1, CAIRN_FOCUS, CAIRN_FOCUS_RIGHT, false},
		{2, CAIRN_KEY_DOWN, CAIRN_FOCUS_RIGHT, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.widgets * 100 + c.type);
		quarn::widget_sfx->stop();
		std::unique_ptr<Red_Screen> s(new Red_Screen(c.widgets));
		Cairn_Widget *first = s->layout_root->get_focus();
		ASSERT_NE(first, nullptr);
		qel::input::Focus_Event e;
		e.type = c.type;
		e.focus.type = c.direction;
		s->handle_event(&e);
		EXPECT_EQ(s->layout_root->get_focus() != first, c.plays);
		EXPECT_EQ(quarn::widget_sfx->is_playing(), c.plays);
	}

	// Without a sound a focus move is still made.
	delete quarn::widget_sfx;
	quarn::widget_sfx = nullptr;
	std::unique_ptr<Red_Screen> s(new Red_Screen(2));
	Cairn_Widget *first = s->layout_root->get_focus();
	qel::input::Focus_Event e;
	e.focus.type = CAIRN_FOCUS_RIGHT;
	s->handle_event(&e);
	EXPECT_NE(s->layout_root->get_focus(), first);
}

TEST_F(GUITest, ResizeLaysOutEveryScreenWithALayout)
{
	// b has no layout, so the resize must skip it and still lay out a to the new screen size.
	Red_Screen *a = push(new Red_Screen);
	Red_Screen *b = push(new Red_Screen);
	delete b->layout_root;
	b->layout_root = nullptr;
	qel::gfx::set_screen_size(qel::util::Size<int>{128, 96});
	EXPECT_EQ(a->layout_root->get_width(), qel::quarn::screen_size.w);
	EXPECT_EQ(a->layout_root->get_height(), qel::quarn::screen_size.h);
}

TEST(GUI, BlocksAreAlignedAndFreedThroughTheirOwnPointer)
{
	std::vector<void *> blocks;
	// Zero is asked for twice to check that even empty blocks are distinct; every block is 16-byte
	// aligned, deleting nullptr is accepted, and a size near SIZE_MAX throws std::bad_alloc.
	for (size_t size : {0, 0, 1, 15, 16, 17, 100, 4096}) {
		void *p = gui::GUI::operator new(size);
		EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << size;
		for (void *q : blocks) {
			EXPECT_NE(p, q) << size;
		}
		blocks.push_back(p);
	}
	for (void *p : blocks) {
		gui::GUI::operator delete(p);
	}
	gui::GUI::operator delete(nullptr);
	EXPECT_THROW(gui::GUI::operator new(SIZE_MAX - 8), std::bad_alloc);
}
