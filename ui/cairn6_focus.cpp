#include "qel/ui/cairn6.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

bool is_mouse_event(int type)
{
	return type == CAIRN_MOUSE_DOWN || type == CAIRN_MOUSE_UP || type == CAIRN_MOUSE_AXIS;
}

} // namespace

Cairn_Event cairn_get_relative_event(Cairn_Widget *widget, Cairn_Event *event)
{
	Cairn_Event relative = *event;
	if (is_mouse_event(event->type)) {
		float x = event->mouse.x - widget->x;
		float y = event->mouse.y - widget->y;
		if (x < 0 || y < 0 || x >= widget->get_width() || y >= widget->get_height()) {
			x = -1;
			y = -1;
		}
		relative.mouse.x = x;
		relative.mouse.y = y;
	}
	return relative;
}

int Cairn::focus_sloppiness = 2;

void Cairn::draw()
{
	if (main_widget) {
		draw(main_widget);
	}
}

void Cairn::draw(Cairn_Widget *widget)
{
	widget->draw();
	for (size_t i = 0; i < widget->children.size(); i++) {
		draw(widget->children[i]);
	}
	widget->end_draw();
}

void Cairn::handle_event(Cairn_Event *event)
{
	if (!main_widget) {
		return;
	}
	if (event->type == CAIRN_MOUSE_DOWN) {
		Cairn_Widget *owner = get_event_owner(event);
		if (owner && owner->accepts_focus) {
			focus = owner;
		}
	}
	handle_event(event, main_widget);
	// Read after the broadcast: a widget that swallowed the event keeps the
	// focus from moving.
	if (event->type == CAIRN_FOCUS) {
		move_focus(event->focus.type);
	}
}

// The child list is read afresh at each step, so handlers may add or remove
// widgets.
void Cairn::handle_event(Cairn_Event *event, Cairn_Widget *widget)
{
	widget->handle_event(event);
	for (size_t i = 0; i < widget->children.size(); i++) {
		handle_event(event, widget->children[i]);
	}
}

Cairn_Widget *Cairn::get_event_owner(Cairn_Event *event)
{
	return main_widget ? get_event_owner(event, main_widget) : nullptr;
}

// Later children are drawn over earlier ones, so they are asked first.
Cairn_Widget *Cairn::get_event_owner(Cairn_Event *event, Cairn_Widget *widget)
{
	for (size_t i = widget->children.size(); i-- > 0;) {
		Cairn_Widget *owner = get_event_owner(event, widget->children[i]);
		if (owner) {
			return owner;
		}
	}
	if (event->type == CAIRN_UNKNOWN) {
		return nullptr;
	}
	if (is_mouse_event(event->type)) {
		float mx = event->mouse.x;
		float my = event->mouse.y;
		bool inside = widget->x <= mx && mx < widget->x + widget->calculated_width
			&& widget->y <= my && my < widget->y + widget->calculated_height;
		return inside ? widget : nullptr;
	}
	return widget == focus ? widget : nullptr;
}

bool Cairn::focus_something()
{
	return main_widget && focus_something(main_widget);
}

bool Cairn::focus_something(Cairn_Widget *widget)
{
	if (widget->accepts_focus) {
		focus = widget;
		return true;
	}
	for (size_t i = 0; i < widget->children.size(); i++) {
		if (focus_something(widget->children[i])) {
			return true;
		}
	}
	return false;
}

