#ifndef QEL_UI_INPUT_H
#define QEL_UI_INPUT_H

#include <string>

#include <SDL2/SDL.h>

#include "qel/ui/cairn_event.h"

namespace qel {
namespace input {

// Controller families, which name and colour the buttons.
enum {
	JOYSTICK_GENERIC = 0,
	JOYSTICK_NINTENDO = 1,
	JOYSTICK_PLAYSTATION = 2,
	JOYSTICK_XBOX_ONE = 3
};

// A focus event that remembers the key or controller event it replaced.
class Focus_Event : public Cairn_Event {
public:
	Focus_Event();
	~Focus_Event() override;

	struct Replaced_Keyboard {
		int code;
		bool is_repeat;
	};
	struct Replaced_Joystick {
		int id;
		int button;
		int axis;
		float value;
		bool is_repeat;
	};

	int replaced_type;
	// replaced_keyboard for a key event (type 1), else replaced_joystick.
	union {
		Replaced_Keyboard replaced_keyboard;
		Replaced_Joystick replaced_joystick;
	};
};

bool start();
void end();
// Notices controllers that came or went, then sends the due repeats.
void update();
// Repeat bookkeeping; controller events of controllers that are not open
// become CAIRN_UNKNOWN.
void handle_event(Cairn_Event *event);
bool convert_to_focus_event(Cairn_Event *event, Focus_Event *focus);
void convert_focus_to_original(Cairn_Event *event);
void drop_repeats(bool joysticks, bool mouse);
// A negative index rumbles every controller.
void rumble(unsigned ms, int index);
bool is_joystick_connected();
int get_num_joysticks();
int get_controller_index(int id);
int get_controller_id(int index);
SDL_Joystick *get_sdl_joystick(int id);
SDL_GameController *get_sdl_gamecontroller(int id);
bool system_has_touchscreen();
bool system_has_keyboard();
std::string get_joystick_button_name(int button);
std::string get_joystick_button_colour_code(int button);
// Closes every controller; the mouse repeats stay.
void reset();

} // namespace input
} // namespace qel

#endif
