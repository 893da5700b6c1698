// The engine's configuration: "quarn5.json" from the data, the user's copy
// from the saved-games folder, the 74 bound settings, and the options that
// override some of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/config.h"
#include "engine_state.h"
#include "qel/core/config.h"
#include "qel/core/folders.h"
#include "qel/core/json.h"
#include "qel/core/quarn.h"
#include "qel/core/zok.h"
#include "engine_args.h"
#include "test_support.h"

using namespace qel;
typedef util::JSON::Node Node;

namespace {

// One bound setting: its path from the root, the engine variable its node's userdata must point
// at, the expected text, and whether the node is read-only.
struct Key {
	std::string path;
	void *variable;
	const char *text; // the default, as the bound node writes it
	bool readonly;
};

// Every key the engine binds, with its default, in binding order. The
// three names default to what the program set: "Game", "" and "Config Test".
std::vector<Key> engine_keys()
{
	using namespace quarn;
	// opengl comes first in binding order; seven keys are read-only: opengl, the three names,
	// hide_window, samplerate and logging.
	std::vector<Key> keys = {{"quarn>gfx>opengl", &opengl, "false", true}};
	// Each colour binds four writable keys, one per channel.
	struct Colour {
		const char *name;
		SDL_Color *c;
		const char *r, *g, *b, *a;
	} colours[] = {
		{"black", &black, "0", "0", "0", "255"},
		{"white", &white, "255", "255", "255", "255"},
		{"magenta", &magenta, "255", "0", "255", "255"},
		{"transparent", &transparent, "0", "0", "0", "0"},
		{"interface_bg", &interface_bg, "50", "150", "200", "255"},
		{"interface_highlight", &interface_highlight, "50", "200", "250", "255"},
		{"interface_text", &interface_text, "255", "255", "255", "255"},
		{"interface_text_shadow", &interface_text_shadow, "0", "0", "0", "255"},
		{"interface_edit_fg", &interface_edit_fg, "0", "0", "0", "255"},
		{"interface_edit_bg", &interface_edit_bg, "255", "255", "255", "255"},
	};
	for (const Colour &c : colours) {
		std::string base = std::string("quarn>gfx>colours>") + c.name;
		const char *texts[] = {c.r, c.g, c.b, c.a};
		Uint8 *fields[] = {&c.c->r, &c.c->g, &c.c->b, &c.c->a};
		for (int i = 0; i < 4; i++) {
			// Indexing the literal "rgba" gives the channel letter, so black's first key is
			// quarn>gfx>colours>black.r; ten colours give 40 keys.
			keys.push_back({base + "." + "rgba"[i], fields[i], texts[i], false});
		}
	}
	// The other 33 keys; with opengl and the 40 colour channels that makes the 74 that expect_keys
	// asserts. Floats are written with six decimals and keys as plain integer keycodes.
	std::vector<Key> rest = {
		{"quarn>misc>window_title", &window_title, "\"Game\"", true},
		{"quarn>misc>organisation_name", &organisation_name, "\"\"", true},
		{"quarn>misc>game_name", &game_name, "\"Config Test\"", true},
		{"quarn>gfx>create_depth_buffer", &create_depth_buffer, "false", false},
		{"quarn>gfx>create_stencil_buffer", &create_stencil_buffer, "false", false},
		{"quarn>gfx>depth_buffer_size.w", &depth_buffer_size.w, "-1", false},
		{"quarn>gfx>depth_buffer_size.h", &depth_buffer_size.h, "-1", false},
		{"quarn>gfx>scale_mouse_cursor", &scale_mouse_cursor, "false", false},
		{"quarn>gfx>hide_window", &hide_window, "false", true},
		{"quarn>audio>music_volume", &music_volume, "1.000000", false},
		{"quarn>audio>sfx_volume", &sfx_volume, "1.000000", false},
		{"quarn>audio>samplerate", &samplerate, "0", true},
		{"quarn>input>fullscreen_key", &fullscreen_key, "1073741892", false},
		{"quarn>input>devsettings_key", &devsettings_key, "1073741890", false},
		{"quarn>input>screenshot_key", &screenshot_key, "1073741891", false},
		{"quarn>input>convert_directions_to_focus_events", &convert_directions_to_focus_events, "true", false},
		{"quarn>input>mouse_button_repeats", &mouse_button_repeats, "true", false},
		{"quarn>input>mouse_button_repeat_max_movement", &mouse_button_repeat_max_movement, "-1", false},
		{"quarn>input>force_tablet", &force_tablet, "false", false},
		{"quarn>gfx>notification_duration", &notification_duration, "3000", false},
		{"quarn>gfx>notification_fade_duration", &notification_fade_duration, "500", false},
		{"quarn>misc>logging", &logging, "false", true},
		{"quarn>misc>logic_rate", &logic_rate, "60", false},
		{"quarn>misc>use_cwd", &use_cwd, "false", false},
		{"quarn>misc>log_tags", &log_tags, "true", false},
		{"quarn>misc>error_level", &error_level, "1", false},
		{"quarn>gfx>tile_size", &tile_size, "16", false},
		{"quarn>misc>devsettings_num_rows", &devsettings_num_rows, "6", false},
		{"quarn>misc>devsettings_max_width", &devsettings_max_width, "100", false},
		{"quarn>gfx>cursor_hotspot.x", &cursor_hotspot.x, "0", false},
		{"quarn>gfx>cursor_hotspot.y", &cursor_hotspot.y, "0", false},
		{"quarn>misc>debug", &debug, "false", false},
		{"quarn>gfx>linear_filtering", &linear_filtering, "false", false},
	};
	keys.insert(keys.end(), rest.begin(), rest.end());
	return keys;
}

// Counts the childless nodes below n, or n itself if it has none.
int count_leaves(Node *n)
{
	if (n->children.empty()) {
		return 1;
	}
	int count = 0;
	for (Node *c : n->children) {
		count += count_leaves(c);
	}
	return count;
}

// A home with a profile folder as the current directory; the data folder
// is data/ in it (use_cwd), the user's copy under the profile.
class Config : public testing::Test {
	// Declared first, so it is constructed before the temporary home and destroyed after it.
	test::Engine_State engine_state;

protected:
	void SetUp() override
	{
		test::enter_home(home);
		util::mkdir(home / "profile");
		test::set_args({"prog"});
		// The engine globals outlive each test, so the values a program sets before starting are
		// reset here.
		quarn::window_title = "Game";
		quarn::organisation_name = "";
		quarn::game_name = "Config Test";
		quarn::logging = false;
		quarn::error_level = 1;
		// Lets the engine file be found in data/, and the bound default puts the variable back to
		// false unless a file says true, as the first two tests show.
		quarn::use_cwd = true;
		quarn::debug = false;
		quarn::linear_filtering = false;
		quarn::force_tablet = false;
	}

