/*
 * Builds the engine's settings from two documents. The base is quarn5.json, or an empty document
 * when it cannot be read. The user's quarn5.json from the saved-games folder is merged over it.
 * read_configuration then pulls each setting into its global variable. Each get_nested_* call
 * returns the document's value, or the given default for a missing key, adds missing keys with
 * that default, and binds the node to the variable, so the kept document names every setting read
 * here and follows the variables afterwards.
 */
#include "qel/core/config.h"

#include "qel/core/error.h"
#include "qel/core/folders.h"
#include "qel/core/json.h"
#include "qel/core/quarn.h"

#include "core/config.h"

namespace qel {
namespace quarn {

namespace {

typedef util::JSON::Node Node;

// The engine's copy is read with from_filesystem false, unlike the user's; any util::Error gives a
// document parsed from "{}", a root with no members, so the caller always receives a tree to own.
util::JSON *read_engine_file()
{
	try {
		return new util::JSON("quarn5.json", false);
	}
	catch (util::Error &) {
		SDL_RWops *rw = SDL_RWFromConstMem("{}", 2);
		util::JSON *empty = new util::JSON(rw);
		SDL_RWclose(rw);
		return empty;
	}
}

void merge_user_file(Node *root)
{
	// Without a saved-games folder there is no user's copy to look for.
	std::string path = internal::user_file_path();
	if (path.empty()) {
		return;
	}
	try {
		// A missing or unreadable user file throws util::Error, which is swallowed, leaving the
		// engine's values in place.
		util::JSON user(path, true);
		// Members named in both documents are merged level by level while both nodes are of
		// unknown or hash type; otherwise the engine's node is deleted and a copy of the user's is
		// appended, so the user's value wins.
		root->merge(user.get_root(), nullptr);
	}
	catch (util::Error &) {
	}
}

void read_colour(Node *root, const std::string &name, SDL_Color *c, SDL_Color def)
{
	// The channels are separate keys whose last member keeps its dot: "quarn>gfx>colours>black.r"
	// is the member "black.r" under colours. A channel is read with atoi and cut to a byte, so
	// "300" becomes 44.
	std::string key = "quarn>gfx>colours>" + name;
	c->r = root->get_nested_byte(key + ".r", &c->r, def.r, true, false);
	c->g = root->get_nested_byte(key + ".g", &c->g, def.g, true, false);
	c->b = root->get_nested_byte(key + ".b", &c->b, def.b, true, false);
	c->a = root->get_nested_byte(key + ".a", &c->a, def.a, true, false);
}

} // namespace

namespace internal {

std::string user_file_path()
{
	std::string dir = util::get_savegames_dir();
	if (dir.empty()) {
		return "";
	}
	// Without a game name the folder already ends in its separator.
	return dir + (dir.back() == '/' ? "" : "/") + "quarn5.json";
}

} // namespace internal

void read_configuration()
{
	// On a second call the old document and every node bound in it are deleted first; the
	// variables keep their values, which is what the defaults that name a variable itself rely on.
	delete quarn_json;
	quarn_json = read_engine_file();
	Node *root = quarn_json->get_root();
	// The user's copy is looked for under the game name already set, since game_name is only taken
	// from the document further down.
	merge_user_file(root);

	// The last argument marks the node read-only; here only opengl, the three names, hide_window,
	// samplerate and logging are marked so.
	opengl = root->get_nested_bool("quarn>gfx>opengl", &opengl, false, true, true);

	read_colour(root, "black", &black, {0, 0, 0, 255});
	read_colour(root, "white", &white, {255, 255, 255, 255});
	read_colour(root, "magenta", &magenta, {255, 0, 255, 255});
	read_colour(root, "transparent", &transparent, {0, 0, 0, 0});
	read_colour(root, "interface_bg", &interface_bg, {50, 150, 200, 255});
	read_colour(root, "interface_highlight", &interface_highlight, {50, 200, 250, 255});
	read_colour(root, "interface_text", &interface_text, {255, 255, 255, 255});
	read_colour(root, "interface_text_shadow", &interface_text_shadow, {0, 0, 0, 255});
	read_colour(root, "interface_edit_fg", &interface_edit_fg, {0, 0, 0, 255});
	read_colour(root, "interface_edit_bg", &interface_edit_bg, {255, 255, 255, 255});

	// The program's own names, set before start-up, are the defaults.
	window_title = root->get_nested_string("quarn>misc>window_title", &window_title, window_title, true, true);
	organisation_name = root->get_nested_string("quarn>misc>organisation_name", &organisation_name, organisation_name, true, true);
	game_name = root->get_nested_string("quarn>misc>game_name", &game_name, game_name, true, true);

	create_depth_buffer = root->get_nested_bool("quarn>gfx>create_depth_buffer", &create_depth_buffer, false, true, false);
	create_stencil_buffer = root->get_nested_bool("quarn>gfx>create_stencil_buffer", &create_stencil_buffer, false, true, false);
	depth_buffer_size.w = root->get_nested_int("quarn>gfx>depth_buffer_size.w", &depth_buffer_size.w, -1, true, false);
	depth_buffer_size.h = root->get_nested_int("quarn>gfx>depth_buffer_size.h", &depth_buffer_size.h, -1, true, false);
	scale_mouse_cursor = root->get_nested_bool("quarn>gfx>scale_mouse_cursor", &scale_mouse_cursor, false, true, false);
	hide_window = root->get_nested_bool("quarn>gfx>hide_window", &hide_window, false, true, true);

	music_volume = root->get_nested_double("quarn>audio>music_volume", &music_volume, 1.0, true, false);
	sfx_volume = root->get_nested_double("quarn>audio>sfx_volume", &sfx_volume, 1.0, true, false);
	samplerate = root->get_nested_int("quarn>audio>samplerate", &samplerate, 0, true, true);

	// The direction keys are fixed on every call and are never read from the document.
	key_l = SDLK_LEFT;
	key_r = SDLK_RIGHT;
	key_u = SDLK_UP;
	key_d = SDLK_DOWN;

	// Keys are kept as plain integers, so the document holds SDL key codes, not key names.
	fullscreen_key = root->get_nested_int("quarn>input>fullscreen_key", &fullscreen_key, SDLK_F11, true, false);
	devsettings_key = root->get_nested_int("quarn>input>devsettings_key", &devsettings_key, SDLK_F9, true, false);
	screenshot_key = root->get_nested_int("quarn>input>screenshot_key", &screenshot_key, SDLK_F10, true, false);

	// Cleared on every reading, whatever it held before.
	take_screenshot = false;

	convert_directions_to_focus_events = root->get_nested_bool("quarn>input>convert_directions_to_focus_events", &convert_directions_to_focus_events, true, true, false);
	mouse_button_repeats = root->get_nested_bool("quarn>input>mouse_button_repeats", &mouse_button_repeats, true, true, false);
	mouse_button_repeat_max_movement = root->get_nested_int("quarn>input>mouse_button_repeat_max_movement", &mouse_button_repeat_max_movement, -1, true, false);
	force_tablet = root->get_nested_bool("quarn>input>force_tablet", &force_tablet, false, true, false);

	notification_duration = root->get_nested_int("quarn>gfx>notification_duration", &notification_duration, 3000, true, false);
	notification_fade_duration = root->get_nested_int("quarn>gfx>notification_fade_duration", &notification_fade_duration, 500, true, false);

	// As the program left them: logging before start-up, error_level after
	// the early "+error-level".
	logging = root->get_nested_bool("quarn>misc>logging", &logging, logging, true, true);
	logic_rate = root->get_nested_int("quarn>misc>logic_rate", &logic_rate, 60, true, false);
	use_cwd = root->get_nested_bool("quarn>misc>use_cwd", &use_cwd, false, true, false);
	log_tags = root->get_nested_bool("quarn>misc>log_tags", &log_tags, true, true, false);
	error_level = root->get_nested_int("quarn>misc>error_level", &error_level, error_level, true, false);

	tile_size = root->get_nested_int("quarn>gfx>tile_size", &tile_size, 16, true, false);
	devsettings_num_rows = root->get_nested_int("quarn>misc>devsettings_num_rows", &devsettings_num_rows, 6, true, false);
	devsettings_max_width = root->get_nested_int("quarn>misc>devsettings_max_width", &devsettings_max_width, 100, true, false);
	cursor_hotspot.x = root->get_nested_int("quarn>gfx>cursor_hotspot.x", &cursor_hotspot.x, 0, true, false);
	cursor_hotspot.y = root->get_nested_int("quarn>gfx>cursor_hotspot.y", &cursor_hotspot.y, 0, true, false);
	debug = root->get_nested_bool("quarn>misc>debug", &debug, false, true, false);
	linear_filtering = root->get_nested_bool("quarn>gfx>linear_filtering", &linear_filtering, false, true, false);
}

} // namespace quarn
} // namespace qel
