/*
 * Sizes and places a tree of Cairn_Widget inside the area of a Cairn root. cairn_get_size resolves
 * one widget's paddings and size against its parent's computed size, or against the root's area
 * for the main widget; a size is fixed pixels, a fraction of the reference, or a negative fraction
 * that shares what its siblings leave. Cairn::layout clears every computed size, then repeats
 * three steps: size the main widget, run set_sizes down the tree, and run set_positions, which
 * flows children into lines and fits widgets that size to their content. get_right_pos and
 * get_bottom_pos give floated and centred children their offsets. Most setters only store a value,
 * so it shows only after the next layout, resize or set_offset.
 */
#include "qel/ui/cairn6.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// Every fraction becomes pixels this way: a single-precision product,
// truncated toward zero.
int fraction_of(int pixels, float fraction)
{
	// For 301 pixels at 0.5 the product 150.5 becomes 150; at -0.5 over 3 pixels, -1.5 becomes -1.
	return static_cast<int>(static_cast<float>(pixels) * fraction);
}

// A relative padding is a fraction of the reference: the parent's width for left and right, its
// height for top and bottom.
int padding_in(bool relative, float fraction, int pixels, int reference)
{
	return relative ? fraction_of(reference, fraction) : pixels;
}

int horizontal_padding(Cairn_Widget *w, int ref_w)
{
	return padding_in(w->use_relative_padding_left, w->relative_padding_left, w->padding_left, ref_w)
		+ padding_in(w->use_relative_padding_right, w->relative_padding_right, w->padding_right, ref_w);
}

int vertical_padding(Cairn_Widget *w, int ref_h)
{
	return padding_in(w->use_relative_padding_top, w->relative_padding_top, w->padding_top, ref_h)
		+ padding_in(w->use_relative_padding_bottom, w->relative_padding_bottom, w->padding_bottom, ref_h);
}

int total_width(Cairn_Widget *w)
{
	// Reads only the calculated fields, so it reflects what the last cairn_get_size stored; init()
	// leaves calculated_width at -1 and the paddings at 0.
	return w->calculated_padding_left + w->calculated_width + w->calculated_padding_right;
}

int total_height(Cairn_Widget *w)
{
	return w->calculated_padding_top + w->calculated_height + w->calculated_padding_bottom;
}

bool shares_rest_of_line(Cairn_Widget *w)
{
	// A negative relative width marks a widget that takes the share -relative_width of what the
	// line leaves; such siblings count as 0 wide for one another.
	return w->use_relative_width && w->relative_width < 0;
}

bool shares_rest_of_column(Cairn_Widget *w)
{
	return w->use_relative_height && w->relative_height < 0;
}

int width_in(Cairn_Widget *parent, Cairn_Widget *widget, int ref_w);

// What is left of the line for m among its siblings. A child in the flow is
// compared with the reference width at twice its width, and the walk starts
// the line over each time that overflows before m was seen.
int rest_of_line(Cairn_Widget *parent, Cairn_Widget *m, int ref_w)
{
	// Example: ref_w 100 with A (30 wide, in flow), m, then B (50 wide, in flow). A moves pos to
	// 30 and is tested at 60; m adds nothing; B moves pos to 80 and is tested at 130, which
	// overflows after m, so 100 - 80 = 20 is left.
	int pos = 0;
	bool seen = false;
	for (Cairn_Widget *k : parent->children) {
		int w = 0;
		if (k == m) {
			seen = true;
		} else if (!shares_rest_of_line(k)) {
			w = width_in(parent, k, ref_w);
		}
		int end = pos + w;
		if (!k->float_right && !k->centre_x && !k->use_relative_position) {
			pos = end;
			end = pos + w;
		}
		if (end > ref_w) {
			if (seen) {
				break;
			}
			pos = 0;
		}
	}
	return ref_w - pos;
}

int height_in(Cairn_Widget *parent, Cairn_Widget *widget, int ref_w, int ref_h);

