/*
 * Tests gui::Widget drawing. A new widget's background is transparent, and start() makes it
 * transparent again even after it was set. A widget draws its background rectangle only while its
 * screen is at the top of quarn::guis, or while that stack is empty. Widget_Screen builds a 64 by
 * 64 layout with one widget, and read_back(), at() and area() turn the drawn pixels into
 * characters.
 */
#include <gtest/gtest.h>

#include "gui_support.h"
#include "qel/ui/widgets.h"

namespace gui = qel::gui;
namespace quarn = qel::quarn;

namespace {

// A screen whose layout is one widget at (8, 8), 16 by 16.
class Widget_Screen : public gui::GUI {
public:
	explicit Widget_Screen(SDL_Color colour)
	{
		Cairn_Widget *main = new Cairn_Widget(1.0f, 1.0f);
		widget = new gui::Widget(16, 16);
		widget->background = colour;
		widget->set_relative_position(8, 8);
		widget->set_parent(main);
		layout_root = new Cairn(main, 64, 64);
	}
	gui::Widget *widget;
};

} // namespace

TEST_F(GUITest, WidgetsStartTransparent)
{
	std::vector<gui::Widget *> widgets = {
		new gui::Widget(1, 2), new gui::Widget(0.5f, 0.5f), new gui::Widget(1, 0.5f), new gui::Widget(0.5f, 1),
		new gui::Widget(Cairn_Widget::FIT_X, 3), new gui::Widget(Cairn_Widget::FIT_Y, 0.5f), new gui::Widget(),
	};
	for (gui::Widget *w : widgets) {
		SDL_Color c = w->background;
		EXPECT_EQ(c.r | c.g | c.b | c.a, 0);
		w->background = quarn::white;
		w->start();
		EXPECT_EQ(w->background.a, 0);
		delete w;
	}
}

TEST_F(GUITest, WidgetDrawsItsRectangleOnlyOnTheTopScreen)
{
	struct Case {
		SDL_Color colour;
		bool covered; // another screen is on top
		const char *line; // at x 7, 8, 23, 24 across y 16
	};
	const std::vector<Case> cases = {
		{{255, 0, 0, 255}, false, ".RR."},
		{{0, 255, 0, 255}, false, ".GG."},
		{{255, 0, 0, 0}, false, "...."},
		{{255, 0, 0, 255}, true, "...."},
	};
	for (const Case &c : cases) {
		Widget_Screen *s = new Widget_Screen(c.colour);
		quarn::guis.push_back(s);
		// A transparent screen pushed above means s is no longer on top, so s must draw nothing.
		Widget_Screen *above = c.covered ? new Widget_Screen(quarn::transparent) : nullptr;
		if (above) {
			quarn::guis.push_back(above);
		}
		qel::gfx::clear(quarn::black);
		s->draw();
		read_back();
		std::string line;
		// x 7 and 24 lie just outside the widget's span of 8 to 23; 8 and 23 lie just inside.
		for (int x : {7, 8, 23, 24}) {
			test::RGBA p = at(x, 16);
			line += p == test::black ? '.' : p == test::red ? 'R' : p == test::green ? 'G' : '?';
		}
		EXPECT_EQ(line, c.line) << c.covered;
		// The pixels just above and below the rectangle, at y 7 and 24, stay black.
		EXPECT_EQ(area(8, 7, 1, 1), ".");
		EXPECT_EQ(area(8, 24, 1, 1), ".");
		// The screens are deleted and the stack emptied, so the next case starts with no screens.
		while (!quarn::guis.empty()) {
			delete quarn::guis.back();
			quarn::guis.pop_back();
		}
	}
}

TEST_F(GUITest, WidgetOutsideAnyScreenDrawsWhileTheStackIsEmpty)
{
	gui::Widget w(4, 4);
	w.background = SDL_Color{0, 0, 255, 255};
	// Position and size are set directly because no layout computes them for this widget.
	w.x = 2;
	w.y = 2;
	w.calculated_width = 4;
	w.calculated_height = 4;
	qel::gfx::clear(quarn::black);
	w.draw();
	read_back();
	// x 1 to 6 on row 3: the widget covers x 2 to 5.
	EXPECT_EQ(area(1, 3, 6, 1), ".BBBB.");
	Widget_Screen *s = new Widget_Screen(quarn::transparent);
	quarn::guis.push_back(s);
	qel::gfx::clear(quarn::black);
	w.draw();
	read_back();
	// Once another screen is on the stack, the widget belongs to none of them and draws nothing.
	EXPECT_EQ(area(1, 3, 6, 1), "......");
}
