/*
 * Exercises Cairn's keyboard focus movement and its event routing, drawing and deletion. Each
 * scene is a vector of widgets placed at exact spots under a main widget, so focus cases can name
 * their start and expected widgets by index. For each case a Cairn is built on scene[0], the
 * static sloppiness is set, a focus is chosen and one CAIRN_FOCUS event is handled. Recorder
 * widgets append each draw, end_draw, event and destructor call to a shared log, which the routing
 * tests compare with the expected call order.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qel/ui/cairn6.h"

namespace {

// Widget placed at a fixed spot inside its parent.
Cairn_Widget *place(Cairn_Widget *parent, int x, int y, int w, int h, bool focusable)
{
	Cairn_Widget *widget = new Cairn_Widget(w, h);
	// A relative position takes the widget out of the flow, so layout keeps it at exactly (x, y)
	// and the geometry the focus cases rely on holds.
	widget->set_relative_position(x, y);
	widget->set_accepts_focus(focusable);
	// Parenting last appends the finished widget to the parent's children, so the order of place()
	// calls is the order that decides ties and first focus.
	widget->set_parent(parent);
	return widget;
}

// Every scene is laid out in 100 by 100; widget 0 is the main widget,
// which does not take the focus.
using Scene = std::vector<Cairn_Widget *>;

// Widget 0 exists before add runs, so add can parent everything to s[0] and the added widgets take
// indexes from 1.
Scene with_main(std::function<void(Scene &)> add)
{
	// Fractions 1.0f by 1.0f make the main widget fill the 100 by 100 area the Cairn is given.
	Scene s{new Cairn_Widget(1.0f, 1.0f)};
	add(s);
	return s;
}

// 1 and 2 side by side, 3 below 1.
Scene pair_and_below()
{
	return with_main([](Scene &s) {
		// Centres are (10, 10), (50, 10) and (10, 50): 2 is 40 right of 1 in its horizontal beam,
		// 3 is 40 below 1 in its vertical beam, and seen from 2, widget 3 is down but to the left.
		s.push_back(place(s[0], 0, 0, 20, 20, true));
		s.push_back(place(s[0], 40, 0, 20, 20, true));
		s.push_back(place(s[0], 0, 40, 20, 20, true));
	});
}

// From 1: 2 lies in the beam above, 3 nearer but to the right and below.
Scene beam_above()
{
	return with_main([](Scene &s) {
		// The centre of 1 is (60, 60); 2 at (60, 10) is 50 away straight up, and 3 at (90, 70) is
		// about 31.6 away, so 3 is the nearer one.
		s.push_back(place(s[0], 50, 50, 20, 20, true));
		s.push_back(place(s[0], 50, 0, 20, 20, true));
		s.push_back(place(s[0], 80, 60, 20, 20, true));
	});
}

// From 1: 2 lies above and to the right, in no beam.
Scene above_aside()
{
	return with_main([](Scene &s) {
		// The centre of 2 is (110, 10), up and right of 1's (60, 60), outside both of 1's beams.
		s.push_back(place(s[0], 50, 50, 20, 20, true));
		s.push_back(place(s[0], 100, 0, 20, 20, true));
	});
}

// From 1: 2 and 3 above it at the same distance.
Scene tie()
{
	return with_main([](Scene &s) {
		// Centres (10, 10) and (90, 10) are each sqrt(40 * 40 + 40 * 40) from 1's (50, 50), so
		// only creation order separates them.
		s.push_back(place(s[0], 40, 40, 20, 20, true));
		s.push_back(place(s[0], 0, 0, 20, 20, true));
		s.push_back(place(s[0], 80, 0, 20, 20, true));
	});
}

// pair_and_below with links from 1: right to 4, which does not take the
// focus, and down to 2.
Scene linked()
{
	Scene s = pair_and_below();
	// Widget 4 lies in neither beam of 1 and refuses focus, so only the right link can bring the
	// focus there.
	s.push_back(place(s[0], 80, 80, 10, 10, false));
	s[1]->set_right_widget(s[4]);
	// Down points at 2, which is to the right of 1, so reaching it shows the link beating the
	// widget 3 straight below.
	s[1]->set_down_widget(s[2]);
	return s;
}

Scene nothing_focusable()
{
	// The single child refuses focus, so the main widget itself is the only remaining candidate.
	return with_main([](Scene &s) { s.push_back(place(s[0], 0, 0, 20, 20, false)); });
}

// One table row: the scene builder, indexes into its Scene for the starting and expected focus,
// the direction sent in the event and the global sloppiness to use.
struct Focus_Case {
	const char *name;
	Scene (*scene)();
	int start; // -1: no focus
	// A CAIRN_FOCUS_* value, or any other number to test the fallback.
	int direction;
	// In these cases 0 accepts only widgets in the beam, 1 also those in the direction outside it,
	// and 2 also those in no direction.
	int sloppiness;
	int expect; // -1: no focus
};

// When moving left from 1 in pair_and_below, widgets 2 and 3 are both 40 away, so 2 wins as the
// earlier one; with direction 7 the down link to 2 is ignored and 3, straight below 1, is chosen.
const Focus_Case focus_cases[] = {
	{"right into the beam", pair_and_below, 1, CAIRN_FOCUS_RIGHT, 2, 2},
	{"down to a centre below, out of the beam", pair_and_below, 2, CAIRN_FOCUS_DOWN, 2, 3},
	{"grade 1 is accepted at sloppiness 1", pair_and_below, 2, CAIRN_FOCUS_DOWN, 1, 3},
	{"sloppiness 0 wants the beam and turns nothing", pair_and_below, 2, CAIRN_FOCUS_DOWN, 0, 2},
	{"sloppiness 0 still moves within the beam", pair_and_below, 3, CAIRN_FOCUS_UP, 0, 1},
	{"nothing in the direction takes the nearest anywhere", pair_and_below, 1, CAIRN_FOCUS_LEFT, 2, 2},
	{"nothing in the direction at sloppiness 1 stays", pair_and_below, 1, CAIRN_FOCUS_LEFT, 1, 1},
	{"without a focus the move starts at the main widget", pair_and_below, -1, CAIRN_FOCUS_DOWN, 2, 3},
	{"the turned beam wins over a nearer widget of grade 2", beam_above, 1, CAIRN_FOCUS_LEFT, 2, 2},
	{"no turned pass at sloppiness 0", beam_above, 1, CAIRN_FOCUS_LEFT, 0, 1},
	{"grade 2 is accepted at sloppiness 2", above_aside, 1, CAIRN_FOCUS_LEFT, 2, 2},
	{"a grade 1 in the turned pass does not admit a grade 2", above_aside, 1, CAIRN_FOCUS_LEFT, 1, 1},
	{"among equals the earlier widget wins", tie, 1, CAIRN_FOCUS_UP, 2, 2},
	{"a link is followed to a widget that does not take the focus", linked, 1, CAIRN_FOCUS_RIGHT, 2, 4},
	{"a link wins over the beam", linked, 1, CAIRN_FOCUS_DOWN, 2, 2},
	{"an unknown direction moves down without links", linked, 1, 7, 2, 3},
	{"with nothing focusable the main widget takes the focus", nothing_focusable, -1, CAIRN_FOCUS_DOWN, 2, 0},
	{"with nothing focusable at sloppiness 1 nothing is focused", nothing_focusable, -1, CAIRN_FOCUS_DOWN, 1, -1},
};

class CairnFocus : public testing::Test {
protected:
	// The sloppiness is static and shared by every Cairn, so it goes back to 2 after each test
	// instead of leaking one case's value into the next.
	void TearDown() override { Cairn::set_focus_sloppiness(2); }
};

TEST_F(CairnFocus, MovesFollowGradesDistanceAndLinks)
{
	for (const Focus_Case &c : focus_cases) {
		SCOPED_TRACE(c.name);
		// A fresh scene for each case, because the Cairn built from it deletes the widgets when it
		// goes out of scope at the end of the iteration.
		Scene s = c.scene();
		Cairn cairn(s[0], 100, 100);
		// Set after the Cairn exists and before the move, so the value governs the handled focus
		// event.
		Cairn::set_focus_sloppiness(c.sloppiness);
		// A start of -1 clears the focus, so the move is measured from the main widget.
		cairn.set_focus(c.start < 0 ? nullptr : s[c.start]);
		Cairn_Event event;
		event.type = CAIRN_FOCUS;
		event.focus.type = c.direction;
		cairn.handle_event(&event);
		EXPECT_EQ(c.expect < 0 ? nullptr : s[c.expect], cairn.get_focus());
	}
}

TEST_F(CairnFocus, GradesAndDistances)
{
	Scene s = pair_and_below();
	Cairn cairn(s[0], 100, 100);
	int distance = 0;
	int grade = 0;
	// Results come back through the two int references; from 1 to 2 moving right (dx 1, dy 0) the
	// centres are 40 apart within the beam, grade 0.
	cairn.focus_distance(s[1], s[2], 1, 0, distance, grade);
	EXPECT_EQ(0, grade);
	EXPECT_EQ(40, distance);
	// From 2 moving down, 3 is below but outside 2's vertical beam, so grade 1, with the centre
	// distance truncated to 56.
	cairn.focus_distance(s[2], s[3], 0, 1, distance, grade);
	EXPECT_EQ(1, grade);
	EXPECT_EQ(56, distance); // sqrt(40 * 40 + 40 * 40) = 56.57
	// From 3 moving down, 2 lies above, in no sense in the direction; only the grade is checked.
	cairn.focus_distance(s[3], s[2], 0, 1, distance, grade);
	EXPECT_EQ(2, grade);
}

// Records what the toolkit calls.
class Recorder : public Cairn_Widget {
public:
	// The log is held by reference and written by the destructor, so it must outlive every
	// Recorder, including those a Cairn deletes.
	Recorder(const std::string &name, std::vector<std::string> &log, Cairn_Widget *parent) :
		Cairn_Widget(10, 10),
		name(name),
		log(log)
	{
		set_parent(parent);
	}
	~Recorder() override { log.push_back("delete " + name); }
	void draw() override { log.push_back("draw " + name); }
	void end_draw() override { log.push_back("end " + name); }
	// Logs the name and the numeric event type, then runs on_event, which tests use to change the
	// event or the tree while the toolkit is dispatching.
	void handle_event(Cairn_Event *event) override
	{
		log.push_back(name + " " + std::to_string(event->type));
		if (on_event) {
			on_event(event);
		}
	}

	std::string name;
	std::vector<std::string> &log;
	std::function<void(Cairn_Event *)> on_event;
};

// Keeps only pointers to the Recorders; the tree itself is handed to a Cairn, which deletes it.
struct Recorded_Tree {
	// main { a { plain { a1 } a2 } b }; plain overrides nothing.
	explicit Recorded_Tree(std::vector<std::string> &log)
	{
		main = new Recorder("main", log, nullptr);
		a = new Recorder("a", log, main);
		// A plain Cairn_Widget logs nothing, so a1 appearing in the logs shows the toolkit
		// reaching through widgets that override none of the recorded calls.
		Cairn_Widget *plain = new Cairn_Widget(10, 10);
		plain->set_parent(a);
		a1 = new Recorder("a1", log, plain);
		a2 = new Recorder("a2", log, a);
		b = new Recorder("b", log, main);
	}
	Recorder *main, *a, *a1, *a2, *b;
};

Cairn_Event event_of(int type, float x = 0, float y = 0)
{
	Cairn_Event e;
	e.type = type;
	e.mouse.x = x;
	e.mouse.y = y;
	return e;
}

TEST(CairnRouting, DrawsEachWidgetAroundItsChildren)
{
	std::vector<std::string> log;
	// Recorded_Tree is a temporary; only its main pointer is kept, and the tree lives on in the
	// Cairn.
	Cairn cairn(Recorded_Tree(log).main, 100, 100);
	// Each widget's draw comes before its children's and its end_draw after them.
	cairn.draw();
	EXPECT_EQ((std::vector<std::string>{"draw main", "draw a", "draw a1", "end a1", "draw a2", "end a2",
		"end a", "draw b", "end b", "end main"}), log);
}

TEST(CairnRouting, DeletesTheTreeChildrenFirst)
{
	std::vector<std::string> log;
	{
		// Destroying the Cairn deletes the whole tree, children before parents and siblings in
		// order; plain is deleted too but logs nothing.
		Cairn cairn(Recorded_Tree(log).main, 100, 100);
	}
	EXPECT_EQ((std::vector<std::string>{"delete a1", "delete a2", "delete a", "delete b", "delete main"}), log);
}

TEST(CairnRouting, BroadcastsPreOrderAndReadsTheChildrenAfresh)
{
	std::vector<std::string> log;
	Recorded_Tree t(log);
	Cairn cairn(t.main, 100, 100);
	// While handling the key, a adds a child to main after b; it still receives the event, so
	// main's children are read after a's handler has run.
	t.a->on_event = [&](Cairn_Event *) { new Recorder("late", log, t.main); };
	Cairn_Event key = event_of(CAIRN_KEY_DOWN);
	cairn.handle_event(&key);
	EXPECT_EQ((std::vector<std::string>{"main 1", "a 1", "a1 1", "a2 1", "b 1", "late 1"}), log);
}

TEST(CairnRouting, FocusEventSwallowedByAWidgetMovesNothing)
{
	std::vector<std::string> log;
	Recorded_Tree t(log);
	t.a->set_accepts_focus(true);
	t.b->set_accepts_focus(true);
	Cairn cairn(t.main, 100, 100);
	// a is the first focusable widget in pre-order, so it takes the focus when the Cairn is built.
	ASSERT_EQ(t.a, cairn.get_focus());
	// Setting the type to CAIRN_UNKNOWN during the broadcast swallows the event, and the Cairn
	// then skips the focus move.
	t.b->on_event = [](Cairn_Event *e) { e->type = CAIRN_UNKNOWN; };
	Cairn_Event focus = event_of(CAIRN_FOCUS);
	focus.focus.type = CAIRN_FOCUS_RIGHT;
	cairn.handle_event(&focus);
	EXPECT_EQ(t.a, cairn.get_focus());
	t.b->on_event = nullptr;
	// The handler rewrote the type, so it is restored before the second attempt, which moves the
	// focus right from a to b.
	focus.type = CAIRN_FOCUS;
	cairn.handle_event(&focus);
	EXPECT_EQ(t.b, cairn.get_focus());
}

struct Press_Scene {
	// p and q overlap, q drawn later; r does not take the focus.
	Press_Scene()
	{
		main = new Cairn_Widget(1.0f, 1.0f);
		// p spans 0 to 50, q 25 to 75 and r 60 to 80 on both axes; only the square from 25 to 50
		// is shared by p and q.
		p = place(main, 0, 0, 50, 50, true);
		q = place(main, 25, 25, 50, 50, true);
		r = place(main, 60, 60, 20, 20, false);
	}
	Cairn_Widget *main, *p, *q, *r;
};

TEST(CairnRouting, MousePressFocusesTheWidgetOnTop)
{
	std::vector<std::string> log;
	Press_Scene s;
	// At 200 inside r the watcher lies outside the 100 by 100 area and never owns a press; its one
	// log line per press shows that each event is still broadcast to it.
	Recorder *watcher = new Recorder("watcher", log, s.r);
	watcher->set_relative_position(200, 200);
	Cairn cairn(s.main, 100, 100);
	ASSERT_EQ(s.p, cairn.get_focus());

	struct Press {
		int type;
		float x, y;
		Cairn_Widget *owner;
		Cairn_Widget *focus;
	};
	// (30, 30) is in p and q and goes to q, the later one; r refuses focus, so p keeps it; (50,
	// 10) is past p's right edge and above q, so only main contains it; (100, 10) is outside main.
	// Mouse up and motion find an owner without moving the focus, and (74.5, 74.5) lies in q and
	// r, so the later r owns it.
	const Press presses[] = {
		{CAIRN_MOUSE_DOWN, 30, 30, s.q, s.q},
		{CAIRN_MOUSE_DOWN, 10, 10, s.p, s.p},
		{CAIRN_MOUSE_DOWN, 70, 70, s.r, s.p},
		{CAIRN_MOUSE_DOWN, 50, 10, s.main, s.p},
		{CAIRN_MOUSE_DOWN, 100, 10, nullptr, s.p},
		{CAIRN_MOUSE_UP, 30, 30, s.q, s.p},
		{CAIRN_MOUSE_AXIS, 74.5f, 30, s.q, s.p},
		{CAIRN_MOUSE_AXIS, 74.5f, 74.5f, s.r, s.p},
	};
	for (const Press &press : presses) {
		SCOPED_TRACE(testing::Message() << press.type << " at " << press.x << ", " << press.y);
		// Cleared before each press so the check below sees only this event's calls.
		log.clear();
		Cairn_Event e = event_of(press.type, press.x, press.y);
		EXPECT_EQ(press.owner, cairn.get_event_owner(&e));
		cairn.handle_event(&e);
		EXPECT_EQ(press.focus, cairn.get_focus());
		EXPECT_EQ(std::vector<std::string>{"watcher " + std::to_string(press.type)}, log);
	}
}

TEST(CairnRouting, OtherEventsBelongToTheFocus)
{
	Press_Scene s;
	Cairn cairn(s.main, 100, 100);
	cairn.set_focus(s.q);
	Cairn_Event key = event_of(CAIRN_KEY_DOWN);
	// Key and text events go to the focused widget wherever it is, CAIRN_UNKNOWN goes to nobody,
	// and without a focus a key has no owner.
	EXPECT_EQ(s.q, cairn.get_event_owner(&key));
	Cairn_Event text = event_of(CAIRN_TEXT);
	EXPECT_EQ(s.q, cairn.get_event_owner(&text));
	Cairn_Event swallowed = event_of(CAIRN_UNKNOWN);
	EXPECT_EQ(nullptr, cairn.get_event_owner(&swallowed));
	cairn.set_focus(nullptr);
	EXPECT_EQ(nullptr, cairn.get_event_owner(&key));
}

TEST(CairnRouting, RelativeEventsLieInsideOrAtMinusOne)
{
	Cairn_Widget *main = new Cairn_Widget(1.0f, 1.0f);
	// w covers x from 10 up to but not including 40 and y from 20 up to but not including 60.
	Cairn_Widget *w = place(main, 10, 20, 30, 40, false);
	Cairn cairn(main, 100, 100);
	struct Point_Case {
		int type;
		float x, y, rx, ry;
	};
	// Inside w the point is moved by w's origin, (39.5, 59) becoming (29.5, 39); the edges at 40
	// and 60 and points left of or above w give -1, -1, while wheel amounts pass through
	// unchanged.
	const Point_Case points[] = {
		{CAIRN_MOUSE_DOWN, 10, 20, 0, 0},
		{CAIRN_MOUSE_UP, 39.5f, 59, 29.5f, 39},
		{CAIRN_MOUSE_AXIS, 40, 30, -1, -1},
		{CAIRN_MOUSE_AXIS, 9.5f, 30, -1, -1},
		{CAIRN_MOUSE_DOWN, 20, 60, -1, -1},
		{CAIRN_MOUSE_DOWN, 20, 19, -1, -1},
		{CAIRN_MOUSE_WHEEL, 3, 4, 3, 4},
	};
	for (const Point_Case &p : points) {
		SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
		Cairn_Event e = event_of(p.type, p.x, p.y);
		// The finger id shows that fields other than the coordinates are copied into the relative
		// event.
		e.finger_id = 12;
		Cairn_Event r = cairn_get_relative_event(w, &e);
		EXPECT_EQ(p.type, r.type);
		EXPECT_EQ(p.rx, r.mouse.x);
		EXPECT_EQ(p.ry, r.mouse.y);
		EXPECT_EQ(12, r.finger_id);
	}
}

TEST(CairnRouting, FirstFocusIsTheFirstFocusableInPreOrder)
{
	Cairn_Widget *main = new Cairn_Widget(1.0f, 1.0f);
	Cairn_Widget *a = place(main, 0, 0, 10, 10, false);
	// a refuses focus but its child a1 accepts it and comes before the focusable sibling in
	// pre-order, so a1 wins over a direct child of main.
	Cairn_Widget *a1 = place(a, 0, 0, 5, 5, true);
	place(main, 20, 0, 10, 10, true);
	Cairn cairn(main, 100, 100);
	EXPECT_EQ(a1, cairn.get_focus());

	Cairn_Widget *focusable_main = new Cairn_Widget(1.0f, 1.0f);
	// A main widget that accepts focus is visited first and wins over its focusable child.
	focusable_main->set_accepts_focus(true);
	place(focusable_main, 0, 0, 10, 10, true);
	Cairn other(focusable_main, 100, 100);
	EXPECT_EQ(focusable_main, other.get_focus());
}

TEST(CairnRouting, LosingTheFlagPassesTheFocusOn)
{
	Cairn_Widget *main = new Cairn_Widget(1.0f, 1.0f);
	Cairn_Widget *a = place(main, 0, 0, 10, 10, true);
	Cairn_Widget *b = place(main, 20, 0, 10, 10, true);
	Cairn cairn(main, 100, 100);
	cairn.set_focus(b);
	// Clearing the flag on the focused widget passes the focus to the other focusable one.
	b->set_accepts_focus(false);
	EXPECT_EQ(a, cairn.get_focus());
	b->set_accepts_focus(true);
	a->set_accepts_focus(false);
	EXPECT_EQ(b, cairn.get_focus());
	b->set_accepts_focus(false);
	// With no widget accepting focus the focus stays on b rather than becoming null, and
	// focus_something reports that it found nothing.
	EXPECT_EQ(b, cairn.get_focus());
	EXPECT_FALSE(cairn.focus_something());
}

TEST(CairnRouting, ACairnWithoutAMainWidgetDoesNothing)
{
	// With a null main widget every call does nothing, except that resize still records the new
	// size.
	Cairn cairn(nullptr, 10, 10);
	EXPECT_EQ(nullptr, cairn.get_focus());
	EXPECT_EQ(nullptr, cairn.get_main_widget());
	cairn.layout();
	cairn.resize(20, 30);
	cairn.set_offset(1, 2);
	EXPECT_EQ(20, cairn.get_width());
	EXPECT_EQ(30, cairn.get_height());
	cairn.draw();
	for (int type : {CAIRN_MOUSE_DOWN, CAIRN_FOCUS, CAIRN_KEY_DOWN}) {
		Cairn_Event e = event_of(type, 1, 1);
		e.focus.type = CAIRN_FOCUS_DOWN;
		cairn.handle_event(&e);
		EXPECT_EQ(nullptr, cairn.get_event_owner(&e));
	}
	EXPECT_FALSE(cairn.focus_something());
	EXPECT_EQ(nullptr, cairn.get_focus());
}

} // namespace