// What is left of the column for m: the reference height less the height
// of the line the walk stops on.
int rest_of_column(Cairn_Widget *parent, Cairn_Widget *m, int ref_w, int ref_h)
{
	// A wrap is judged on a single width, but an in-flow sibling is still tested at twice its
	// width as in rest_of_line. Example: ref_w 100, ref_h 200, A (40 wide, 30 high) then m: the
	// line stays 30 high, so 170 is left.
	int pos = 0;
	int line = 0;
	bool seen = false;
	for (Cairn_Widget *k : parent->children) {
		int w = 0;
		int h = 0;
		if (k == m) {
			seen = true;
		} else {
			w = width_in(parent, k, ref_w);
			if (!shares_rest_of_column(k)) {
				h = height_in(parent, k, ref_w, ref_h);
			}
		}
		bool wraps = pos + w > ref_w;
		line = wraps ? h : std::max(line, h);
		int end = pos + w;
		// A right float that wraps starts the new line at its own width and skips the end test
		// below.
		if (k->float_right) {
			if (wraps) {
				if (seen) {
					return ref_h - line;
				}
				pos = w;
				continue;
			}
		} else if (!k->centre_x && !k->use_relative_position) {
			pos = end;
			end = pos + w;
		}
		if (end < ref_w) {
			continue;
		}
		if (seen) {
			return ref_h - line;
		}
		// A line filled exactly starts empty and 0 high; one that overflows carries the
		// overflowing sibling's width into the next line.
		if (end == ref_w) {
			line = 0;
			pos = 0;
		} else {
			pos = w;
		}
	}
	return ref_h - line;
}

int width_in(Cairn_Widget *parent, Cairn_Widget *widget, int ref_w)
{
	// A size stored by an earlier pass wins, so a widget is sized once per layout after
	// reset_size.
	if (widget->calculated_width >= 0) {
		return widget->calculated_width;
	}
	if (!widget->use_relative_width) {
		return widget->width;
	}
	float f = widget->relative_width;
	if (f >= 0) {
		// Example: ref_w 200 at 0.5 with 10 pixels of padding on each side gives 100 - 20 = 80; a
		// fixed width keeps its padding outside it instead.
		return fraction_of(ref_w, f) - horizontal_padding(widget, ref_w);
	}
	int rest = rest_of_line(parent, widget, ref_w);
	// No room left gives 0, never a negative width.
	return rest > 0 ? fraction_of(rest, -f) : 0;
}

int height_in(Cairn_Widget *parent, Cairn_Widget *widget, int ref_w, int ref_h)
{
	if (widget->calculated_height >= 0) {
		return widget->calculated_height;
	}
	if (!widget->use_relative_height) {
		return widget->height;
	}
	float f = widget->relative_height;
	if (f >= 0) {
		return fraction_of(ref_h, f) - vertical_padding(widget, ref_h);
	}
	int rest = rest_of_column(parent, widget, ref_w, ref_h);
	return rest > 0 ? fraction_of(rest, -f) : 0;
}

// Centring groups: centred vertically, else floated to the bottom, else
// the rest.
enum { GROUP_VERTICAL, GROUP_BOTTOM, GROUP_NORMAL };

// The values index the three sums in get_right_pos.
int centring_group(Cairn_Widget *w)
{
	if (w->centre_y) {
		return GROUP_VERTICAL;
	}
	return w->float_bottom ? GROUP_BOTTOM : GROUP_NORMAL;
}

} // namespace

