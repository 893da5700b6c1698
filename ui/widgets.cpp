/*
 * Base widget that fills its laid-out rectangle with a background colour, which is transparent by
 * default. draw skips fully transparent backgrounds and widgets whose root is not the main widget
 * of the topmost GUI, so screens underneath do not show through. It draws under the default screen
 * projection and then restores the caller's matrices, so later drawing keeps its own transform.
 */
#include "qel/ui/widgets.h"

#include <glm/glm.hpp>

#include "qel/core/quarn.h"
#include "qel/gfx/primitives.h"
#include "qel/gfx/screen.h"
#include "qel/ui/gui.h"

namespace qel {
namespace gui {

namespace {

// Widgets of screens below the top one stay hidden.
bool belongs_to_top_screen(Cairn_Widget *widget)
{
	// When no GUI is open, every widget draws.
	if (quarn::guis.empty()) {
		return true;
	}
	Cairn_Widget *root = widget;
	while (root->get_parent()) {
		root = root->get_parent();
	}
	GUI *top = quarn::guis.back();
	return top && top->layout_root && top->layout_root->get_main_widget() == root;
}

} // namespace

Widget::Widget(int w, int h) : Cairn_Widget(w, h), background(quarn::transparent) {}
Widget::Widget(float w, float h) : Cairn_Widget(w, h), background(quarn::transparent) {}
Widget::Widget(int w, float h) : Cairn_Widget(w, h), background(quarn::transparent) {}
Widget::Widget(float w, int h) : Cairn_Widget(w, h), background(quarn::transparent) {}
Widget::Widget(Fit f, int n) : Cairn_Widget(f, n), background(quarn::transparent) {}
Widget::Widget(Fit f, float v) : Cairn_Widget(f, v), background(quarn::transparent) {}
Widget::Widget() : Cairn_Widget(), background(quarn::transparent) {}

void Widget::start()
{
	// start resets the background, dropping any colour set before it.
	background = quarn::transparent;
}

void Widget::draw()
{
	if (background.a == 0 || !belongs_to_top_screen(this)) {
		return;
	}
	// Saved here and restored after the rectangle is drawn.
	glm::mat4 modelview, proj;
	gfx::get_matrices(modelview, proj);
	gfx::set_default_projection(quarn::screen_size, quarn::screen_offset, quarn::scale);
	gfx::update_projection();
	gfx::draw_filled_rectangle(background, util::Point<float>{static_cast<float>(x), static_cast<float>(y)},
		util::Size<float>{static_cast<float>(calculated_width), static_cast<float>(calculated_height)});
	gfx::set_matrices(modelview, proj);
	gfx::update_projection();
}

} // namespace gui
} // namespace qel
