#ifndef QEL_UI_DEVSETTINGS_H
#define QEL_UI_DEVSETTINGS_H

#include <string>

#include <SDL2/SDL.h>

#include "qel/core/types.h"
#include "qel/core/json.h"
#include "qel/ui/gui.h"
#include "qel/ui/widgets.h"

namespace qel {
namespace gui {

// One line of text in the engine font, sized to it.
class DevSettings_Label : public Widget {
public:
	explicit DevSettings_Label(std::string text);

	// The width follows the text; the height stays.
	void set_text(std::string text);
	std::string get_text();

	void draw() override;

	std::string text;
};

// Browses and edits qel::quarn::quarn_json: names on the left, values on
// the right; containers are entered and left with activation and ESC.
class DevSettings_List : public Widget {
public:
	DevSettings_List();

	void draw() override;
	void handle_event(Cairn_Event *event) override;

	bool is_editing();
	bool is_done();
	// The visible rows for the current node.
	void set_nr();
	// Stores a number typed with a controller into the selected child.
	void set_value(std::string text);
	void save_edit();
	void insert_text(const char *text);
	// Keeps the cursor inside the value column.
	void set_edit_offset();
	void draw_text_clamped(SDL_Color colour, std::string text, util::Point<float> position, int width);
	void draw_text_scroll(SDL_Color colour, std::string text, util::Point<float> position, int width);
	void draw_edit(std::string text, util::Point<float> position, int width);

	int top;
	int selected;
	bool editing;
	util::JSON::Node *current;
	std::string edit_text;
	int rows;
	int row_height;
	Uint32 scroll_start;
	int edit_offset;
	int cursor;
	int value_width;
	bool done;

private:
	util::JSON::Node *selected_node();
	void activate(bool from_controller);
	void enter(util::JSON::Node *node);
	void edit_key(int code, bool from_controller);
	void browse_key(int code, bool from_controller);
	void accept_text(const char *text);
};

// The overlay: the settings list over the game; it closes when the list is
// left at its root.
class DevSettings_GUI : public GUI {
public:
	DevSettings_GUI();
	~DevSettings_GUI() override;

	void update() override;
	bool is_editing();

	DevSettings_List *list;
};

// What the number-entry screen hands its callback when it closes.
struct DevSettings_NumGetter_Result {
	std::string text;
	void *data;
};

// Number entry with a controller: a strip of characters to pick from.
class DevSettings_NumGetter_GUI : public GUI {
public:
	DevSettings_NumGetter_GUI(std::string caption, std::string text, bool allow_decimal,
		void (*callback)(void *), void *data);
	~DevSettings_NumGetter_GUI() override;

	void handle_event(Cairn_Event *event) override;
	// The characters, the highlighted one in yellow and the rest in white.
	std::string get_character_text();

	DevSettings_Label *caption_label;
	DevSettings_Label *value_label;
	DevSettings_Label *chars_label;
	void (*callback)(void *);
	void *data;
	int selection;
	bool allow_decimal;

private:
	std::string characters();
};

// Stores a DevSettings_NumGetter_Result's text into the selected child of
// the list its data points to.
void joystick_edit_callback(void *result);

} // namespace gui
} // namespace qel

#endif