void cairn_get_size(Cairn_Widget *parent, Cairn_Widget *widget, int *width, int *height,
	int *padding_left, int *padding_right, int *padding_top, int *padding_bottom)
{
	// Without a parent or a layout_root the reference stays 0 by 0. A parent's width field stands
	// in until its own size is computed.
	int ref_w = 0;
	int ref_h = 0;
	if (parent) {
		ref_w = parent->calculated_width >= 0 ? parent->calculated_width : parent->width;
		ref_h = parent->calculated_height >= 0 ? parent->calculated_height : parent->height;
	} else if (widget->layout_root) {
		ref_w = widget->layout_root->get_width();
		ref_h = widget->layout_root->get_height();
	}
	// Any output pointer may be null; only the ones given are written.
	int left = padding_in(widget->use_relative_padding_left, widget->relative_padding_left,
		widget->padding_left, ref_w);
	int right = padding_in(widget->use_relative_padding_right, widget->relative_padding_right,
		widget->padding_right, ref_w);
	int top = padding_in(widget->use_relative_padding_top, widget->relative_padding_top,
		widget->padding_top, ref_h);
	int bottom = padding_in(widget->use_relative_padding_bottom, widget->relative_padding_bottom,
		widget->padding_bottom, ref_h);
	int w;
	int h;
	if (parent) {
		w = width_in(parent, widget, ref_w);
		h = height_in(parent, widget, ref_w, ref_h);
	} else {
		// The main widget fills the area whatever its own rules say.
		w = ref_w - (left + right);
		// Example: a 640-wide area with 10 pixels of padding on each side gives the main widget
		// 620.
		h = ref_h - (top + bottom);
	}
	if (width) {
		*width = w;
	}
	if (height) {
		*height = h;
	}
	if (padding_left) {
		*padding_left = left;
	}
	if (padding_right) {
		*padding_right = right;
	}
	if (padding_top) {
		*padding_top = top;
	}
	if (padding_bottom) {
		*padding_bottom = bottom;
	}
}

// Widgets

Cairn_Widget::Cairn_Widget(int w, int h) :
	width(w),
	height(h)
{
	// init() follows the initializer list and touches none of width, height, their relative forms
	// or the fit flags, so the values set here survive.
	init();
}

Cairn_Widget::Cairn_Widget(float w, float h) :
	use_relative_width(true),
	use_relative_height(true),
	relative_width(w),
	relative_height(h)
{
	init();
}

Cairn_Widget::Cairn_Widget(int w, float h) :
	use_relative_height(true),
	relative_height(h),
	width(w)
{
	init();
}

Cairn_Widget::Cairn_Widget(float w, int h) :
	use_relative_width(true),
	relative_width(w),
	height(h)
{
	init();
}

// FIT_X fits the width and fixes the height at n; any other Fit fits the height and fixes the
// width at n.
Cairn_Widget::Cairn_Widget(Fit f, int n) :
	fit_x(f == FIT_X),
	fit_y(f != FIT_X),
	width(f == FIT_X ? 0 : n),
	height(f == FIT_X ? n : 0)
{
	init();
}

// As above, but the fixed side is the fraction v of the reference.
Cairn_Widget::Cairn_Widget(Fit f, float v) :
	fit_x(f == FIT_X),
	fit_y(f != FIT_X),
	use_relative_width(f != FIT_X),
	use_relative_height(f == FIT_X),
	relative_width(f == FIT_X ? 0.0f : v),
	relative_height(f == FIT_X ? v : 0.0f)
{
	init();
}

Cairn_Widget::Cairn_Widget() :
	fit_x(true),
	fit_y(true)
{
	init();
}

Cairn_Widget::~Cairn_Widget()
{
}

void Cairn_Widget::draw()
{
}

void Cairn_Widget::end_draw()
{
}

void Cairn_Widget::handle_event(Cairn_Event *)
{
}

void Cairn_Widget::resize()
{
}

// x, y and the calculated sizes at -1 mark a widget not yet laid out; children, fit_x_resolved and
// fit_y_resolved are not set here.
void Cairn_Widget::init()
{
	layout_root = nullptr;
	parent = nullptr;
	use_relative_padding_left = use_relative_padding_right = false;
	use_relative_padding_top = use_relative_padding_bottom = false;
	relative_padding_left = relative_padding_right = 0.0f;
	relative_padding_top = relative_padding_bottom = 0.0f;
	padding_left = padding_right = padding_top = padding_bottom = 0;
	float_left = float_right = float_bottom = false;
	centre_x = centre_y = false;
	accepts_focus = false;
	clear_float_x = clear_float_y = false;
	break_line = false;
	use_relative_position = false;
	relative_x = relative_y = 0;
	offset_x = offset_y = 0;
	x = y = -1;
	calculated_width = calculated_height = -1;
	calculated_padding_left = calculated_padding_right = 0;
	calculated_padding_top = calculated_padding_bottom = 0;
	left_widget = right_widget = up_widget = down_widget = nullptr;
}