	void TearDown() override
	{
		// zok is deleted and cleared before static_end; ASecondStartReadsAfresh repeats this order
		// between its two starts.
		delete quarn::zok;
		quarn::zok = nullptr;
		quarn::static_end();
	}

	void write_engine_file(const std::string &text)
	{
		util::mkdir(home / "data");
		test::write_file(home / "data/quarn5.json", text);
	}

	void write_user_file(const std::string &game, const std::string &text)
	{
		util::mkdir(home / "profile/Saved Games");
		// The parent folder is made first, one level per call.
		util::mkdir(home / "profile/Saved Games/" + game);
		test::write_file(home / "profile/Saved Games/" + game + "/quarn5.json", text);
	}

	void start()
	{
		// Only the SDL timer is started; quarn_json must exist afterwards, since every check reads
		// the tree from its root.
		ASSERT_TRUE(quarn::static_start(SDL_INIT_TIMER));
		ASSERT_NE(quarn::quarn_json, nullptr);
		root = quarn::quarn_json->get_root();
	}

	// The key's text as its bound variable gives it.
	std::string text_of(const std::string &path)
	{
		Node *n = root->find(path);
		if (!n) {
			// No node text is "(missing)", so a lost key fails with that word in the message.
			return "(missing)";
		}
		// Refreshes value from the bound variable, so the answer is the variable's present state,
		// not the parsed text.
		n->update_value();
		return n->value;
	}

