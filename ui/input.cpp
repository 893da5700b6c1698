/*
 * Keeps the list of open game controllers in step with what SDL reports, and answers queries about
 * them by instance id or by list position. start resets the shared state, reads the two stick
 * thresholds from the command line, installs the GUI hooks and runs a first scan. update must then
 * be called regularly: it rescans controllers and sends the repeats of held inputs. Controllers
 * are listed in SDL's device order, and the first one's family picks the button names and colours.
 * reset closes every controller and clears the scan, so the next scan reopens all present devices.
 */
#include "qel/ui/input.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "qel/core/quarn.h"
#include "qel/core/util.h"
#include "ui/gui_hooks.h"
#include "ui/input_state.h"

namespace qel {
namespace input {

namespace internal {

std::vector<Joystick> joysticks;
int num_joysticks = 0;
std::vector<Mouse_Button_Repeat> mouse_button_repeats;

} // namespace internal

using namespace internal;

namespace {

// -1 until system_has_touchscreen first asks SDL, then 1 or 0; neither start nor reset clears it.
int touchscreen_answer = -1;
// The device instance ids of the last scan, those left out included.
std::vector<int> scanned_ids;

// Returns the number after the option, or the default when the option is absent or is the last
// argument; "+joystick-activate-threshold 0.9" gives 0.9, and atof turns a non-number into 0.
float threshold_arg(const char *option, float default_value)
{
	int i = util::check_args(quarn::argc, quarn::argv, option);
	if (i >= 0 && i + 1 < quarn::argc) {
		return static_cast<float>(atof(quarn::argv[i + 1]));
	}
	return default_value;
}

// The name is upper-cased and searched for substrings in a fixed order, so "Nintendo Switch Pro
// Controller" gives JOYSTICK_NINTENDO; a null name is treated as empty and gives JOYSTICK_GENERIC.
int family_of(const char *name)
{
	std::string s = name ? name : "";
	for (char &c : s) {
		c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
	}
	auto has = [&s](std::initializer_list<const char *> parts) {
		for (const char *p : parts) {
			if (s.find(p) != std::string::npos) {
				return true;
			}
		}
		return false;
	};
	if (has({"PS2", "PS3", "PS4", "PLAYSTATION", "DUALSHOCK"})) {
		return JOYSTICK_PLAYSTATION;
	}
	if (has({"NINTENDO", "SWITCH"})) {
		return JOYSTICK_NINTENDO;
	}
	if (has({"XBOX ONE", "X-BOX ONE"})) {
		return JOYSTICK_XBOX_ONE;
	}
	return JOYSTICK_GENERIC;
}

// The haptic device is opened from this controller's joystick, so it is closed first.
void close(Joystick &j)
{
	if (j.haptic) {
		SDL_HapticClose(j.haptic);
	}
	SDL_GameControllerClose(j.controller);
}

void open_haptic(Joystick &j)
{
	// Cleared first so close never sees a stale pointer when haptics are missing or fail to open;
	// rumble and gain failures are only logged and the device stays open.
	j.haptic = nullptr;
	if (!SDL_JoystickIsHaptic(j.sdl_joystick)) {
		util::infomsg("Joystick does not have haptics\n");
		return;
	}
	util::infomsg("Joystick has haptics.\n");
	j.haptic = SDL_HapticOpenFromJoystick(j.sdl_joystick);
	if (!j.haptic) {
		util::infomsg("Haptic init failed: %s.\n", SDL_GetError());
		return;
	}
	if (SDL_HapticRumbleInit(j.haptic) != 0) {
		util::infomsg("Can't init rumble effect: %s\n", SDL_GetError());
	}
	if (SDL_HapticSetGain(j.haptic, 100) != 0) {
		util::infomsg("Can't set haptic gain: %s\n", SDL_GetError());
	}
}

// False when the device is left out.
bool open(int index, Joystick &j)
{
	// index is the position in SDL's device list, not an instance id.
	j.controller = SDL_GameControllerOpen(index);
	if (!j.controller) {
		util::infomsg("Error opening game controller: %s\n", SDL_GetError());
		return false;
	}
	j.family = family_of(SDL_GameControllerName(j.controller));
	j.sdl_joystick = SDL_GameControllerGetJoystick(j.controller);
	// Devices with fewer than five buttons are closed and left out, but their ids stay in
	// scanned_ids, so they are not tried again until the device list changes.
	if (SDL_JoystickNumButtons(j.sdl_joystick) < 5) {
		SDL_GameControllerClose(j.controller);
		return false;
	}
	j.id = SDL_JoystickInstanceID(j.sdl_joystick);
	open_haptic(j);
	return true;
}

int current_family()
{
	// Generic when no controller is open.
	return joysticks.empty() ? JOYSTICK_GENERIC : joysticks[0].family;
}

} // namespace

namespace internal {

Joystick *find_joystick(int id)
{
	for (Joystick &j : joysticks) {
		if (j.id == id) {
			return &j;
		}
	}
	return nullptr;
}

// The count alone would miss one controller unplugged and another plugged
// between two scans, so the devices are matched by instance id.
void scan_controllers()
{
	int n = SDL_NumJoysticks();
	std::vector<int> ids;
	for (int i = 0; i < n; i++) {
		ids.push_back(SDL_JoystickGetDeviceInstanceID(i));
	}
	// Returns early when the device list is unchanged.
	if (n == num_joysticks && ids == scanned_ids) {
		return;
	}
	scanned_ids = ids;
	// The callback fires only on the change from some devices to none.
	if (num_joysticks != 0 && n == 0 && quarn::joystick_disconnect_callback) {
		quarn::joystick_disconnect_callback();
	}
	num_joysticks = n;

	// Controllers still listed are moved aside and the ones that went are closed.
	std::vector<Joystick> kept;
	for (Joystick &j : joysticks) {
		if (std::find(ids.begin(), ids.end(), j.id) == ids.end()) {
			close(j);
		}
		else {
			kept.push_back(std::move(j));
		}
	}
	joysticks.clear();
	// Rebuilt in SDL order, reusing kept controllers and opening only new ids: before [3,5] and
	// now [5,7] closes 3, keeps 5 and opens 7, giving [5,7].
	for (int i = 0; i < n; i++) {
		auto k = std::find_if(kept.begin(), kept.end(), [&](const Joystick &j) { return j.id == ids[i]; });
		if (k != kept.end()) {
			joysticks.push_back(std::move(*k));
			continue;
		}
		Joystick j{};
		if (open(i, j)) {
			joysticks.push_back(std::move(j));
		}
	}
}

} // namespace internal

bool start()
{
	// Activate is above deactivate, so a stick near the edge does not flicker between pushed and
	// released.
	quarn::joystick_activate_threshold = threshold_arg("+joystick-activate-threshold", 0.8f);
	quarn::joystick_deactivate_threshold = threshold_arg("+joystick-deactivate-threshold", 0.75f);
	// Empties the lists so the first scan opens every present device.
	joysticks.clear();
	num_joysticks = 0;
	scanned_ids.clear();
	mouse_button_repeats.clear();
	gui::internal::install_hooks();
	scan_controllers();
	return true;
}

void end()
{
	reset();
}

void reset()
{
	for (Joystick &j : joysticks) {
		close(j);
	}
	joysticks.clear();
	num_joysticks = 0;
	scanned_ids.clear();
}

void update()
{
	scan_controllers();
	send_repeats();
}

void rumble(unsigned ms, int index)
{
	// A negative index rumbles every controller; otherwise index is a list position, not an
	// instance id.
	for (int i = 0; i < static_cast<int>(joysticks.size()); i++) {
		if (index < 0 || index == i) {
			SDL_GameControllerRumble(joysticks[i].controller, 0x7777, 0x7777, ms);
		}
	}
}

bool is_joystick_connected()
{
	return !joysticks.empty();
}

int get_num_joysticks()
{
	return static_cast<int>(joysticks.size());
}

int get_controller_index(int id)
{
	// Gives -1 for an unknown id; positions can shift after any scan.
	for (size_t i = 0; i < joysticks.size(); i++) {
		if (joysticks[i].id == id) {
			return static_cast<int>(i);
		}
	}
	return -1;
}

int get_controller_id(int index)
{
	if (index < 0 || index >= get_num_joysticks()) {
		// 0 when the index is out of range.
		return 0;
	}
	return joysticks[index].id;
}

SDL_Joystick *get_sdl_joystick(int id)
{
	Joystick *j = find_joystick(id);
	return j ? j->sdl_joystick : nullptr;
}

SDL_GameController *get_sdl_gamecontroller(int id)
{
	Joystick *j = find_joystick(id);
	return j ? j->controller : nullptr;
}

bool system_has_touchscreen()
{
	if (touchscreen_answer < 0) {
		touchscreen_answer = SDL_GetNumTouchDevices() > 0;
	}
	return touchscreen_answer != 0;
}

// No tablet mode here, so a forced tablet has no keyboard.
bool system_has_keyboard()
{
	return !quarn::force_tablet;
}

std::string get_joystick_button_name(int button)
{
	// Rows are indexed by the family value, so their order must follow the JOYSTICK_ family
	// constants.
	static const char *names[4][7] = {
		{"@F0", "@F1", "@F2", "@F3", "BACK", "GUIDE", "START"},
		{"A", "B", "X", "Y", "-", "HOME", "+"},
		{"@F4", "@F5", "@F6", "@F7", "SHARE", "PS", "OPTIONS"},
		{"@F0", "@F1", "@F2", "@F3", "VIEW", "XBOX", "MENU"},
	};
	static const char *shared[4] = {"LS", "RS", "LB", "RB"};
	// Buttons 0 to 6 depend on the family, 7 to 10 share names, and any other gives a number, such
	// as "BUTTON 12".
	if (button >= 0 && button < 7) {
		return names[current_family()][button];
	}
	if (button >= 7 && button < 11) {
		return shared[button - 7];
	}
	return "BUTTON " + std::to_string(button);
}

std::string get_joystick_button_colour_code(int button)
{
	static const char *generic[4] = {"#32c832", "#c83232", "#3296c8", "#c8c832"};
	static const char *playstation[4] = {"#7cb2e8", "#ff6666", "#ff69f8", "#40e2a0"};
	// Only face buttons 0 to 3 have colours, and Nintendo controllers get none.
	if (button < 0 || button > 3) {
		return "";
	}
	switch (current_family()) {
	case JOYSTICK_PLAYSTATION:
		return playstation[button];
	case JOYSTICK_NINTENDO:
		return "";
	default:
		return generic[button];
	}
}

} // namespace input
} // namespace qel