// The int overloads make a size fixed and the float ones make it relative, so set_width(1) and
// set_width(1.0f) differ.
void Cairn_Widget::set_width(int w)
{
	width = w;
	use_relative_width = false;
}

void Cairn_Widget::set_height(int h)
{
	height = h;
	use_relative_height = false;
}

void Cairn_Widget::set_width(float w)
{
	relative_width = w;
	use_relative_width = true;
}

void Cairn_Widget::set_height(float h)
{
	relative_height = h;
	use_relative_height = true;
}

void Cairn_Widget::set_padding_left(int p)
{
	padding_left = p;
	use_relative_padding_left = false;
}

void Cairn_Widget::set_padding_right(int p)
{
	padding_right = p;
	use_relative_padding_right = false;
}

void Cairn_Widget::set_padding_top(int p)
{
	padding_top = p;
	use_relative_padding_top = false;
}

void Cairn_Widget::set_padding_bottom(int p)
{
	padding_bottom = p;
	use_relative_padding_bottom = false;
}

void Cairn_Widget::set_padding_left(float p)
{
	relative_padding_left = p;
	use_relative_padding_left = true;
}

void Cairn_Widget::set_padding_right(float p)
{
	relative_padding_right = p;
	use_relative_padding_right = true;
}

void Cairn_Widget::set_padding_top(float p)
{
	relative_padding_top = p;
	use_relative_padding_top = true;
}

void Cairn_Widget::set_padding_bottom(float p)
{
	relative_padding_bottom = p;
	use_relative_padding_bottom = true;
}

// Sets all four sides through the fixed setters, clearing any relative padding.
void Cairn_Widget::set_padding(int p)
{
	set_padding_left(p);
	set_padding_right(p);
	set_padding_top(p);
	set_padding_bottom(p);
}

void Cairn_Widget::set_padding(float p)
{
	set_padding_left(p);
	set_padding_right(p);
	set_padding_top(p);
	set_padding_bottom(p);
}

void Cairn_Widget::set_relative_position(int rx, int ry)
{
	use_relative_position = true;
	relative_x = rx;
	relative_y = ry;
}

void Cairn_Widget::set_offset_x(int ox)
{
	offset_x = ox;
}

void Cairn_Widget::set_offset_y(int oy)
{
	offset_y = oy;
}

void Cairn_Widget::set_left_widget(Cairn_Widget *w)
{
	left_widget = w;
}

void Cairn_Widget::set_right_widget(Cairn_Widget *w)
{
	right_widget = w;
}

void Cairn_Widget::set_up_widget(Cairn_Widget *w)
{
	up_widget = w;
}

void Cairn_Widget::set_down_widget(Cairn_Widget *w)
{
	down_widget = w;
}

void Cairn_Widget::set_float_left(bool b)
{
	float_left = b;
}

void Cairn_Widget::set_float_right(bool b)
{
	float_right = b;
}

void Cairn_Widget::set_float_bottom(bool b)
{
	float_bottom = b;
}

void Cairn_Widget::set_centre_x(bool b)
{
	centre_x = b;
}

void Cairn_Widget::set_centre_y(bool b)
{
	centre_y = b;
}

void Cairn_Widget::set_clear_float_x(bool b)
{
	clear_float_x = b;
}

void Cairn_Widget::set_clear_float_y(bool b)
{
	clear_float_y = b;
}

void Cairn_Widget::set_break_line(bool b)
{
	break_line = b;
}

void Cairn_Widget::set_accepts_focus(bool b)
{
	accepts_focus = b;
	// Only a widget already laid out has a layout_root; when it holds the focus, the focus goes to
	// the first widget in depth-first order that accepts it.
	if (!b && layout_root && layout_root->get_focus() == this) {
		layout_root->focus_something();
	}
}

