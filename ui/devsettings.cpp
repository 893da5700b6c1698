#include "qel/ui/devsettings.h"

#include <algorithm>

#include "qel/assets/font.h"
#include "qel/core/quarn.h"
#include "qel/ui/cairn6.h"

namespace qel {
namespace gui {

namespace {

// Without an engine font a label has no size. The empty text measures -1,
// which would read as an unset width: it counts as 0.
int label_width(const std::string &text)
{
	return quarn::font ? std::max(0, quarn::font->get_text_width(text, true, true)) : 0;
}

} // namespace

DevSettings_Label::DevSettings_Label(std::string text) :
	Widget(label_width(text), quarn::font ? quarn::font->get_height() : 0),
	text(text)
{
}

void DevSettings_Label::set_text(std::string text)
{
	this->text = text;
	set_width(label_width(text));
}

std::string DevSettings_Label::get_text()
{
	return text;
}

void DevSettings_Label::draw()
{
	if (quarn::font) {
		quarn::font->draw(quarn::white, text, util::Point<float>{static_cast<float>(x), static_cast<float>(y)},
			true, false, true, false);
	}
}

DevSettings_GUI::DevSettings_GUI()
{
	Widget *main = new Widget(1.0f, 1.0f);
	list = new DevSettings_List();
	list->set_relative_position(5, 5);
	list->set_accepts_focus(true);
	list->set_parent(main);
	layout_root = new Cairn(main, quarn::screen_size.w, quarn::screen_size.h);
	layout_root->set_focus(list);
}

// The layout owns the list.
DevSettings_GUI::~DevSettings_GUI()
{
}

void DevSettings_GUI::update()
{
	if (list->is_done()) {
		exit();
	}
}

bool DevSettings_GUI::is_editing()
{
	return list->is_editing();
}

} // namespace gui
} // namespace qel
