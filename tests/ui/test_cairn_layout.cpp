/*
 * Checks how a Cairn lays out a widget tree when it is built, resized or offset. Each table row
 * builds a tree of Probe widgets through Tree::add, which records them in creation order, then
 * constructs a Cairn over widgets[0], which lays the tree out at once. Each widget's x, y, width
 * and height are compared with the row's rectangle, its resize() count with the row's passes, and
 * its layout_root with the Cairn. Further tests cover resize, set_offset, cairn_get_size, the size
 * rules set by the constructors, init() and set_parent.
 */
#include <functional>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "qel/ui/cairn6.h"

namespace {

// Counts the layout passes it takes part in.
class Probe : public Cairn_Widget {
public:
	using Cairn_Widget::Cairn_Widget;
	// Layout calls resize() on each widget once per pass; a fitted widget anywhere in the tree
	// gives every widget extra passes, as the passes column shows.
	void resize() override { resizes++; }
	int resizes = 0;
};

// Equality and printing below let EXPECT_EQ compare the four values at once and show both
// rectangles when they differ.
struct Rect {
	int x, y, w, h;
};

bool operator==(const Rect &a, const Rect &b)
{
	return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

std::ostream &operator<<(std::ostream &out, const Rect &r)
{
	return out << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

// The widgets of one tree in the order they were made, the main widget
// first.
struct Tree {
	Probe *add(Probe *parent, Probe *widget)
	{
		// A null parent makes the widget a root; it must be added first, since widgets[0] is used
		// as the main widget.
		widget->set_parent(parent);
		widgets.push_back(widget);
		return widget;
	}
	std::vector<Probe *> widgets;
};

struct Layout_Case {
	const char *name;
	int width, height;
	std::function<void(Tree &)> build;
	// As get_x, get_y, get_width and get_height report them after layout.
	std::vector<Rect> rects; // one per widget, in the order made
	// The resize() count each widget of the tree must show.
	int passes;
};

Probe *full(Tree &t)
{
	// A main widget at 1.0f by 1.0f fills the Cairn's area.
	return t.add(nullptr, new Probe(1.0f, 1.0f));
}

const Layout_Case layout_cases[] = {
	{"a fraction of an odd width truncates", 101, 40, [](Tree &t) {
		// 0.5 of 101 is 50.5, stored as 50.
		t.add(full(t), new Probe(0.5f, 10));
	}, {{0, 0, 101, 40}, {0, 0, 50, 10}}, 1},
	{"fractions are single-precision products", 10, 10, [](Tree &t) {
		// In single precision 0.7f * 10 rounds to 7, which the expected width requires.
		t.add(full(t), new Probe(0.7f, 1)); // 6.99999988 in double precision
	}, {{0, 0, 10, 10}, {0, 0, 7, 1}}, 1},
	{"the main widget fills the area less its paddings", 200, 100, [](Tree &t) {
		// The main widget's own 50 by 50 is not used: padding 10 leaves 180 by 80 at (10, 10).
		t.add(nullptr, new Probe(50, 50))->set_padding(10);
	}, {{10, 10, 180, 80}}, 1},
	{"a fitted main widget is measured, then fills the area", 200, 100, [](Tree &t) {
		// Probe() fits both ways; the first pass measures the 30 by 20 child, and the second gives
		// the main widget the whole area, hence 2 passes.
		t.add(t.add(nullptr, new Probe()), new Probe(30, 20));
	}, {{0, 0, 200, 100}, {0, 0, 30, 20}}, 2},
	{"a fractional main widget fills the area", 200, 100, [](Tree &t) {
		t.add(nullptr, new Probe(0.5f, 0.25f));
	}, {{0, 0, 200, 100}}, 1},
	{"fractional paddings are fractions of the parent", 200, 100, [](Tree &t) {
		Probe *m = full(t);
		Probe *c = t.add(m, new Probe(0.5f, 0.5f));
		// c's slot is 100 by 50; padding 0.1 is 20 of the width on each side and 10 of the height,
		// with the top replaced by 4, leaving 60 by 36 at (20, 4); the next sibling still flows
		// after the full 100, and the break puts the last at y 50.
		c->set_padding(0.1f);
		c->set_padding_top(4);
		t.add(m, new Probe(10, 10));
		t.add(m, new Probe(10, 10))->set_break_line(true);
	}, {{0, 0, 200, 100}, {20, 4, 60, 36}, {100, 0, 10, 10}, {0, 50, 10, 10}}, 1},
	{"the rest of the line after 30", 100, 50, [](Tree &t) {
		Probe *m = full(t);
		t.add(m, new Probe(30, 10));
		// -1.0f asks for the rest of the line, 100 - 30 = 70.
		t.add(m, new Probe(-1.0f, 10));
	}, {{0, 0, 100, 50}, {0, 0, 30, 10}, {30, 0, 70, 10}}, 1},
	{"the rest of the line compares twice the width", 100, 50, [](Tree &t) {
		Probe *m = full(t);
		t.add(m, new Probe(60, 10));
		// Only 40 is left after 60, yet the widget moves to the next line and takes all 100.
		t.add(m, new Probe(-1.0f, 10));
	}, {{0, 0, 100, 50}, {0, 0, 60, 10}, {0, 10, 100, 10}}, 1},
	{"shares of the rest count the other shares as 0", 100, 50, [](Tree &t) {
		Probe *m = full(t);
		t.add(m, new Probe(30, 10));
		t.add(m, new Probe(-0.5f, 10));
		// Each -0.5f takes half of the 70 left after 30, 35 each, since neither share counts the
		// other's width.
		t.add(m, new Probe(-0.5f, 10));
	}, {{0, 0, 100, 50}, {0, 0, 30, 10}, {30, 0, 35, 10}, {65, 0, 35, 10}}, 1},
	{"the rest of the line ignores right floats", 100, 50, [](Tree &t) {
		Probe *m = full(t);
		// The right float at 70 leaves the rest at the full 100, so the two overlap.
		t.add(m, new Probe(30, 10))->set_float_right(true);
		t.add(m, new Probe(-1.0f, 10));
	}, {{0, 0, 100, 50}, {70, 0, 30, 10}, {0, 0, 100, 10}}, 1},
	{"the rest of the column below a full line", 100, 100, [](Tree &t) {
		Probe *m = full(t);
		t.add(m, new Probe(100, 30));
		// A -1.0f height below a 30-high full line is the remaining 70.
		t.add(m, new Probe(100, -1.0f));
	}, {{0, 0, 100, 100}, {0, 0, 100, 30}, {0, 30, 100, 70}}, 1},
	{"the rest of the column beside a half-width sibling is the whole height", 100, 100, [](Tree &t) {
		Probe *m = full(t);
		t.add(m, new Probe(50, 30));
		// The sibling only shares the line, so the rest of the column is the whole 100.
		t.add(m, new Probe(50, -1.0f));
	}, {{0, 0, 100, 100}, {0, 0, 50, 30}, {50, 0, 50, 100}}, 1},
	{"a fitted width keeps its children on one line", 200, 100, [](Tree &t) {
		// A FIT_X width grows to hold all children on one line: three 20s give 60.
		Probe *f = t.add(full(t), new Probe(Cairn_Widget::FIT_X, 10));
		for (int i = 0; i < 3; i++) {
			t.add(f, new Probe(20, 10));
		}
	}, {{0, 0, 200, 100}, {0, 0, 60, 10}, {0, 0, 20, 10}, {20, 0, 20, 10}, {40, 0, 20, 10}}, 2},
	{"a fitted height wraps at the given width", 200, 100, [](Tree &t) {
		// With the width fixed at 50, each 30-wide child needs its own line, so three lines of 10
		// make 30.
		Probe *f = t.add(full(t), new Probe(Cairn_Widget::FIT_Y, 50));
		for (int i = 0; i < 3; i++) {
			t.add(f, new Probe(30, 10));
		}
	}, {{0, 0, 200, 100}, {0, 0, 50, 30}, {0, 0, 30, 10}, {0, 10, 30, 10}, {0, 20, 30, 10}}, 2},
	{"nested fitted widgets take a pass each", 200, 100, [](Tree &t) {
		// inner measures 20 + 20 on its first line and 30 on the broken one, 40 by 15; outer takes
		// the same, and each fitted level adds a pass, 3 in all.
		Probe *outer = t.add(full(t), new Probe());
		Probe *inner = t.add(outer, new Probe());
		t.add(inner, new Probe(20, 10));
		t.add(inner, new Probe(20, 10));
		t.add(inner, new Probe(30, 5))->set_break_line(true);
	}, {{0, 0, 200, 100}, {0, 0, 40, 15}, {0, 0, 40, 15}, {0, 0, 20, 10}, {20, 0, 20, 10},
		{0, 10, 30, 5}}, 3},
	{"a fraction inside an unfitted parent is a fraction of 0", 200, 100, [](Tree &t) {
		Probe *f = t.add(full(t), new Probe(Cairn_Widget::FIT_X, 10));
		// The fraction is of f's width, unknown while f is being fitted, so it is 0, and f ends up
		// 20 wide from the fixed sibling alone.
		t.add(f, new Probe(0.5f, 10));
		t.add(f, new Probe(20, 10));
	}, {{0, 0, 200, 100}, {0, 0, 20, 10}, {0, 0, 0, 10}, {0, 0, 20, 10}}, 2},
	{"centred widgets are centred as a group", 100, 50, [](Tree &t) {
		Probe *m = full(t);
		t.add(m, new Probe(20, 10))->set_centre_x(true);
		// 20 + 30 = 50 centred in 100 starts the group at 25.
		t.add(m, new Probe(30, 10))->set_centre_x(true);
	}, {{0, 0, 100, 50}, {25, 0, 20, 10}, {45, 0, 30, 10}}, 1},
	{"a centred widget is shifted by the line before it", 100, 50, [](Tree &t) {
		Probe *m = full(t);
		t.add(m, new Probe(30, 10));
		// The expected 70 is the 40 that centres 20 in 100, moved by the 30 already on the line.
		t.add(m, new Probe(20, 10))->set_centre_x(true);
	}, {{0, 0, 100, 50}, {0, 0, 30, 10}, {70, 0, 20, 10}}, 1},
	{"clear_float_x closes a centred group", 100, 50, [](Tree &t) {
		Probe *m = full(t);
		t.add(m, new Probe(20, 10))->set_centre_x(true);
		Probe *b = t.add(m, new Probe(30, 10));
		b->set_centre_x(true);
		// Clearing starts a new group, so each is centred alone, (100 - 20) / 2 = 40 and (100 -
		// 30) / 2 = 35, on the same row.
		b->set_clear_float_x(true);
	}, {{0, 0, 100, 50}, {40, 0, 20, 10}, {35, 0, 30, 10}}, 1},
	{"centring groups follow the vertical class", 100, 50, [](Tree &t) {
		Probe *m = full(t);
		t.add(m, new Probe(20, 10))->set_centre_x(true);
		Probe *b = t.add(m, new Probe(30, 10));
		b->set_centre_x(true);
		// centre_y puts b in another group from a: horizontally alone at 35, and vertically (50 -
		// 10) / 2 = 20.
		b->set_centre_y(true);
	}, {{0, 0, 100, 50}, {40, 0, 20, 10}, {35, 20, 30, 10}}, 1},
	{"centred bottom floats leave each other out", 100, 50, [](Tree &t) {
		Probe *m = full(t);
		for (int w : {20, 30}) {
			Probe *p = t.add(m, new Probe(w, 10));
			p->set_centre_x(true);
			// Each is centred alone, at 40 and 35, and the second stacks above the first, from y
			// 40 up to 30.
			p->set_float_bottom(true);
		}
	}, {{0, 0, 100, 50}, {40, 40, 20, 10}, {35, 30, 30, 10}}, 1},
	{"right floats stack leftwards", 100, 50, [](Tree &t) {
		Probe *m = full(t);
		t.add(m, new Probe(20, 10))->set_float_right(true);
		// The first takes 80 to 100; the second goes left of it, 50 to 80.
		t.add(m, new Probe(30, 10))->set_float_right(true);
	}, {{0, 0, 100, 50}, {80, 0, 20, 10}, {50, 0, 30, 10}}, 1},
	{"clear_float_x restarts the right floats", 100, 50, [](Tree &t) {
		Probe *m = full(t);
		t.add(m, new Probe(20, 10))->set_float_right(true);
		Probe *b = t.add(m, new Probe(30, 10));
		b->set_float_right(true);
		// b ignores the first float and sits against the right edge at 70.
		b->set_clear_float_x(true);
	}, {{0, 0, 100, 50}, {80, 0, 20, 10}, {70, 0, 30, 10}}, 1},
	{"a right float, a centred widget and the flow", 100, 50, [](Tree &t) {
		Probe *m = full(t);
		t.add(m, new Probe(20, 10))->set_float_right(true);
		t.add(m, new Probe(20, 10))->set_centre_x(true);
		// The centred widget stays at 40 and the flow widget starts at 0, neither moved by the
		// right float.
		t.add(m, new Probe(10, 10));
	}, {{0, 0, 100, 50}, {80, 0, 20, 10}, {40, 0, 20, 10}, {0, 0, 10, 10}}, 1},
	{"vertical centring truncates", 100, 101, [](Tree &t) {
		t.add(full(t), new Probe(20, 20))->set_centre_y(true);
	}, {{0, 0, 100, 101}, {0, 41, 20, 20}}, 1},
	{"vertical centring adds the finished lines", 100, 50, [](Tree &t) {
		Probe *m = full(t);
		t.add(m, new Probe(100, 10));
		// The finished 10-high line is added to the 20-high widget's centred position, giving 25.
		t.add(m, new Probe(20, 20))->set_centre_y(true);
	}, {{0, 0, 100, 50}, {0, 0, 100, 10}, {0, 25, 20, 20}}, 1},
	{"bottom floats stack upwards until clear_float_y", 100, 100, [](Tree &t) {
		Probe *m = full(t);
		t.add(m, new Probe(20, 10))->set_float_bottom(true);
		t.add(m, new Probe(20, 20))->set_float_bottom(true);
		Probe *c = t.add(m, new Probe(10, 10));
		c->set_float_bottom(true);
		// The first lies on the bottom edge at y 90; the second, to its right at x 20, has its
		// bottom at 90, the first's top; c clears and returns to the bottom edge at x 40.
		c->set_clear_float_y(true);
	}, {{0, 0, 100, 100}, {0, 90, 20, 10}, {20, 70, 20, 20}, {40, 90, 10, 10}}, 1},
	{"break_line starts a new line", 100, 50, [](Tree &t) {
		Probe *m = full(t);
		t.add(m, new Probe(10, 10));
		// break_line drops the second widget to y 10 though the line has room.
		t.add(m, new Probe(10, 10))->set_break_line(true);
	}, {{0, 0, 100, 50}, {0, 0, 10, 10}, {0, 10, 10, 10}}, 1},
	{"lines are as wide as the widget with its own paddings", 100, 100, [](Tree &t) {
		Probe *p = t.add(full(t), new Probe(50, 50));
		// Lines inside p are 50 + 5 + 5 = 60 wide, so three 20s fit from x 5 and the fourth wraps
		// to y 15.
		p->set_padding(5);
		for (int i = 0; i < 4; i++) {
			t.add(p, new Probe(20, 10));
		}
	}, {{0, 0, 100, 100}, {5, 5, 50, 50}, {5, 5, 20, 10}, {25, 5, 20, 10}, {45, 5, 20, 10},
		{5, 15, 20, 10}}, 1},
	{"a left float takes no room on the line", 100, 50, [](Tree &t) {
		Probe *m = full(t);
		t.add(m, new Probe(30, 10));
		// The left float is placed at 0 over the first widget, and the next flow widget still
		// starts at 30.
		t.add(m, new Probe(20, 10))->set_float_left(true);
		t.add(m, new Probe(10, 10));
	}, {{0, 0, 100, 50}, {0, 0, 30, 10}, {0, 0, 20, 10}, {30, 0, 10, 10}}, 1},
	{"a relative position is outside the flow", 100, 50, [](Tree &t) {
		Probe *m = full(t);
		t.add(m, new Probe(30, 10));
		// (5, 7) is kept as given, and the next widget continues the flow at 30 as if it were
		// absent.
		t.add(m, new Probe(10, 10))->set_relative_position(5, 7);
		t.add(m, new Probe(10, 10));
	}, {{0, 0, 100, 50}, {0, 0, 30, 10}, {5, 7, 10, 10}, {30, 0, 10, 10}}, 1},
	{"offsets move a widget with its children", 100, 100, [](Tree &t) {
		Probe *p = t.add(full(t), new Probe(50, 50));
		// p moves to (3, 4), and its child, laid out at p's origin, moves with it.
		p->set_offset_x(3);
		p->set_offset_y(4);
		t.add(p, new Probe(10, 10));
	}, {{0, 0, 100, 100}, {3, 4, 50, 50}, {3, 4, 10, 10}}, 1},
};

TEST(CairnLayout, TreesGiveTheirRectanglesAndPasses)
{
	for (const Layout_Case &c : layout_cases) {
		SCOPED_TRACE(c.name);
		Tree t;
		c.build(t);
		ASSERT_EQ(c.rects.size(), t.widgets.size());
		// The Cairn lays out the tree in its constructor; no layout call comes before the checks.
		Cairn cairn(t.widgets[0], c.width, c.height);
		for (size_t i = 0; i < t.widgets.size(); i++) {
			Probe *w = t.widgets[i];
			EXPECT_EQ(c.rects[i], (Rect{w->get_x(), w->get_y(), w->get_width(), w->get_height()}))
				<< "widget " << i;
			EXPECT_EQ(c.passes, w->resizes) << "widget " << i;
			// layout_root points every widget at the Cairn that laid it out.
			EXPECT_EQ(&cairn, w->layout_root);
		}
	}
}

TEST(CairnLayout, ResizeLaysOutAgain)
{
	Probe *m = new Probe(1.0f, 1.0f);
	Probe *c = new Probe(0.5f, 0.5f);
	c->set_parent(m);
	Cairn cairn(m, 100, 40);
	// Half of 100 by 40; after resize the fractions are taken of 300 by 80.
	EXPECT_EQ(50, c->get_width());
	EXPECT_EQ(20, c->get_height());
	cairn.resize(300, 80);
	EXPECT_EQ(150, c->get_width());
	EXPECT_EQ(40, c->get_height());
	EXPECT_EQ(300, cairn.get_width());
	EXPECT_EQ(80, cairn.get_height());
}

TEST(CairnLayout, OffsetMovesTheMainWidget)
{
	Probe *m = new Probe(1.0f, 1.0f);
	m->set_padding(2);
	Probe *c = new Probe(10, 10);
	c->set_parent(m);
	Cairn cairn(m, 100, 40);
	// Offset (7, -3) plus padding 2 moves the main widget to (9, -1), and its child starts at the
	// same point.
	cairn.set_offset(7, -3);
	EXPECT_EQ(9, m->get_x());
	EXPECT_EQ(-1, m->get_y());
	EXPECT_EQ(9, c->get_x());
	EXPECT_EQ(-1, c->get_y());
	// One pass at construction and one more for set_offset.
	EXPECT_EQ(2, m->resizes);
}

TEST(CairnLayout, GetSizeFillsOnlyTheOutputsAsked)
{
	Probe *m = new Probe(1.0f, 1.0f);
	Probe *c = new Probe(0.5f, 0.25f);
	c->set_parent(m);
	// Fractional paddings are of the parent's size: 0.1 * 200 = 20 and 0.5 * 80 = 40.
	c->set_padding_left(0.1f);
	c->set_padding_right(3);
	c->set_padding_top(0.5f);
	c->set_padding_bottom(1);
	Cairn cairn(m, 200, 80);
	EXPECT_EQ(20, c->get_padding_left());
	EXPECT_EQ(3, c->get_padding_right());
	EXPECT_EQ(40, c->get_padding_top());
	EXPECT_EQ(1, c->get_padding_bottom());

	int w = 0;
	int pt = 0;
	// Null outputs are left alone; the width 77 is c's 100 less its left 20 and right 3 paddings.
	cairn_get_size(m, c, &w, nullptr, nullptr, nullptr, &pt, nullptr);
	EXPECT_EQ(100 - 23, w);
	EXPECT_EQ(40, pt);
	int h = 0;
	// A null parent measures m against the Cairn's area, so its height is 80.
	cairn_get_size(nullptr, m, nullptr, &h, nullptr, nullptr, nullptr, nullptr);
	EXPECT_EQ(80, h);
}

TEST(CairnLayout, ConstructorsSetTheSizeRules)
{
	// Integer arguments give a fixed size; the position and calculated width stay -1 until a
	// layout runs.
	Cairn_Widget fixed(3, 4);
	EXPECT_EQ(3, fixed.get_width());
	EXPECT_EQ(4, fixed.get_height());
	EXPECT_FALSE(fixed.use_relative_width || fixed.fit_x || fixed.fit_y);
	EXPECT_EQ(-1, fixed.get_x());
	EXPECT_EQ(-1, fixed.calculated_width);

	// A float argument makes that dimension relative while an int keeps the other fixed.
	Cairn_Widget mixed(5, 0.5f);
	EXPECT_EQ(5, mixed.width);
	EXPECT_TRUE(mixed.use_relative_height);
	EXPECT_EQ(0.5f, mixed.relative_height);

	// FIT_X is a marker, not a width; here it is paired with a relative height.
	Cairn_Widget fit_x(Cairn_Widget::FIT_X, 0.25f);
	EXPECT_TRUE(fit_x.fit_x);
	EXPECT_FALSE(fit_x.fit_y);
	EXPECT_FALSE(fit_x.use_relative_width);
	EXPECT_TRUE(fit_x.use_relative_height);
	EXPECT_EQ(0.25f, fit_x.relative_height);

	Cairn_Widget fit_y(Cairn_Widget::FIT_Y, 7);
	EXPECT_FALSE(fit_y.fit_x);
	EXPECT_TRUE(fit_y.fit_y);
	EXPECT_EQ(7, fit_y.width);
	EXPECT_EQ(0, fit_y.height);

	// The default constructor fits both ways and starts at width 0.
	Cairn_Widget fitted;
	EXPECT_TRUE(fitted.fit_x && fitted.fit_y);
	EXPECT_EQ(0, fitted.get_width());

	// init() resets placement, not the size rules.
	fitted.set_padding(4);
	fitted.set_centre_x(true);
	fitted.set_accepts_focus(true);
	fitted.set_relative_position(1, 2);
	fitted.set_offset_x(9);
	fitted.set_right_widget(&fixed);
	// set_width(0.5f) makes the width relative, which init() keeps while clearing the settings
	// above.
	fitted.set_width(0.5f);
	fitted.init();
	EXPECT_EQ(0, fitted.padding_left);
	EXPECT_FALSE(fitted.get_centre_x());
	EXPECT_FALSE(fitted.get_accepts_focus());
	EXPECT_FALSE(fitted.use_relative_position);
	EXPECT_EQ(0, fitted.get_offset_x());
	EXPECT_EQ(nullptr, fitted.right_widget);
	EXPECT_TRUE(fitted.use_relative_width);
	EXPECT_TRUE(fitted.fit_x);
}

TEST(CairnLayout, SetParentMovesTheFirstOccurrence)
{
	Cairn_Widget a(1, 1), b(1, 1), c(1, 1), d(1, 1), other(1, 1);
	b.set_parent(&a);
	c.set_parent(&a);
	d.set_parent(&a);
	// Moving b to other removes it from a and keeps c and d in order; a null parent then detaches
	// c.
	b.set_parent(&other);
	EXPECT_EQ((std::vector<Cairn_Widget *>{&c, &d}), a.get_children());
	EXPECT_EQ((std::vector<Cairn_Widget *>{&b}), other.get_children());
	EXPECT_EQ(&other, b.get_parent());
	c.set_parent(nullptr);
	EXPECT_EQ((std::vector<Cairn_Widget *>{&d}), a.get_children());
	EXPECT_EQ(nullptr, c.get_parent());
}

} // namespace
