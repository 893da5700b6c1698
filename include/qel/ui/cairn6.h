#ifndef QEL_UI_CAIRN6_H
#define QEL_UI_CAIRN6_H

#include <vector>

#include "qel/ui/cairn_event.h"

class Cairn;

// One node of a layout tree. The toolkit only computes where a widget goes
// and how big it is; subclasses draw themselves and handle events in the
// hooks. Paddings are margins outside the content box at (x, y).
class Cairn_Widget {
public:
	enum Fit {
		FIT_X, // the width follows the contents, the height is given
		FIT_Y  // the height follows the contents, the width is given
	};

	Cairn_Widget(int w, int h);
	Cairn_Widget(float w, float h);
	Cairn_Widget(int w, float h);
	Cairn_Widget(float w, int h);
	Cairn_Widget(Fit f, int n);
	Cairn_Widget(Fit f, float v);
	Cairn_Widget();
	// Frees only the child list: the Cairn deletes the tree.
	virtual ~Cairn_Widget();

	virtual void draw();
	// After the children were drawn.
	virtual void end_draw();
	virtual void handle_event(Cairn_Event *event);
	// After this widget was positioned, in every layout pass.
	virtual void resize();

	// Resets everything but the size rules, the fit flags and the children.
	void init();

	void set_width(int w);
	void set_height(int h);
	// A fraction of the parent's size; negative: a share of what is left on
	// the line (column).
	void set_width(float w);
	void set_height(float h);
	void set_padding_left(int p);
	void set_padding_right(int p);
	void set_padding_top(int p);
	void set_padding_bottom(int p);
	// Fractions of the parent's width (left, right) or height (top, bottom).
	void set_padding_left(float p);
	void set_padding_right(float p);
	void set_padding_top(float p);
	void set_padding_bottom(float p);
	void set_padding(int p);
	void set_padding(float p);
	void set_relative_position(int x, int y);
	void set_offset_x(int x);
	void set_offset_y(int y);
	void set_left_widget(Cairn_Widget *w);
	void set_right_widget(Cairn_Widget *w);
	void set_up_widget(Cairn_Widget *w);
	void set_down_widget(Cairn_Widget *w);
	void set_float_left(bool b);
	void set_float_right(bool b);
	void set_float_bottom(bool b);
	void set_centre_x(bool b);
	void set_centre_y(bool b);
	void set_clear_float_x(bool b);
	void set_clear_float_y(bool b);
	void set_break_line(bool b);
	// Taking the flag from the focused widget moves the focus elsewhere.
	void set_accepts_focus(bool b);
	// Moves the widget to the end of p's children (p may be null).
	void set_parent(Cairn_Widget *p);

	Cairn_Widget *get_parent();
	const std::vector<Cairn_Widget *> &get_children();
	int get_x();
	int get_y();
	int get_width();
	int get_height();
	int get_padding_left();
	int get_padding_right();
	int get_padding_top();
	int get_padding_bottom();
	int get_offset_x();
	int get_offset_y();
	bool get_float_left();
	bool get_float_right();
	bool get_float_bottom();
	bool get_centre_x();
	bool get_centre_y();
	bool get_clear_float_x();
	bool get_clear_float_y();
	bool get_break_line();
	bool get_accepts_focus();

	// Placement of a floated or centred widget inside its parent.
	int get_right_pos();
	int get_bottom_pos();

	Cairn *layout_root;
	Cairn_Widget *parent;
	// The size rules, which init() leaves alone.
	bool fit_x = false, fit_y = false;
	bool fit_x_resolved = false, fit_y_resolved = false;
	bool use_relative_width = false, use_relative_height = false;
	float relative_width = 0.0f, relative_height = 0.0f;
	int width = 0, height = 0;
	std::vector<Cairn_Widget *> children;
	bool use_relative_padding_left, use_relative_padding_right;
	bool use_relative_padding_top, use_relative_padding_bottom;
	float relative_padding_left, relative_padding_right;
	float relative_padding_top, relative_padding_bottom;
	int padding_left, padding_right, padding_top, padding_bottom;
	bool float_left, float_right, float_bottom;
	bool centre_x, centre_y;
	bool accepts_focus;
	bool clear_float_x, clear_float_y;
	bool break_line;
	bool use_relative_position;
	int relative_x, relative_y;
	int offset_x, offset_y;
	int x, y;
	int calculated_width, calculated_height;
	int calculated_padding_left, calculated_padding_right;
	int calculated_padding_top, calculated_padding_bottom;
	Cairn_Widget *left_widget, *right_widget, *up_widget, *down_widget;
};

// The root of a layout: owns the main widget's tree, lays it out in an area
// of width by height, draws it, routes events and moves the focus.
class Cairn {
public:
	// Lays the tree out and picks the first focus. main may be null.
	Cairn(Cairn_Widget *main, int w, int h);
	~Cairn();
	Cairn(const Cairn &) = delete;
	Cairn &operator=(const Cairn &) = delete;

	void layout();
	void resize(int w, int h);
	void set_offset(int x, int y);

	void draw();
	void draw(Cairn_Widget *widget);
	void handle_event(Cairn_Event *event);
	// Broadcast to a subtree, pre-order.
	void handle_event(Cairn_Event *event, Cairn_Widget *widget);
	Cairn_Widget *get_event_owner(Cairn_Event *event);
	Cairn_Widget *get_event_owner(Cairn_Event *event, Cairn_Widget *widget);

	// Focuses the first widget of the subtree, pre-order, that accepts it.
	bool focus_something();
	bool focus_something(Cairn_Widget *widget);
	void find_focus(Cairn_Widget *start, Cairn_Widget *&best, Cairn_Widget *widget,
		int dx, int dy, int &best_distance, int &best_grade);
	void focus_distance(Cairn_Widget *start, Cairn_Widget *candidate, int dx, int dy,
		int &distance, int &grade);

	void set_focus(Cairn_Widget *widget);
	Cairn_Widget *get_focus();
	Cairn_Widget *get_main_widget();
	int get_width();
	int get_height();

	// The layout's steps.
	void reset_size(Cairn_Widget *widget);
	void set_sizes(Cairn_Widget *widget);
	// Answers how many fitted sizes are still pending.
	int set_positions(Cairn_Widget *widget, int x, int y);
	// Deletes a subtree, children first.
	void destroy(Cairn_Widget *widget);

	// The worst focus grade a move still accepts (0 in the beam, 1 in the
	// direction, 2 anywhere).
	static void set_focus_sloppiness(int sloppiness);

private:
	void move_focus(int direction);

	Cairn_Widget *main_widget;
	Cairn_Widget *focus;
	int width, height;
	int offset_x, offset_y;

	static int focus_sloppiness;
};

// The size and paddings, in pixels, of a widget laid out in parent (null
// for the main widget); any output may be null.
void cairn_get_size(Cairn_Widget *parent, Cairn_Widget *widget, int *width, int *height,
	int *padding_left, int *padding_right, int *padding_top, int *padding_bottom);

// A copy of the event whose mouse position is relative to the widget, or
// (-1, -1) when it lies outside.
Cairn_Event cairn_get_relative_event(Cairn_Widget *widget, Cairn_Event *event);

#endif