	// Every key bound to its variable, with the texts given and the
	// defaults elsewhere; all 74 present.
	void expect_keys(const std::vector<std::pair<std::string, std::string>> &changed = {})
	{
		std::vector<Key> keys = engine_keys();
		ASSERT_EQ(keys.size(), 74u);
		for (const Key &k : keys) {
			Node *n = root->find(k.path);
			ASSERT_NE(n, nullptr) << k.path;
			// userdata must hold the very variable's address, which is what lets set_int on a node
			// change the engine global.
			EXPECT_EQ(n->userdata, k.variable) << k.path;
			EXPECT_EQ(n->readonly, k.readonly) << k.path;
			std::string expected = k.text;
			// If a path is listed twice, the last entry wins.
			for (const auto &c : changed) {
				if (c.first == k.path) {
					expected = c.second;
				}
			}
			EXPECT_EQ(text_of(k.path), expected) << k.path;
		}
	}

	test::Temp_Dir home;
	Node *root = nullptr;
};

} // namespace

TEST_F(Config, NoFilesGivesEveryDefault)
{
	// Wrong values are set first, so the checks below prove that static start writes the arrow
	// keys and clears the screenshot request.
	quarn::key_l = quarn::key_r = quarn::key_u = quarn::key_d = 0;
	quarn::take_screenshot = true;
	start();
	expect_keys();
	// Only the quarn tree exists, and it holds exactly the 74 bound leaves.
	EXPECT_EQ(root->children.size(), 1u);
	EXPECT_EQ(count_leaves(root->find("quarn")), 74);

	EXPECT_EQ(quarn::key_l, SDLK_LEFT);
	EXPECT_EQ(quarn::key_r, SDLK_RIGHT);
	EXPECT_EQ(quarn::key_u, SDLK_UP);
	EXPECT_EQ(quarn::key_d, SDLK_DOWN);
	EXPECT_FALSE(quarn::take_screenshot);

	// A spot check of the variables themselves, beyond their nodes' texts.
	EXPECT_EQ(quarn::interface_highlight.g, 200);
	EXPECT_EQ(quarn::music_volume, 1.0);
	EXPECT_EQ(quarn::fullscreen_key, SDLK_F11);
	EXPECT_EQ(quarn::game_name, "Config Test");
	// SetUp set use_cwd, yet the bound default false replaces it when no file names it.
	EXPECT_FALSE(quarn::use_cwd);
	EXPECT_TRUE(quarn::log_tags);

	// Nothing is written back.
	EXPECT_FALSE(test::file_exists(home / "profile/Saved Games/Config Test/quarn5.json"));
}

TEST_F(Config, UserFileChangesOneKey)
{
	// The engine file also carries unbound keys: quarn>misc>extra and the whole game tree stay
	// readable beside the bound ones.
	write_engine_file(R"({"quarn": {"gfx": {"tile_size": 32, "colours": {"black.r": 7}},
		"misc": {"logic_rate": 50, "use_cwd": true, "extra": "kept"}}, "game": {"level": 3}})");
	// The user file names only logic_rate, so its 30 beats the engine file's 50, and the engine
	// file's other values stand.
	write_user_file("Config Test", R"({"quarn": {"misc": {"logic_rate": 30}}})");
	start();
	EXPECT_EQ(quarn::logic_rate, 30);
	EXPECT_EQ(quarn::tile_size, 32);
	EXPECT_EQ(quarn::black.r, 7);
	EXPECT_TRUE(quarn::use_cwd);
	expect_keys({{"quarn>misc>logic_rate", "30"}, {"quarn>gfx>tile_size", "32"},
		{"quarn>gfx>colours>black.r", "7"}, {"quarn>misc>use_cwd", "true"}});
	EXPECT_EQ(text_of("quarn>misc>extra"), "\"kept\"");
	EXPECT_EQ(text_of("game>level"), "3");

	// The developer settings change a setting through its node.
	root->find("quarn>misc>logic_rate")->set_int(45);
	// The node writes through its userdata pointer, so the global changes at once.
	EXPECT_EQ(quarn::logic_rate, 45);
}

