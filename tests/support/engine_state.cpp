/*
 * Snapshots the engine-wide quarn state when an Engine_State is made and writes it back when it is
 * destroyed. Plain settings and pointers are saved as raw bytes through a table of names and
 * addresses, and text settings as strings. The gui list, configuration pointer, command line,
 * working folder and home variables are saved too. Both tables are built once, and the saved
 * vectors follow their order, so entry i of values or strings pairs with entry i of its table.
 * changed compares the live state with the snapshot and names each difference, while the
 * destructor restores everything whatever changed reports.
 */
#include "engine_state.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

#include <unistd.h>

#include <gtest/gtest.h>

#include "qel/core/json.h"
#include "qel/core/quarn.h"

namespace test {

namespace {

using namespace qel::quarn;

// One row of the byte table: a name for reports, the variable's address and its size in bytes.
struct Value {
	const char *name;
	void *address;
	size_t size;
};

template <typename T>
Value value(const char *name, T &v)
{
	// Saving and restoring with memcpy needs a trivially copyable type, so any other type stops
	// the build here.
	static_assert(std::is_trivially_copyable<T>::value, "saved as bytes");
	return {name, &v, sizeof v};
}

// Everything of the engine-wide state that is plain bytes.
const std::vector<Value> &plain_values()
{
	// This is a function-local static shared by every Engine_State. The constructor, the
	// destructor and changed all index it in step with values.
	static const std::vector<Value> all = {
		value("opengl", opengl), value("black", black), value("white", white),
		value("magenta", magenta), value("transparent", transparent),
		value("interface_bg", interface_bg), value("interface_highlight", interface_highlight),
		value("interface_text", interface_text), value("interface_text_shadow", interface_text_shadow),
		value("interface_edit_fg", interface_edit_fg), value("interface_edit_bg", interface_edit_bg),
		value("font_size", font_size), value("font", font),
		value("create_depth_buffer", create_depth_buffer),
		value("create_stencil_buffer", create_stencil_buffer),
		value("depth_buffer_size", depth_buffer_size), value("scale_mouse_cursor", scale_mouse_cursor),
		value("cursor_hotspot", cursor_hotspot), value("hide_window", hide_window),
		value("music_volume", music_volume), value("sfx_volume", sfx_volume),
		value("samplerate", samplerate), value("key_l", key_l), value("key_r", key_r),
		value("key_u", key_u), value("key_d", key_d), value("fullscreen_key", fullscreen_key),
		value("devsettings_key", devsettings_key), value("screenshot_key", screenshot_key),
		value("take_screenshot", take_screenshot),
		value("convert_directions_to_focus_events", convert_directions_to_focus_events),
		value("mouse_button_repeats", mouse_button_repeats),
		value("mouse_button_repeat_max_movement", mouse_button_repeat_max_movement),
		value("force_tablet", force_tablet),
		value("joystick_activate_threshold", joystick_activate_threshold),
		value("joystick_deactivate_threshold", joystick_deactivate_threshold),
		value("joystick_disconnect_callback", joystick_disconnect_callback),
		value("notification_duration", notification_duration),
		value("notification_fade_duration", notification_fade_duration),
		value("logging", logging), value("logic_rate", logic_rate), value("use_cwd", use_cwd),
		value("log_tags", log_tags), value("error_level", error_level), value("tile_size", tile_size),
		value("devsettings_num_rows", devsettings_num_rows),
		value("devsettings_max_width", devsettings_max_width), value("debug", debug),
		value("linear_filtering", linear_filtering), value("refresh_rate", refresh_rate),
		value("adapter", adapter), value("aa_samples", aa_samples), value("multisampling", multisampling),
		value("black_bar_percent", black_bar_percent), value("z_add", z_add),
		value("screen_size", screen_size), value("real_screen_size", real_screen_size),
		value("screen_offset", screen_offset), value("scale", scale), value("palette", palette),
		value("palette_size", palette_size), value("d3d_device", d3d_device),
		value("default_shader", default_shader), value("model_shader", model_shader),
		value("current_shader", current_shader), value("using_screen_shake", using_screen_shake),
		value("screen_shake_save", screen_shake_save), value("zok", zok),
		value("quarn_json", quarn_json), value("widget_sfx", widget_sfx), value("music", music),
		value("cairn_event", cairn_event), value("focus_event", focus_event),
		value("timer_event_id", timer_event_id), value("quitting", quitting),
		value("waiting_for_fullscreen_change", waiting_for_fullscreen_change),
		value("last_mouse_event", last_mouse_event),
		value("joystick_was_connected", joystick_was_connected), value("joy_lb", joy_lb),
		value("joy_rb", joy_rb), value("zok_extra_bytes_after_exe_data", zok_extra_bytes_after_exe_data),
	};
	return all;
}

struct Text {
	const char *name;
	std::string *address;
};

const std::vector<Text> &texts()
{
	// Same scheme as plain_values, for std::string settings that cannot be copied as bytes. Entry
	// i pairs with strings[i].
	static const std::vector<Text> all = {
		{"window_title", &window_title}, {"organisation_name", &organisation_name},
		{"game_name", &game_name}, {"font_name", &font_name},
	};
	return all;
}

// Entry i pairs with env[i], which holds the value as variable() saved it.
const char *const home_variables[] = {"HOME", "XDG_DATA_HOME", "USERPROFILE"};

std::string current_dir()
{
	char buf[4096];
	// An empty result means getcwd failed. The destructor then does not try to change folder.
	return getcwd(buf, sizeof buf) ? buf : "";
}

// A variable's value, with unset told apart from empty.
std::string variable(const char *name)
{
	const char *v = getenv(name);
	// For example, HOME set to nothing is saved as "=" and an unset HOME as "". The destructor
	// strips the leading = before setenv.
	return v ? std::string("=") + v : "";
}

} // namespace

// The argument words are copied now because the array argv points to may change or be freed before
// the destructor runs. With argc 0 and a null argv, the range is empty.
Engine_State::Engine_State()
	: saved_json(quarn_json), screens(guis), saved_argc(argc), saved_argv(argv), args(argv, argv + argc),
	cwd(current_dir())
{
	for (const Value &v : plain_values()) {
		const unsigned char *bytes = static_cast<const unsigned char *>(v.address);
		// Copies each variable's current bytes, with the size taken from its table row.
		values.emplace_back(bytes, bytes + v.size);
	}
	for (const Text &t : texts()) {
		strings.push_back(*t.address);
	}
	for (const char *name : home_variables) {
		env.push_back(variable(name));
	}
}

Engine_State::~Engine_State()
{
	// The engine keeps a run's configuration until the next run reads one;
	// in a shared process this is that run's end.
	if (quarn_json != saved_json) {
		delete quarn_json;
	}
	for (size_t i = 0; i < values.size(); i++) {
		// Pointers such as zok and cairn_event are restored as raw values. memcpy does not free
		// whatever they point to now.
		memcpy(plain_values()[i].address, values[i].data(), values[i].size());
	}
	for (size_t i = 0; i < strings.size(); i++) {
		*texts()[i].address = strings[i];
	}
	guis = screens;
	// set_arguments is given the saved words. When no argv existed before, argc and argv are then
	// reset to 0 and null to match.
	if (args_changed()) {
		set_arguments(args);
		if (!saved_argv) {
			argc = 0;
			argv = nullptr;
		}
	}
	// Changes folder only when a saved folder exists and differs from the current one. If chdir
	// fails, the failure is reported through gtest.
	if (!cwd.empty() && current_dir() != cwd && chdir(cwd.c_str()) != 0) {
		ADD_FAILURE() << "cannot go back to " << cwd;
	}
	for (size_t i = 0; i < env.size(); i++) {
		if (env[i].empty()) {
			unsetenv(home_variables[i]);
		}
		else {
			// Skips the leading = that variable() added.
			setenv(home_variables[i], env[i].c_str() + 1, 1);
		}
	}
}

// A test's own argument array may be gone by now, so the words are read only
// where the pointers are the saved ones (set_arguments may reuse its array).
bool Engine_State::args_changed() const
{
	// The || short-circuits: the words behind argv are read only when argc and argv equal the
	// saved ones, because only then is the array known to be live.
	return argc != saved_argc || argv != saved_argv || std::vector<std::string>(argv, argv + argc) != args;
}

std::vector<std::string> Engine_State::changed() const
{
	std::vector<std::string> names;
	for (size_t i = 0; i < values.size(); i++) {
		// The comparison is byte for byte, so a float that went from 0.0 to -0.0 counts as
		// changed.
		if (memcmp(plain_values()[i].address, values[i].data(), values[i].size()) != 0) {
			names.push_back(plain_values()[i].name);
		}
	}
	for (size_t i = 0; i < strings.size(); i++) {
		if (*texts()[i].address != strings[i]) {
			names.push_back(texts()[i].name);
		}
	}
	// The pointer vectors are compared whole, so reordering the guis also counts as a change.
	if (guis != screens) {
		names.push_back("guis");
	}
	if (args_changed()) {
		names.push_back("the command line");
	}
	// If getcwd failed when the snapshot was taken, cwd is empty and any readable current folder
	// is reported here.
	if (current_dir() != cwd) {
		names.push_back("the working folder");
	}
	for (size_t i = 0; i < env.size(); i++) {
		if (variable(home_variables[i]) != env[i]) {
			names.push_back(home_variables[i]);
		}
	}
	return names;
}

} // namespace test
