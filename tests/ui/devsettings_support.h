#ifndef QEL_TEST_DEVSETTINGS_SUPPORT_H
#define QEL_TEST_DEVSETTINGS_SUPPORT_H

#include <string>

#include "gui_support.h"
#include "qel/core/json.h"
#include "qel/ui/devsettings.h"
#include "tests/assets/font_support.h"

// The engine on OpenGL, 64 by 64, with the fake clock, DejaVu Sans as its
// font and a palette of its own; the settings document is the test's.
class DevSettingsTest : public Drawing_Test {
protected:
	void SetUp() override
	{
		Drawing_Test::SetUp();
		test::gui_now = 1000;
		qel::quarn::set_tick_function(test::gui_ticks);
		test::serve_engine_font(home.path(), {{"gfx/palettes/palette.gpl", palette}});
		start_on("+opengl");
		engine_json = qel::quarn::quarn_json;
		qel::quarn::quarn_json = nullptr;
		saved_logic_rate = qel::quarn::logic_rate;
		saved_music_volume = qel::quarn::music_volume;
		qel::quarn::devsettings_num_rows = 6;
		qel::quarn::devsettings_max_width = 52;
	}

	void TearDown() override
	{
		qel::quarn::logic_rate = saved_logic_rate;
		qel::quarn::music_volume = saved_music_volume;
		delete qel::quarn::quarn_json;
		qel::quarn::quarn_json = engine_json;
		Drawing_Test::TearDown();
		qel::quarn::set_tick_function(nullptr);
	}

	// A palette whose whitest entry is 4 and most yellow 2.
	static constexpr const char *palette =
		"GIMP Palette\nName: test\n#\n"
		"0 0 0 black\n250 250 250 grey\n255 255 0 yellow\n255 255 60 pale\n255 255 255 white\n"
		"255 240 0 gold\n255 255 255 white again\n";

	void configure(const std::string &text)
	{
		delete qel::quarn::quarn_json;
		SDL_RWops *rw = SDL_RWFromConstMem(text.data(), int(text.size()));
		qel::quarn::quarn_json = new qel::util::JSON(rw);
		SDL_RWclose(rw);
	}

	qel::util::JSON::Node *node(const std::string &path)
	{
		return qel::quarn::quarn_json->get_root()->find(path);
	}

	qel::gui::DevSettings_GUI *open()
	{
		qel::gui::DevSettings_GUI *g = new qel::gui::DevSettings_GUI();
		qel::quarn::guis.push_back(g);
		return g;
	}

	// Events as the engine gives them to the top screen.
	void give(Cairn_Event e)
	{
		qel::quarn::guis.back()->handle_event(&e);
	}

	void key(int code)
	{
		Cairn_Event e;
		e.type = CAIRN_KEY_DOWN;
		e.keyboard.code = code;
		give(e);
	}

	void keys(std::initializer_list<int> codes)
	{
		for (int code : codes) {
			key(code);
		}
	}

	void type(const std::string &text)
	{
		Cairn_Event e;
		e.type = CAIRN_TEXT;
		snprintf(e.text, sizeof(e.text), "%s", text.c_str());
		give(e);
	}

	void button(int b)
	{
		Cairn_Event e;
		e.type = CAIRN_JOY_DOWN;
		e.joystick.button = b;
		give(e);
	}

	void focus(int direction)
	{
		Cairn_Event e;
		e.type = CAIRN_FOCUS;
		e.focus.type = direction;
		give(e);
	}

	// Moves the selection down to the member named key of the current node.
	void select(qel::gui::DevSettings_List *list, const std::string &key_name)
	{
		while (list->selected > 0) {
			key(qel::quarn::key_u);
		}
		for (size_t i = 0; i < list->current->children.size(); i++) {
			if (list->current->children[list->selected]->key == key_name) {
				return;
			}
			key(qel::quarn::key_d);
		}
		ADD_FAILURE() << "no member " << key_name;
	}

	qel::util::JSON *engine_json = nullptr;
	int saved_logic_rate = 0;
	double saved_music_volume = 0.0;
};

#endif