TEST_F(Config, BrokenEngineFileWithAValidUserFile)
{
	// The braces are never closed, so the engine file fails to parse; the user file is still read
	// over the defaults, and no Load error text reaches stdout.
	write_engine_file("{\"quarn\": {\"misc\": {\"logic_rate\": 50");
	write_user_file("Config Test", R"({"quarn": {"misc": {"logic_rate": 30}, "audio": {"sfx_volume": 0.5}}})");
	test::Stdout_Capture capture;
	start();
	std::string out = capture.stop();
	EXPECT_EQ(quarn::logic_rate, 30);
	EXPECT_EQ(quarn::sfx_volume, 0.5);
	// 0.5 shows as 0.500000 in the node, the six-decimal form of floats.
	expect_keys({{"quarn>misc>logic_rate", "30"}, {"quarn>audio>sfx_volume", "0.500000"}});
	EXPECT_EQ(out.find("Load error"), std::string::npos) << out;
}

TEST_F(Config, BrokenUserFileIsPassedOver)
{
	write_engine_file(R"({"quarn": {"misc": {"logic_rate": 50}}})");
	// A user file that fails to parse is skipped whole, so the engine file's 50 stands.
	write_user_file("Config Test", "{\"quarn\": [");
	start();
	EXPECT_EQ(quarn::logic_rate, 50);
	expect_keys({{"quarn>misc>logic_rate", "50"}});
}

TEST_F(Config, WrongKindsOfValuesAreConverted)
{
	// Values of the wrong kind: a string where an int is bound, a capitalised True, 0 for a bool,
	// 300 for a colour byte, and an int for a float.
	write_engine_file(R"({"quarn": {"misc": {"logic_rate": "30", "debug": True, "log_tags": 0},
		"gfx": {"colours": {"white.g": 300}}, "audio": {"music_volume": 1}}})");
	start();
	// The quoted "30" is not read as a number and gives 0.
	EXPECT_EQ(quarn::logic_rate, 0);
	// True with a capital is not taken as true.
	EXPECT_FALSE(quarn::debug);
	EXPECT_FALSE(quarn::log_tags);
	// 300 does not fit a Uint8 and wraps: 300 - 256 = 44.
	EXPECT_EQ(quarn::white.g, 44);
	EXPECT_EQ(quarn::music_volume, 1.0);
}

TEST_F(Config, TheProgramNamesTheGameWhoseUserFileIsRead)
{
	// The program's name picks the user file's folder, Mine, though the engine file then renames
	// the game; logic_rate 30 proves that Other's file, which has 20, was not read.
	quarn::game_name = "Mine";
	quarn::logging = true;
	write_engine_file(R"({"quarn": {"misc": {"game_name": "Other"}}})");
	write_user_file("Mine", R"({"quarn": {"misc": {"logic_rate": 30}}})");
	write_user_file("Other", R"({"quarn": {"misc": {"logic_rate": 20}}})");
	start();
	EXPECT_EQ(quarn::logic_rate, 30);
	// Although marked read-only, game_name still takes the engine file's value.
	EXPECT_EQ(quarn::game_name, "Other");
	// Logging set by the program stays on: no file names it.
	EXPECT_TRUE(quarn::logging);
}

TEST_F(Config, AFileCanSwitchLoggingOff)
{
	quarn::logging = true;
	// A file that says false overrides the program's logging = true; in the previous test no file
	// named logging.
	write_user_file("Config Test", R"({"quarn": {"misc": {"logging": false}}})");
	start();
	EXPECT_FALSE(quarn::logging);
}