// Explicit links win. Otherwise the nearest widget of the best grade in
// the direction; when nothing lies in the direction at all, a widget in the
// beam turned a quarter clockwise is taken instead. Each pass is judged by
// its own grade.
void Cairn::move_focus(int direction)
{
	if (focus) {
		Cairn_Widget *link = nullptr;
		switch (direction) {
		case CAIRN_FOCUS_LEFT: link = focus->left_widget; break;
		case CAIRN_FOCUS_RIGHT: link = focus->right_widget; break;
		case CAIRN_FOCUS_UP: link = focus->up_widget; break;
		case CAIRN_FOCUS_DOWN: link = focus->down_widget; break;
		}
		if (link) {
			focus = link;
			return;
		}
	}
	Cairn_Widget *start = focus ? focus : main_widget;
	int dx = 0;
	int dy = 1;
	switch (direction) {
	case CAIRN_FOCUS_LEFT: dx = -1; dy = 0; break;
	case CAIRN_FOCUS_RIGHT: dx = 1; dy = 0; break;
	case CAIRN_FOCUS_UP: dx = 0; dy = -1; break;
	}
	Cairn_Widget *best = start;
	int distance = INT_MAX;
	int grade = 2;
	find_focus(start, best, main_widget, dx, dy, distance, grade);
	if (focus_sloppiness > 0 && grade == 2) {
		int turned_dx = 0;
		int turned_dy = 0;
		if (dx != 0) {
			turned_dy = dx;
		} else {
			turned_dx = dy == -1 ? 1 : -1;
		}
		Cairn_Widget *turned = start;
		int turned_distance = INT_MAX;
		int turned_grade = 2;
		find_focus(start, turned, main_widget, turned_dx, turned_dy, turned_distance, turned_grade);
		if (turned_grade == 0) {
			focus = turned;
			return;
		}
	}
	if (grade <= focus_sloppiness) {
		focus = best;
	}
}

void Cairn::find_focus(Cairn_Widget *start, Cairn_Widget *&best, Cairn_Widget *widget,
	int dx, int dy, int &best_distance, int &best_grade)
{
	if (widget->accepts_focus && widget != start) {
		int distance;
		int grade;
		focus_distance(start, widget, dx, dy, distance, grade);
		if (grade < best_grade || (grade == best_grade && distance < best_distance)) {
			best = widget;
			best_distance = distance;
			best_grade = grade;
		}
	}
	for (size_t i = 0; i < widget->children.size(); i++) {
		find_focus(start, best, widget->children[i], dx, dy, best_distance, best_grade);
	}
}

// Grade 0: the candidate meets the beam cast from the start's centre (as
// wide as the start) in the direction; 1: its centre lies in the direction;
// 2: anywhere else. The distance is between the centres.
void Cairn::focus_distance(Cairn_Widget *start, Cairn_Widget *candidate, int dx, int dy,
	int &distance, int &grade)
{
	const int reach = 1000000;
	int sx = start->x + start->calculated_width / 2;
	int sy = start->y + start->calculated_height / 2;
	int x1, x2, y1, y2;
	if (dx != 0) {
		x1 = sx;
		x2 = sx + dx * reach;
		y1 = start->y;
		y2 = start->y + start->calculated_height;
	} else {
		x1 = start->x;
		x2 = start->x + start->calculated_width;
		y1 = sy;
		y2 = sy + dy * reach;
	}
	int left = std::min(x1, x2);
	int right = std::max(x1, x2);
	int top = std::min(y1, y2);
	int bottom = std::max(y1, y2);
	int cx = (candidate->x + (candidate->x + candidate->calculated_width)) / 2;
	int cy = (candidate->y + (candidate->y + candidate->calculated_height)) / 2;
	int64_t ddx = cx - sx;
	int64_t ddy = cy - sy;
	distance = static_cast<int>(static_cast<float>(std::sqrt(static_cast<double>(ddx * ddx + ddy * ddy))));
	if (right > candidate->x && left < candidate->x + candidate->calculated_width
		&& bottom > candidate->y && top < candidate->y + candidate->calculated_height) {
		grade = 0;
	} else if ((dx < 0 && cx < sx) || (dx > 0 && cx > sx) || (dy < 0 && cy < sy) || (dy > 0 && cy > sy)) {
		grade = 1;
	} else {
		grade = 2;
	}
}

void Cairn::set_focus_sloppiness(int sloppiness)
{
	focus_sloppiness = sloppiness;
}