void Cairn_Widget::set_parent(Cairn_Widget *p)
{
	// Re-parenting to the same parent moves the widget to the end of the child list, and so to the
	// end of the flow and of the drawing order.
	if (parent) {
		std::vector<Cairn_Widget *> &list = parent->children;
		auto it = std::find(list.begin(), list.end(), this);
		if (it != list.end()) {
			list.erase(it);
		}
	}
	parent = p;
	if (p) {
		p->children.push_back(this);
	}
}

Cairn_Widget *Cairn_Widget::get_parent()
{
	return parent;
}

const std::vector<Cairn_Widget *> &Cairn_Widget::get_children()
{
	return children;
}

int Cairn_Widget::get_x()
{
	return x;
}

int Cairn_Widget::get_y()
{
	return y;
}

int Cairn_Widget::get_width()
{
	// Before a layout this is the declared width, which may not be meaningful for a relative or
	// fitted widget.
	return calculated_width >= 0 ? calculated_width : width;
}

int Cairn_Widget::get_height()
{
	return calculated_height >= 0 ? calculated_height : height;
}

int Cairn_Widget::get_padding_left()
{
	return calculated_padding_left;
}

int Cairn_Widget::get_padding_right()
{
	return calculated_padding_right;
}

int Cairn_Widget::get_padding_top()
{
	return calculated_padding_top;
}

int Cairn_Widget::get_padding_bottom()
{
	return calculated_padding_bottom;
}

int Cairn_Widget::get_offset_x()
{
	return offset_x;
}

int Cairn_Widget::get_offset_y()
{
	return offset_y;
}

bool Cairn_Widget::get_float_left()
{
	return float_left;
}

bool Cairn_Widget::get_float_right()
{
	return float_right;
}

bool Cairn_Widget::get_float_bottom()
{
	return float_bottom;
}

bool Cairn_Widget::get_centre_x()
{
	return centre_x;
}

bool Cairn_Widget::get_centre_y()
{
	return centre_y;
}

bool Cairn_Widget::get_clear_float_x()
{
	return clear_float_x;
}

bool Cairn_Widget::get_clear_float_y()
{
	return clear_float_y;
}

bool Cairn_Widget::get_break_line()
{
	return break_line;
}

bool Cairn_Widget::get_accepts_focus()
{
	return accepts_focus;
}

// Right-floated widgets stack leftwards from the right edge; centred ones
// are centred as a group with the centred siblings of their class, a group
// that a clear_float_x sibling closes.
int Cairn_Widget::get_right_pos()
{
	// Left floats, widgets in the flow and the main widget get 0 here; set_positions adds line_x
	// for the ones in the flow.
	if (float_left || (!float_right && !centre_x) || !parent) {
		return 0;
	}
	int ref_w;
	// The reference is the parent's own size as computed against the grandparent, without the
	// parent's paddings.
	cairn_get_size(parent->parent, parent, &ref_w, nullptr, nullptr, nullptr, nullptr, nullptr);
	int groups[3] = {0, 0, 0};
	int mine = centring_group(this);
	int floats = 0;
	int offset = 0;
	bool found = false;
	bool stopped = false;
	for (Cairn_Widget *k : parent->children) {
		int group = centring_group(k);
		// A clear before this widget restarts the sums; one after it freezes the centred group
		// sums. The test comes before the k == this check, so a clear on this widget also restarts
		// them.
		if (k->clear_float_x) {
			if (found) {
				stopped = true;
			} else {
				floats = 0;
				groups[group] = 0;
				if (group == mine) {
					offset = 0;
				}
			}
		}
		if (k == this) {
			if (float_right) {
				break;
			}
			offset = groups[mine];
			if (!stopped) {
				groups[mine] += total_width(this);
			}
			found = true;
		} else if (k->float_right) {
			floats += total_width(k);
		} else if (k->centre_x && !stopped && !(k->float_bottom && centre_x && float_bottom)) {
			groups[group] += total_width(k);
		}
	}
	if (float_right) {
		// Example: ref_w 300, right floats before it 50 wide in all, its own total 40: x = 300 -
		// 90 = 210.
		return ref_w - (total_width(this) + floats);
	}
	// Example: ref_w 301, group widths 40 and 60 with this widget second: offset 40, so 301 - 150
	// - 50 + 40 = 141.
	return ref_w - ref_w / 2 - groups[mine] / 2 + offset;
}

