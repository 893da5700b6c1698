#ifndef QEL_UI_INPUT_STATE_H
#define QEL_UI_INPUT_STATE_H

#include <cstdint>
#include <vector>

#include <SDL2/SDL.h>

// The input module's state, shared by its controller, repeat and focus
// halves.
namespace qel {
namespace input {
namespace internal {

// One held controller button or stick direction.
struct Joy_Repeat {
	bool is_button;
	int button;
	int axis;
	int direction;
	Uint32 start_time;
	bool fired; // a repeat went out in the current window
	bool due;   // a stick repeat went out and is not yet a focus event
};

// One open game controller.
struct Joystick {
	SDL_Haptic *haptic;
	SDL_GameController *controller;
	SDL_Joystick *sdl_joystick;
	int id;
	int family;
	std::vector<Joy_Repeat> repeats;
};

// One held mouse button or touch.
struct Mouse_Button_Repeat {
	bool is_touch;
	int button;
	int64_t finger_id;
	float x, y; // game-screen coordinates
	Uint32 start_time;
	bool fired;
};

extern std::vector<Joystick> joysticks;
extern int num_joysticks;
extern std::vector<Mouse_Button_Repeat> mouse_button_repeats;

// Null when no open controller has that instance id.
Joystick *find_joystick(int id);
// Opens what came and closes what went since the last scan.
void scan_controllers();
// Sends the repeats whose window has come.
void send_repeats();

} // namespace internal
} // namespace input
} // namespace qel

#endif
