/*
 * A list widget for browsing and editing the engine's JSON settings tree. It shows the children of
 * one node at a time, with the name on the left and the value in a column a quarter of the maximum
 * width on the right. Focus events and controller buttons 0 and 1 are turned into key presses.
 * Return enters a container, flips a bool, or starts or commits inline editing; from a controller
 * it instead opens a number screen whose callback returns through set_value. Every write happens
 * under Audio_Lock. Escape at the root sets done, which DevSettings_GUI::update polls before it
 * exits.
 */
#include "qel/ui/devsettings.h"

#include <algorithm>
#include <cstdlib>

#include "audio/context.h"
#include "qel/assets/font.h"
#include "qel/core/json.h"
#include "qel/core/quarn.h"
#include "qel/core/strings.h"
#include "qel/gfx/notifications.h"
#include "qel/gfx/primitives.h"
#include "qel/gfx/render_state.h"
#include "qel/ui/cairn6.h"
#include "ui/devsettings_text.h"

namespace qel {
namespace gui {

namespace {

typedef util::JSON::Node Node;

const std::string ellipsis = "...";

// Returns null when no settings document is loaded, and the callers below allow for that.
Node *root_node()
{
	return quarn::quarn_json ? quarn::quarn_json->get_root() : nullptr;
}

// The child count is capped at devsettings_num_rows and never goes negative. For example, 40
// children with a limit of 12 give 12 rows.
int visible_rows(Node *node)
{
	int n = node ? static_cast<int>(node->children.size()) : 0;
	return std::max(0, std::min(n, quarn::devsettings_num_rows));
}

int font_row_height()
{
	// Adds one pixel of gap below each line of text; without a font the height is 0.
	return quarn::font ? quarn::font->get_height() + 1 : 0;
}

int text_width(const std::string &text)
{
	return quarn::font ? quarn::font->get_text_width(text, true, true) : 0;
}

void draw_text(SDL_Color colour, const std::string &text, util::Point<float> position)
{
	// Uses quarn::font without checking it, so every caller tests the font first.
	quarn::font->draw(colour, text, position, true, false, true, false);
}

bool is_container(Node *node)
{
	// Containers are told apart only by the placeholder text in their value.
	return node->value == "[hash]" || node->value == "[array]";
}

// A setting no engine variable is bound to keeps the kind of its text.
bool is_unbound(Node *node)
{
	return node->type == Node::TYPE_UNKNOWN;
}

bool is_quoted(Node *node)
{
	// Only the leading character is checked for a quote.
	return node->value.size() >= 2 && node->value[0] == '"';
}

bool is_unbound_bare(Node *node)
{
	return is_unbound(node) && !is_quoted(node);
}

bool is_text(Node *node)
{
	return node->type == Node::TYPE_STRING || (is_unbound(node) && is_quoted(node));
}

// The engine divides by these: zero or less is never stored.
bool must_be_positive(Node *node)
{
	// Matches a setting by the address of the engine variable bound to the node.
	return node->userdata == &quarn::logic_rate || node->userdata == &quarn::tile_size
		|| node->userdata == &quarn::devsettings_num_rows;
}

bool is_digit(char c)
{
	return c >= '0' && c <= '9';
}

// A bare value ends at these when the document is read again.
bool fits_bare_value(unsigned char c)
{
	// Rejects space, control characters and the JSON delimiters listed.
	return c > ' ' && c != '"' && c != ',' && c != ']' && c != '}';
}

// The audio thread reads some settings (the volumes): every change is made
// with it held off.
using audio::internal::Audio_Lock;

// Empty text is ignored and the old value is kept. Otherwise the node's trigger, if it has one,
// runs after the value is stored.
void store_bare(Node *node, const std::string &text)
{
	if (text.empty()) {
		return;
	}
	node->value = text;
	if (node->trigger) {
		node->trigger->run();
	}
}

void store_int(Node *node, int v)
{
	// A refused value leaves the stored one untouched.
	if (must_be_positive(node) && v <= 0) {
		return;
	}
	node->set_int(v);
}

void store_double(Node *node, double v)
{
	if (must_be_positive(node) && v <= 0.0) {
		return;
	}
	node->set_double(v);
}

void relayout_top_screen()
{
	// After the row count changes, the topmost screen on the stack is laid out again, and that
	// screen may not own this list.
	if (!quarn::guis.empty() && quarn::guis.back() && quarn::guis.back()->layout_root) {
		quarn::guis.back()->layout_root->layout();
	}
}

} // namespace

// The height is the row height times the root's visible rows, and the value column gets a quarter
// of the maximum width.
DevSettings_List::DevSettings_List() :
	Widget(quarn::devsettings_max_width, font_row_height() * visible_rows(root_node())),
	top(0),
	selected(0),
	editing(false),
	current(root_node()),
	rows(visible_rows(current)),
	row_height(font_row_height()),
	scroll_start(quarn::get_ticks()),
	edit_offset(0),
	cursor(0),
	value_width(quarn::devsettings_max_width / 4),
	done(false)
{
	// The background stays transparent because draw paints its own background.
	background = quarn::transparent;
}

bool DevSettings_List::is_editing()
{
	return editing;
}

bool DevSettings_List::is_done()
{
	return done;
}

void DevSettings_List::set_nr()
{
	rows = visible_rows(current);
}

Node *DevSettings_List::selected_node()
{
	// Returns null when there is no current node, the list is empty, or the selection is out of
	// range.
	if (!current || selected < 0 || selected >= static_cast<int>(current->children.size())) {
		return nullptr;
	}
	return current->children[selected];
}

// Stores text coming back from the number screen. The text is not validated: atof and atoi give 0
// for input such as "-", and store_int then refuses that 0 for positive-only settings. A byte
// keeps only its low 8 bits, so "300" stores 44.
void DevSettings_List::set_value(std::string text)
{
	Node *node = selected_node();
	if (!node) {
		return;
	}
	Audio_Lock lock;
	if (node->type == Node::TYPE_DOUBLE) {
		// The value passes through float, so only float precision survives.
		store_double(node, static_cast<float>(atof(text.c_str())));
	}
	else if (node->type == Node::TYPE_BYTE) {
		node->set_byte(static_cast<unsigned char>(atoi(text.c_str()) & 0xff));
	}
	else if (is_unbound_bare(node)) {
		store_bare(node, text);
	}
	else if (is_unbound(node)) {
		node->set_string(text);
	}
	else {
		store_int(node, atoi(text.c_str()));
	}
}

// Commits the inline editor's text. Unlike set_value, a double is not narrowed to float, and a
// bound string or a quoted unbound value goes to set_string.
void DevSettings_List::save_edit()
{
	Node *node = selected_node();
	if (!node) {
		return;
	}
	Audio_Lock lock;
	if (node->type == Node::TYPE_DOUBLE) {
		store_double(node, atof(edit_text.c_str()));
	}
	else if (node->type == Node::TYPE_BYTE) {
		node->set_byte(static_cast<unsigned char>(atoi(edit_text.c_str()) & 0xff));
	}
	else if (node->type == Node::TYPE_INT) {
		store_int(node, atoi(edit_text.c_str()));
	}
	else if (is_unbound_bare(node)) {
		store_bare(node, edit_text);
	}
	else {
		node->set_string(edit_text);
	}
}

void DevSettings_List::insert_text(const char *text)
{
	std::string s = text;
	int old_offset = edit_offset;
	// Inserts the text at the cursor and puts the cursor after it; the view offset never moves
	// left on insertion.
	edit_text = edit_text.substr(0, cursor) + s + edit_text.substr(cursor);
	cursor += static_cast<int>(s.size());
	set_edit_offset();
	edit_offset = std::max(old_offset, edit_offset);
}

// Scrolls the edit view so the cursor stays visible. If the text from the offset to the cursor is
// narrower than value_width, nothing changes. Otherwise the loop walks back from the cursor to the
// first tail at least value_width-2 wide and starts the view one character after it. For example,
// with 6-pixel characters, a width of 60 and the cursor at 20, it stops at o=10 and sets the
// offset to 11.
void DevSettings_List::set_edit_offset()
{
	if (cursor <= edit_offset || text_width(edit_text.substr(edit_offset, cursor - edit_offset)) < value_width) {
		return;
	}
	for (int o = cursor - 1; o >= 1; o--) {
		if (text_width(edit_text.substr(o, cursor - o)) >= value_width - 2) {
			edit_offset = o + 1;
			return;
		}
	}
	// Used when no tail is wide enough, and never moves the offset below 1.
	edit_offset = 1;
}

namespace internal {

// A one-character text that is too wide skips the loop and returns only the ellipsis.
std::string clamp_text(const std::string &text, int width)
{
	if (text.empty() || text_width(text) <= width) {
		return text;
	}
	for (size_t n = text.size() - 1; n >= 1; n--) {
		std::string clamped = text.substr(0, n) + ellipsis;
		if (text_width(clamped) <= width) {
			return clamped;
		}
	}
	return ellipsis;
}

// The cycle lasts k*200+2000 ms. The first 1000 ms show the start, then the view moves one
// character every 200 ms, then the tail holds for 1000 ms. With k=5 the period is 3000 ms: phase
// 1500 gives s=2, and phase 2300 is at the end with s=5.
std::string scroll_text(const std::string &text, int width, Uint32 elapsed, int *shift)
{
	*shift = 0;
	if (text.empty() || text_width(text) <= width) {
		return text;
	}
	int length = static_cast<int>(text.size());
	// k is the first start index whose tail fits between two ellipses; if no tail fits, it stays
	// at the full length.
	int k = length;
	for (int i = 0; i < length; i++) {
		if (text_width(ellipsis + text.substr(i) + ellipsis) <= width) {
			k = i;
			break;
		}
	}
	Uint32 phase = elapsed % (static_cast<Uint32>(k) * 200 + 2000);
	bool at_end = phase >= static_cast<Uint32>(k) * 200 + 1000;
	int s = phase < 1000 ? 0 : at_end ? k : static_cast<int>((phase - 1000) / 200);
	std::string piece;
	if (at_end) {
		piece = text.substr(s);
	}
	else {
		// Picks the longest run from s that fits strictly inside the width with an ellipsis on
		// both sides; piece stays empty if none fits.
		for (int n = length - s - 1; n >= 1; n--) {
			if (text_width(ellipsis + text.substr(s, n) + ellipsis) < width) {
				piece = text.substr(s, n);
				break;
			}
		}
	}
	// With no leading ellipsis at the start, the text is pushed right by the ellipsis width plus
	// one, so it sits where it does in later phases.
	if (s > 0) {
		piece = ellipsis + piece;
	}
	else {
		*shift = text_width(ellipsis) + 1;
	}
	return at_end ? piece : piece + ellipsis;
}

} // namespace internal

void DevSettings_List::draw_text_clamped(SDL_Color colour, std::string text, util::Point<float> position, int width)
{
	if (!text.empty() && quarn::font) {
		draw_text(colour, internal::clamp_text(text, width), position);
	}
}

void DevSettings_List::draw_text_scroll(SDL_Color colour, std::string text, util::Point<float> position, int width)
{
	if (text.empty() || !quarn::font) {
		return;
	}
	int shift;
	// scroll_start is reset whenever the selection moves, so scrolling restarts at the first
	// character.
	std::string piece = internal::scroll_text(text, width, quarn::get_ticks() - scroll_start, &shift);
	position.x += static_cast<float>(shift);
	draw_text(colour, piece, position);
}

void DevSettings_List::draw_edit(std::string text, util::Point<float> position, int width)
{
	if (!quarn::font) {
		return;
	}
	// Both bounds are clamped to the text length, and end is never below offset.
	int offset = std::min(edit_offset, static_cast<int>(text.size()));
	int end = std::max(offset, std::min(cursor, static_cast<int>(text.size())));
	gfx::draw_filled_rectangle(quarn::interface_edit_bg, util::Point<float>{position.x, position.y + 1.0f},
		util::Size<float>{static_cast<float>(width), static_cast<float>(row_height - 2)});
	// The scissor clips the text to the edit box and is removed after the cursor is drawn.
	gfx::set_scissor(static_cast<int>(position.x), static_cast<int>(position.y) + 1, width, row_height - 2);
	draw_text(quarn::interface_edit_fg, text.substr(offset), util::Point<float>{position.x + 1.0f, position.y});
	// The cursor is drawn one pixel after the visible text that lies between the offset and the
	// cursor.
	float cx = position.x + 1.0f + static_cast<float>(text_width(text.substr(offset, end - offset)) + 1);
	gfx::draw_line(quarn::interface_bg, util::Point<float>{cx, position.y + 2.0f},
		util::Point<float>{cx, position.y + static_cast<float>(row_height - 4)}, 1.0f);
	gfx::unset_scissor();
}

void DevSettings_List::draw()
{
	if (!quarn::font || !current) {
		return;
	}
	const int w = quarn::devsettings_max_width;
	const int r = row_height;
	const float fx = static_cast<float>(x);
	gfx::draw_primitives_start();
	gfx::draw_filled_rectangle(quarn::interface_bg, util::Point<float>{fx, static_cast<float>(y)},
		util::Size<float>{static_cast<float>(w), static_cast<float>(rows * r)});
	// The highlight is drawn only when the selection is valid; its row is selected minus top.
	if (selected_node()) {
		gfx::draw_filled_rectangle(quarn::interface_highlight,
			util::Point<float>{fx, static_cast<float>(y + (selected - top) * r)},
			util::Size<float>{static_cast<float>(w), static_cast<float>(r)});
	}
	gfx::draw_primitives_end();

	const int count = static_cast<int>(current->children.size());
	// Stops at whichever comes first, the visible row count or the last child.
	for (int i = 0; i < rows && top + i < count; i++) {
		Node *node = current->children[top + i];
		std::string name = util::remove_quotes(node->key);
		// Refreshes each value from its bound variable before it is shown.
		node->update_value();
		std::string value = util::remove_quotes(node->value);
		float row_y = static_cast<float>(y + i * r);
		util::Point<float> name_pos{fx + 1.0f, row_y};
		util::Point<float> value_pos{fx + static_cast<float>(w - value_width - 2), row_y};
		// The name gets the width left after the value column, less 8 pixels of gap.
		int name_width = w - value_width - 8;
		if (top + i == selected) {
			draw_text_scroll(quarn::interface_text, name, name_pos, name_width);
			if (editing) {
				draw_edit(edit_text, value_pos, value_width);
			}
			else {
				draw_text_scroll(quarn::interface_text, value, value_pos, value_width + 2);
			}
		}
		else {
			draw_text_clamped(quarn::interface_text, name, name_pos, name_width);
			draw_text_clamped(quarn::interface_text, value, value_pos, value_width);
		}
	}
}

void DevSettings_List::enter(Node *node)
{
	current = node;
	set_nr();
	relayout_top_screen();
	top = 0;
	selected = 0;
}

// The order of the checks decides the action: container, read-only, bool, committing an edit, then
// starting an edit from a keyboard or opening the number screen from a controller. A text node
// activated from a controller does nothing.
void DevSettings_List::activate(bool from_controller)
{
	Node *node = selected_node();
	if (!node) {
		return;
	}
	node->update_value();
	if (is_container(node)) {
		enter(node);
	}
	else if (node->readonly) {
		gfx::add_notification("Read only...");
	}
	else if (node->type == Node::TYPE_BOOL) {
		Audio_Lock lock;
		node->set_bool(!node->as_bool());
	}
	else if (editing) {
		save_edit();
		editing = false;
	}
	else if (!from_controller) {
		editing = true;
		// Text values are edited without their quotes, with the cursor at the end.
		edit_text = is_text(node) ? util::remove_quotes(node->value) : node->value;
		edit_offset = 0;
		cursor = static_cast<int>(edit_text.size());
		if (!edit_text.empty()) {
			set_edit_offset();
		}
	}
	else if (!is_text(node)) {
		std::string text;
		bool decimal = node->type == Node::TYPE_DOUBLE;
		if (node->type == Node::TYPE_DOUBLE) {
			// %f shows six decimal places.
			text = util::string_printf("%f", static_cast<float>(node->as_double()));
		}
		else if (node->type == Node::TYPE_BYTE) {
			text = util::itos(node->as_byte());
		}
		else if (is_unbound(node)) {
			// An unbound value is passed as its raw text and may take a decimal point.
			text = node->value;
			decimal = true;
		}
		else {
			text = util::itos(node->as_int());
		}
		// The list passes itself as the callback data, so the list must outlive the number screen.
		quarn::guis.push_back(new DevSettings_NumGetter_GUI(node->key, text, decimal, joystick_edit_callback, this));
	}
}

void DevSettings_List::edit_key(int code, bool from_controller)
{
	int length = static_cast<int>(edit_text.size());
	if (code == SDLK_RETURN) {
		// Return commits through activate's editing branch; Escape below drops the edit without
		// storing it.
		activate(from_controller);
	}
	else if (code == SDLK_ESCAPE) {
		editing = false;
	}
	else if (code == SDLK_BACKSPACE) {
		if (cursor > 0) {
			edit_text.erase(cursor - 1, 1);
			cursor--;
			// The view steps back when the cursor moves before its first visible character.
			if (cursor < edit_offset) {
				edit_offset--;
			}
		}
	}
	else if (code == SDLK_DELETE) {
		if (cursor < length) {
			edit_text.erase(cursor, 1);
		}
	}
	else if (code == SDLK_LEFT) {
		if (cursor > 0) {
			cursor--;
			if (cursor < edit_offset) {
				edit_offset = cursor;
			}
		}
	}
	else if (code == SDLK_RIGHT) {
		if (cursor < length) {
			cursor++;
			int old_offset = edit_offset;
			set_edit_offset();
			// The view only ever moves right on a Right key press.
			edit_offset = std::max(old_offset, edit_offset);
		}
	}
}

void DevSettings_List::browse_key(int code, bool from_controller)
{
	int count = current ? static_cast<int>(current->children.size()) : 0;
	if (code == quarn::key_u) {
		if (selected > 0) {
			selected--;
			if (selected < top) {
				top = selected;
			}
		}
		// scroll_start is reset even when the selection cannot move, which restarts the name
		// scrolling.
		scroll_start = quarn::get_ticks();
	}
	else if (code == quarn::key_d) {
		if (selected < count - 1) {
			selected++;
			// top moves by one to keep the selection on the last visible row.
			if (selected - top >= rows) {
				top++;
			}
		}
		scroll_start = quarn::get_ticks();
	}
	else if (code == SDLK_RETURN) {
		activate(from_controller);
	}
	else if (code == SDLK_ESCAPE) {
		if (current && current->parent) {
			enter(current->parent);
		}
		else {
			done = true;
		}
	}
}

// Every byte is judged, so a multi-byte text cannot slip a refused one in.
void DevSettings_List::accept_text(const char *text)
{
	Node *node = selected_node();
	if (!node || !text[0]) {
		return;
	}
	// A point already in the edit text counts, so a double gets at most one point across old and
	// new text.
	bool has_point = edit_text.find('.') != std::string::npos;
	for (const char *p = text; *p; p++) {
		char c = *p;
		bool ok;
		if (is_text(node)) {
			ok = c != '"';
		}
		else if (is_unbound_bare(node)) {
			ok = fits_bare_value(static_cast<unsigned char>(c));
		}
		else if (node->type == Node::TYPE_DOUBLE && c == '.') {
			ok = !has_point;
			has_point = true;
		}
		else {
			ok = is_digit(c);
		}
		// One refused byte drops the whole input.
		if (!ok) {
			return;
		}
	}
	insert_text(text);
}

void DevSettings_List::handle_event(Cairn_Event *event)
{
	bool from_controller = false;
	// Focus moves become simulated arrow key presses, with down as the default.
	if (event->type == CAIRN_FOCUS) {
		int code = SDLK_DOWN;
		switch (event->focus.type) {
		case CAIRN_FOCUS_RIGHT: code = SDLK_RIGHT; break;
		case CAIRN_FOCUS_UP: code = SDLK_UP; break;
		case CAIRN_FOCUS_LEFT: code = SDLK_LEFT; break;
		default: break;
		}
		event->type = CAIRN_KEY_DOWN;
		event->simulated = true;
		event->keyboard.code = code;
	}
	else if (event->type == CAIRN_JOY_DOWN) {
		// Only button 0 (Return) and button 1 (Escape) are used. from_controller makes Return open
		// the number screen instead of inline editing.
		if (event->joystick.button != 0 && event->joystick.button != 1) {
			return;
		}
		event->type = CAIRN_KEY_DOWN;
		event->simulated = true;
		event->keyboard.code = event->joystick.button == 0 ? SDLK_RETURN : SDLK_ESCAPE;
		from_controller = true;
	}

	if (event->type == CAIRN_KEY_DOWN) {
		if (editing) {
			edit_key(event->keyboard.code, from_controller);
		}
		else {
			browse_key(event->keyboard.code, from_controller);
		}
	}
	else if (event->type == CAIRN_TEXT && editing) {
		// The buffer is one byte longer than the event's text, so it always ends in a terminator.
		char text[sizeof(event->text) + 1] = {};
		std::copy(event->text, event->text + sizeof(event->text), text);
		accept_text(text);
	}
}

} // namespace gui
} // namespace qel