// Bottom-floated widgets stack upwards from the bottom edge until a
// clear_float_y sibling.
int Cairn_Widget::get_bottom_pos()
{
	if ((!float_bottom && !centre_y) || !parent) {
		return 0;
	}
	int ref_h;
	cairn_get_size(parent->parent, parent, nullptr, &ref_h, nullptr, nullptr, nullptr, nullptr);
	int mine = total_height(this);
	if (centre_y) {
		// Example: ref_h 201 and a total height of 51 give 201 - 100 - 25 = 76.
		return ref_h - ref_h / 2 - mine / 2;
	}
	int below = 0;
	for (Cairn_Widget *k : parent->children) {
		if (k->clear_float_y) {
			below = 0;
		}
		if (k == this) {
			break;
		}
		if (k->float_bottom) {
			below += total_height(k);
		}
	}
	// Only bottom floats before this widget and since the last clear_float_y stack under it.
	return ref_h - (mine + below);
}

// The layout root

Cairn::Cairn(Cairn_Widget *main, int w, int h) :
	main_widget(main),
	focus(nullptr),
	width(w),
	height(h),
	offset_x(0),
	offset_y(0)
{
	// Laying out here gives every widget its layout_root and position before any event or focus
	// change.
	layout();
	focus_something();
}

Cairn::~Cairn()
{
	if (main_widget) {
		// The main widget and every descendant are deleted, children first, so each must come from
		// new and belong to no other tree.
		destroy(main_widget);
	}
}

void Cairn::destroy(Cairn_Widget *widget)
{
	for (Cairn_Widget *child : widget->children) {
		destroy(child);
	}
	delete widget;
}

// Repeated while fitted sizes were resolved in the pass: the next pass sizes
// their parents from them. Sizes computed once stay for the later passes.
void Cairn::layout()
{
	if (!main_widget) {
		return;
	}
	Cairn_Widget *m = main_widget;
	// Done once, outside the loop: later passes keep the sizes of earlier ones, including fitted
	// sizes.
	reset_size(m);
	int pending;
	// Example: a fitted widget inside another: pass one fits the inner (the outer passes on 2),
	// pass two fits the outer, pass three returns 0. Each pass fits at least one waiting widget,
	// so the loop ends.
	do {
		m->layout_root = this;
		cairn_get_size(nullptr, m, &m->calculated_width, &m->calculated_height,
			&m->calculated_padding_left, &m->calculated_padding_right,
			&m->calculated_padding_top, &m->calculated_padding_bottom);
		for (size_t i = 0; i < m->children.size(); i++) {
			set_sizes(m->children[i]);
		}
		// The root's padding and offset start the tree, so set_offset shifts every position.
		pending = set_positions(m, m->calculated_padding_left + offset_x,
			m->calculated_padding_top + offset_y);
	} while (pending != 0);
}

void Cairn::resize(int w, int h)
{
	width = w;
	height = h;
	layout();
}

void Cairn::set_offset(int x, int y)
{
	offset_x = x;
	offset_y = y;
	layout();
}

void Cairn::reset_size(Cairn_Widget *widget)
{
	widget->calculated_width = -1;
	widget->calculated_height = -1;
	widget->fit_x_resolved = false;
	widget->fit_y_resolved = false;
	// Marks the whole tree as unsized and unfitted, so a resize recomputes everything.
	for (Cairn_Widget *child : widget->children) {
		reset_size(child);
	}
}