TEST_F(Config, WithoutASavedGamesFolderNothingIsReadOrMade)
{
	// A game name that is not one folder has no saved-games folder.
	quarn::game_name = "../Config Test";
	// The file is written and the whole Saved Games tree then removed, so start must neither read
	// a user file nor make the folder again, leaving logic_rate at its default of 60.
	write_user_file("Config Test", R"({"quarn": {"misc": {"logic_rate": 30}}})");
	test::remove_tree(home / "profile/Saved Games");
	start();
	EXPECT_EQ(quarn::logic_rate, 60);
	EXPECT_FALSE(test::file_exists(home / "profile/Saved Games"));
}

TEST_F(Config, WithoutAGameNameTheUsersFileLiesInTheSavedGamesFolderItself)
{
	// user_file_path can be asked before start; it puts the game name as one folder between Saved
	// Games and quarn5.json.
	EXPECT_EQ(quarn::internal::user_file_path(), home / "profile/Saved Games/Config Test/quarn5.json");
	quarn::game_name = "";
	EXPECT_EQ(quarn::internal::user_file_path(), home / "profile/Saved Games/quarn5.json");
	util::mkdir(home / "profile/Saved Games");
	test::write_file(home / "profile/Saved Games/quarn5.json", R"({"quarn": {"misc": {"logic_rate": 30}}})");
	start();
	EXPECT_EQ(quarn::logic_rate, 30);
}

TEST_F(Config, EarlyErrorLevelIsTheDefault)
{
	// The +error-level option read at static start takes the place of the default, so with no file
	// both the variable and its node read 0.
	test::set_args({"prog", "+error-level", "0"});
	start();
	EXPECT_EQ(quarn::error_level, 0);
	EXPECT_EQ(text_of("quarn>misc>error_level"), "0");
}

TEST_F(Config, CommandLineOverrides)
{
	// The file sets debug, linear filtering, error level 2 and force_tablet off, the same settings
	// the options name.
	write_engine_file(R"({"quarn": {"misc": {"debug": true, "error_level": 2},
		"gfx": {"linear_filtering": true}, "input": {"force_tablet": false}}})");
	test::set_args({"prog", "-debug", "-linear-filtering", "+force-tablet", "+error-level", "3"});
	start();
	// After static start alone the file's values hold and the options are not applied yet.
	EXPECT_TRUE(quarn::debug);
	EXPECT_TRUE(quarn::linear_filtering);
	EXPECT_FALSE(quarn::force_tablet);
	EXPECT_EQ(quarn::error_level, 2);
	// The options apply at the normal start.
	quarn::start();
	// After start, linear filtering is off, force_tablet on and the error level 3, while debug
	// stays true.
	EXPECT_TRUE(quarn::debug);
	EXPECT_FALSE(quarn::linear_filtering);
	EXPECT_TRUE(quarn::force_tablet);
	EXPECT_EQ(quarn::error_level, 3);
	// The nodes follow their variables.
	EXPECT_EQ(text_of("quarn>gfx>linear_filtering"), "false");
	EXPECT_EQ(text_of("quarn>input>force_tablet"), "true");
	// end pairs with start; TearDown still runs static_end.
	quarn::end();
}

TEST_F(Config, ASecondStartReadsAfresh)
{
	write_user_file("Config Test", R"({"quarn": {"misc": {"logic_rate": 30}}})");
	start();
	EXPECT_EQ(quarn::logic_rate, 30);
	// The same teardown as TearDown, so the second start begins with nothing loaded.
	delete quarn::zok;
	quarn::zok = nullptr;
	quarn::static_end();

	write_user_file("Config Test", R"({"quarn": {"gfx": {"tile_size": 8}}})");
	start();

	// logic_rate is back at 60, so nothing from the first user file carries over into the second
	// load.
	EXPECT_EQ(quarn::logic_rate, 60);
	EXPECT_EQ(quarn::tile_size, 8);
	expect_keys({{"quarn>gfx>tile_size", "8"}});
}
