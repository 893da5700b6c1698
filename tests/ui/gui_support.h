#ifndef QEL_TEST_GUI_SUPPORT_H
#define QEL_TEST_GUI_SUPPORT_H

#include <vector>

#include "qel/gfx/primitives.h"
#include "qel/gfx/screen.h"
#include "qel/ui/cairn6.h"
#include "qel/ui/gui.h"
#include "tests/gfx/drawing_support.h"

namespace test {

inline Uint32 gui_now = 0;
inline Uint32 gui_ticks()
{
	return gui_now;
}

// A screen that fills the game screen red, with a row of focusable
// widgets; it records the transition ends it was told of.
class Red_Screen : public qel::gui::GUI {
public:
	explicit Red_Screen(int focusable = 0, bool keep_on_close = false) : keep_on_close(keep_on_close)
	{
		Cairn_Widget *main = new Cairn_Widget(1.0f, 1.0f);
		for (int i = 0; i < focusable; i++) {
			Cairn_Widget *w = new Cairn_Widget(10, 10);
			w->set_relative_position(i * 20, 0);
			w->set_accepts_focus(true);
			w->set_parent(main);
		}
		layout_root = new Cairn(main, 64, 64);
	}

	void draw() override
	{
		qel::gfx::draw_filled_rectangle(SDL_Color{255, 0, 0, 255}, qel::util::Point<float>{0.0f, 0.0f},
			qel::util::Size<float>{64.0f, 64.0f});
		GUI::draw();
	}

	bool transition_done(bool in) override
	{
		done.push_back(in);
		return !in && keep_on_close;
	}

	// One frame of the screen, as the presenter draws it.
	void frame()
	{
		pre_draw();
		draw_back();
		draw();
		draw_fore();
	}

	bool keep_on_close;
	std::vector<bool> done;
};

} // namespace test

// The engine on OpenGL (unless a subclass names the other back end), 64 by
// 64, with the fake clock.
class GUITest : public Drawing_Test {
protected:
	void SetUp() override
	{
		Drawing_Test::SetUp();
		test::gui_now = 1000;
		qel::quarn::set_tick_function(test::gui_ticks);
		start_on(back_end());
	}

	virtual const char *back_end() const
	{
		return "+opengl";
	}

	void TearDown() override
	{
		Drawing_Test::TearDown();
		qel::quarn::set_tick_function(nullptr);
	}

	test::Red_Screen *push(test::Red_Screen *s)
	{
		qel::quarn::guis.push_back(s);
		return s;
	}

	float modelview_scale()
	{
		glm::mat4 mv, proj;
		qel::gfx::get_matrices(mv, proj);
		return mv[0][0];
	}
};

#endif