void Cairn::set_sizes(Cairn_Widget *widget)
{
	widget->layout_root = this;
	// A size already stored comes back unchanged, but paddings are recomputed against the current
	// reference.
	cairn_get_size(widget->parent, widget, &widget->calculated_width, &widget->calculated_height,
		&widget->calculated_padding_left, &widget->calculated_padding_right,
		&widget->calculated_padding_top, &widget->calculated_padding_bottom);
	for (size_t i = 0; i < widget->children.size(); i++) {
		set_sizes(widget->children[i]);
	}
}

// Children flow left to right in lines as wide as the widget with its own
// paddings (unlimited while its width is still to be fitted). Left and right
// floats, centred and relatively placed children take no room on the line;
// bottom floats and vertically centred ones add nothing to its height.
int Cairn::set_positions(Cairn_Widget *widget, int px, int py)
{
	// Offsets reach the children through the x and y passed down, so an offset moves the whole
	// subtree.
	widget->x = px + widget->offset_x;
	widget->y = py + widget->offset_y;
	// A width still to be fitted sets no line limit, so everything stays on lines broken only by
	// break_line.
	int limit = widget->fit_x && !widget->fit_x_resolved ? INT_MAX : total_width(widget);
	int line_x = 0;
	int line_height = 0;
	int lines_height = 0;
	int widest = 0;
	int pending = 0;
	for (size_t i = 0; i < widget->children.size(); i++) {
		Cairn_Widget *k = widget->children[i];
		int kx;
		int ky;
		int extent = 0;
		int k_height = 0;
		if (k->use_relative_position) {
			kx = k->relative_x;
			ky = k->relative_y;
		} else {
			int k_width = total_width(k);
			k_height = total_height(k);
			// Widened so line_x + k_width can't overflow int when the limit is INT_MAX.
			if (static_cast<int64_t>(line_x) + k_width > limit || k->break_line) {
				lines_height += line_height;
				line_x = 0;
				line_height = 0;
				// extent is where the line ends after k; widest keeps the longest for fitting.
				extent = k_width;
			} else {
				extent = line_x + k_width;
			}
			widest = std::max(widest, extent);
			// Floats take their whole x from get_right_pos; a centred child adds line_x to its
			// centred offset.
			kx = k->get_right_pos() + (k->float_left || k->float_right ? 0 : line_x);
			ky = k->get_bottom_pos() + (k->float_bottom ? 0 : lines_height);
		}
		pending = std::max(pending, set_positions(k, widget->x + k->calculated_padding_left + kx,
			widget->y + k->calculated_padding_top + ky));
		// Only children in the flow move line_x, though a float that overflows still starts a new
		// line.
		if (!k->float_left && !k->float_right && !k->centre_x && !k->use_relative_position) {
			line_x = extent;
		}
		if (!k->float_bottom && !k->centre_y && !k->use_relative_position) {
			line_height = std::max(line_height, k_height);
		}
	}
	if (widget->fit_x && !widget->fit_x_resolved) {
		if (pending == 0) {
			widget->calculated_width = widest;
			widget->fit_x_resolved = true;
			if (widget->fit_y && !widget->fit_y_resolved) {
				widget->calculated_height = lines_height + line_height;
				widget->fit_y_resolved = true;
			}
			pending = 1;
		} else {
			pending++;
		}
	} else if (widget->fit_y && !widget->fit_y_resolved) {
		if (pending == 0) {
			widget->calculated_height = lines_height + line_height;
			widget->fit_y_resolved = true;
			pending = 1;
		} else {
			pending++;
		}
	}
	// Called on every pass, after the widget and all its children are placed.
	widget->resize();
	return pending;
}

void Cairn::set_focus(Cairn_Widget *widget)
{
	// Takes any widget, whether or not it accepts focus.
	focus = widget;
}

Cairn_Widget *Cairn::get_focus()
{
	return focus;
}

Cairn_Widget *Cairn::get_main_widget()
{
	return main_widget;
}

int Cairn::get_width()
{
	// The area given at construction or by the last resize.
	return width;
}

int Cairn::get_height()
{
	return height;
}
