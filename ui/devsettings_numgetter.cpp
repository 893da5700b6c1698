/*
 * A modal screen for entering a number with a controller. It shows a dimmed full-screen backdrop
 * and a centred box holding the caption, the value built so far, and the allowed characters with
 * one highlighted. Left and right focus moves the highlight with wrap-around. Button 0 or Return
 * appends the highlighted character, and button 2 or Backspace removes the last one. Button 1 or
 * Escape hands the text to the callback and closes the screen. joystick_edit_callback routes that
 * text back to the opening DevSettings_List through set_value.
 */
#include "qel/ui/devsettings.h"

#include <algorithm>

#include "qel/core/quarn.h"
#include "qel/core/strings.h"
#include "qel/ui/cairn6.h"

namespace qel {
namespace gui {

namespace {

// The palette's entries nearest to white and to yellow, as colour codes.
std::string palette_code(int (*distance)(const SDL_Color &))
{
	// Ties keep the lowest index. The code is "|" plus two uppercase hex digits, so index 15 gives
	// "|0F".
	int best = 0;
	for (int i = 1; i < 256; i++) {
		if (distance(quarn::palette[i]) < distance(quarn::palette[best])) {
			best = i;
		}
	}
	return util::uppercase(util::string_printf("|%02x", best));
}

int from_white(const SDL_Color &c)
{
	// The largest shortfall of any channel from 255, so pure white scores 0.
	return std::max({255 - c.r, 255 - c.g, 255 - c.b});
}

int from_yellow(const SDL_Color &c)
{
	// The distance from full red and green, or the amount of blue, whichever is larger;
	// (255,255,0) scores 0.
	return std::max(255 - std::min(c.r, c.g), static_cast<int>(c.b));
}

} // namespace

DevSettings_NumGetter_GUI::DevSettings_NumGetter_GUI(std::string caption, std::string text, bool allow_decimal,
	void (*callback)(void *), void *data) :
	callback(callback),
	data(data),
	selection(0),
	allow_decimal(allow_decimal)
{
	Widget *main = new Widget(1.0f, 1.0f);
	// Half-transparent black over the whole screen.
	main->background = SDL_Color{0, 0, 0, 128};
	Widget *box = new Widget(150, 60);
	box->set_centre_x(true);
	box->set_centre_y(true);
	box->background = quarn::interface_bg;
	box->set_parent(main);

	caption_label = new DevSettings_Label(caption);
	caption_label->set_centre_x(true);
	caption_label->set_padding_top(5);
	caption_label->set_parent(box);

	value_label = new DevSettings_Label(text);
	value_label->set_centre_x(true);
	// The paddings 5, 20 and 35 stack the three labels inside the 60-pixel box.
	value_label->set_padding_top(20);
	value_label->set_clear_float_x(true);
	value_label->set_parent(box);

	chars_label = new DevSettings_Label(get_character_text());
	chars_label->set_centre_x(true);
	chars_label->set_padding_top(35);
	chars_label->set_clear_float_x(true);
	chars_label->set_parent(box);

	layout_root = new Cairn(main, quarn::screen_size.w, quarn::screen_size.h);
}

// The layout owns the labels.
DevSettings_NumGetter_GUI::~DevSettings_NumGetter_GUI()
{
}

std::string DevSettings_NumGetter_GUI::characters()
{
	// The minus sign and point are ordinary choices, and their position in the value is not
	// checked.
	return allow_decimal ? "0123456789-." : "0123456789-";
}

std::string DevSettings_NumGetter_GUI::get_character_text()
{
	std::string chars = characters();
	std::string white = palette_code(from_white);
	std::string yellow = palette_code(from_yellow);
	// The selected character is wrapped in the yellow code and then the white one. For example,
	// selection 2 colours "01" white, "2" yellow and "3456789-" white.
	return white + chars.substr(0, selection) + yellow + chars[selection] + white + chars.substr(selection + 1);
}

void DevSettings_NumGetter_GUI::handle_event(Cairn_Event *event)
{
	// Closing: the result was handed over once already.
	if (transitioning_out) {
		return;
	}
	bool key = event->type == CAIRN_KEY_DOWN;
	bool button = event->type == CAIRN_JOY_DOWN;
	// There are 11 characters, or 12 when a decimal is allowed.
	int n = static_cast<int>(characters().size());
	std::string value = value_label->get_text();
	if ((key && event->keyboard.code == SDLK_RETURN) || (button && event->joystick.button == 0)) {
		value_label->set_text(value + characters()[selection]);
	}
	else if ((key && event->keyboard.code == SDLK_BACKSPACE) || (button && event->joystick.button == 2)) {
		// Nothing happens on an empty value, not even a relayout.
		if (value.empty()) {
			return;
		}
		value_label->set_text(value.substr(0, value.size() - 1));
	}
	else if ((key && event->keyboard.code == SDLK_ESCAPE) || (button && event->joystick.button == 1)) {
		// The result lives on the stack only for the duration of the callback.
		DevSettings_NumGetter_Result result{value, data};
		if (callback) {
			callback(&result);
		}
		// exit sets transitioning_out, so the check at the top ignores every later event.
		exit();
		return;
	}
	else if (event->type == CAIRN_FOCUS && event->focus.type == CAIRN_FOCUS_RIGHT) {
		// Wraps around: with 11 characters, Right from 10 gives 0 and Left from 0 gives 10.
		selection = (selection + 1) % n;
		chars_label->set_text(get_character_text());
	}
	else if (event->type == CAIRN_FOCUS && event->focus.type == CAIRN_FOCUS_LEFT) {
		selection = (selection + n - 1) % n;
		chars_label->set_text(get_character_text());
	}
	else {
		return;
	}
	// A label's text changed, and with it the label's width, so the box is laid out again.
	layout_root->layout();
}

void joystick_edit_callback(void *result)
{
	DevSettings_NumGetter_Result *r = static_cast<DevSettings_NumGetter_Result *>(result);
	// data must be the DevSettings_List that activate passed in.
	static_cast<DevSettings_List *>(r->data)->set_value(r->text);
}

} // namespace gui
} // namespace qel
