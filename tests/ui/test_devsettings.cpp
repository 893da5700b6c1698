/*
 * Tests the developer settings overlay: a scrolling list over a JSON settings document whose nodes
 * are bound to C++ variables, plus its label, text clamping and text scrolling helpers. The list
 * fixture loads one fixed document, binds several keys to its own fields and to engine globals as
 * the engine does, and then opens the screen. Each test drives the screen with simulated keys,
 * controller buttons and focus events from the support header. It then checks the list's state,
 * the nodes' stored text and the bound variables. The last tests run without a font or a document,
 * and call the free text helpers directly with widths measured by the engine font.
 */
#include <thread>

#include <gtest/gtest.h>

#include "audio/context.h"
#include "devsettings_support.h"
#include "qel/assets/font.h"
#include "qel/gfx/notifications.h"
#include "ui/devsettings_text.h"

namespace gui = qel::gui;
namespace quarn = qel::quarn;
using qel::util::JSON;

namespace {

// "numbers" has ten children so that six rows must scroll, "empty" and "empty_list" are the empty
// containers, "bare" and "quoted" are never bound so they keep their unknown kind, and "fixed" is
// the only binding made with a true last argument.
const char *settings =
	"{\"numbers\": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9], \"empty\": {}, \"empty_list\": [],"
	" \"int\": 5, \"double\": 1.5, \"byte\": 7, \"flag\": true, \"name\": \"abc\", \"fixed\": 3,"
	" \"quoted\": \"hello\", \"bare\": 12, \"rate\": 60, \"music\": 0.5}";

// The test's settings, bound as the engine binds its own.
class DevSettingsListTest : public DevSettingsTest {
protected:
	void SetUp() override
	{
		DevSettingsTest::SetUp();
		configure(settings);
		JSON::Node *root = quarn::quarn_json->get_root();
		// Each get_nested_* call ties the node to the variable's address and returns the value to
		// start with; "fixed" differs only in its last argument, and ReadOnlyShowsANotification
		// expects that node to refuse editing.
		int_value = root->get_nested_int("int", &int_value, 0, false, false);
		double_value = root->get_nested_double("double", &double_value, 0.0, false, false);
		byte_value = root->get_nested_byte("byte", &byte_value, 0, false, false);
		flag = root->get_nested_bool("flag", &flag, false, false, false);
		name = root->get_nested_string("name", &name, "", false, false);
		fixed = root->get_nested_int("fixed", &fixed, 0, false, true);
		quarn::logic_rate = root->get_nested_int("rate", &quarn::logic_rate, 0, false, false);
		quarn::music_volume = root->get_nested_double("music", &quarn::music_volume, 0.0, false, false);
		// The screen is opened only after all bindings are made; the list starts at the root of
		// the document.
		screen = open();
		list = screen->list;
	}

	// Selects the named row and presses Return; ASSERT_TRUE in a void helper ends only the helper,
	// so the calling test goes on after the failure is recorded.
	void edit(const std::string &key_name)
	{
		select(list, key_name);
		key(SDLK_RETURN);
		ASSERT_TRUE(list->is_editing());
	}

	int int_value = 0;
	double double_value = 0.0;
	unsigned char byte_value = 0;
	bool flag = false;
	std::string name;
	int fixed = 0;
	gui::DevSettings_GUI *screen = nullptr;
	gui::DevSettings_List *list = nullptr;
};

} // namespace

TEST_F(DevSettingsListTest, StartsAtTheRootSizedByTheFont)
{
	EXPECT_EQ(list->current, quarn::quarn_json->get_root());
	EXPECT_EQ(list->rows, 6);
	EXPECT_EQ(list->row_height, quarn::font->get_height() + 1);
	EXPECT_EQ(list->value_width, 13);
	// scroll_start takes the test clock's value when the list opens, 1000 here.
	EXPECT_EQ(list->scroll_start, 1000u);
	// 52 pixels wide from x 5, so the last list column is x 56; DrawsRowsAndTheHighlight checks
	// that edge.
	EXPECT_EQ(list->calculated_width, 52);
	EXPECT_EQ(list->calculated_height, 6 * list->row_height);
	EXPECT_EQ(list->x, 5);
	EXPECT_EQ(list->y, 5);
	EXPECT_EQ(screen->layout_root->get_focus(), list);
	EXPECT_FALSE(screen->transition);
}

TEST_F(DevSettingsListTest, SixRowsScrollOverTenChildren)
{
	key(SDLK_RETURN);
	ASSERT_EQ(list->current, node("numbers"));
	EXPECT_EQ(list->rows, 6);
	struct Step {
		int code;
		int selected, top;
	};
	const int u = quarn::key_u, d = quarn::key_d;
	// Moving down keeps top at 0 until the selection passes the sixth row, then top = selected - 5
	// (6 gives 1, 9 gives 4); a down at the last child changes nothing. Moving up keeps top until
	// the selection goes above it (3 gives top 3); the last step presses up three times, from 3 to
	// 0.
	const std::vector<Step> steps = {
		{d, 1, 0}, {d, 2, 0}, {d, 3, 0}, {d, 4, 0}, {d, 5, 0}, {d, 6, 1}, {d, 7, 2}, {d, 8, 3}, {d, 9, 4},
		{d, 9, 4}, {u, 8, 4}, {u, 7, 4}, {u, 6, 4}, {u, 5, 4}, {u, 4, 4}, {u, 3, 3}, {u, 0, 0},
	};
	for (const Step &s : steps) {
		// Advancing the clock by 10 before each step gives every step a new time, so each
		// scroll_start check proves that this move restarted the text scrolling, the refused down
		// at 9 included.
		test::gui_now += 10;
		if (s.code == u && s.selected == 0) {
			keys({u, u, u});
		}
		else {
			key(s.code);
		}
		EXPECT_EQ(list->selected, s.selected);
		EXPECT_EQ(list->top, s.top);
		EXPECT_EQ(list->scroll_start, test::gui_now);
	}
	// Up at the first row stays there; the list does not wrap.
	key(u);
	EXPECT_EQ(list->selected, 0);
}

TEST_F(DevSettingsListTest, FocusEventsMoveLikeKeysAndAreSwallowed)
{
	Cairn_Event e;
	e.type = CAIRN_FOCUS;
	e.focus.type = CAIRN_FOCUS_DOWN;
	// handle_event rewrites the focus event in place into a simulated SDLK_DOWN key press, which
	// the list takes, so the focus stays on the list.
	screen->handle_event(&e);
	EXPECT_EQ(e.type, CAIRN_KEY_DOWN);
	EXPECT_TRUE(e.simulated);
	EXPECT_EQ(e.keyboard.code, SDLK_DOWN);
	EXPECT_EQ(list->selected, 1);
	EXPECT_EQ(screen->layout_root->get_focus(), list);
	focus(CAIRN_FOCUS_UP);
	EXPECT_EQ(list->selected, 0);
}

TEST_F(DevSettingsListTest, KeyboardEditing)
{
	struct Case {
		const char *key_name;
		std::vector<std::string> script; // texts to type, or "<" ">" "B" "D" for keys
		std::string edited;
		int cursor;
	};
	// The int starts as "5" with the cursor at its end: "-" and "." are refused there. Second int
	// case: two lefts stop at 0, "99" gives "995" with the cursor at 2, B gives "95", D gives "9",
	// and the last right and D at the end do nothing. Double: "." is refused while a point exists,
	// and seven B leave "1" of "1.500000". Each typed text is taken or refused whole ("e\"" and
	// "7\xc3\xa9" are refused). The cursor counts bytes: 4 + 2 + 2 = 8.
	const std::vector<Case> cases = {
		{"int", {"-", "12", ".", "x"}, "512", 3},
		{"int", {"<", "<", "9", "9", "B", "D", ">", "D"}, "9", 1},
		{"double", {".", "B", "B", "B", "B", "B", "B", "B", ".", "2", ".", "5", "<", "<", "<", "<", "D"}, ".25", 0},
		{"name", {"\"", "d", "e\"", "\xc3\xa9", "1-"}, "abcd\xc3\xa9" "1-", 8},
		{"int", {"7\xc3\xa9", "\xc3\xa9"}, "5", 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key_name);
		edit(c.key_name);
		for (const std::string &s : c.script) {
			if (s == "<") key(SDLK_LEFT);
			else if (s == ">") key(SDLK_RIGHT);
			else if (s == "B") key(SDLK_BACKSPACE);
			else if (s == "D") key(SDLK_DELETE);
			else type(s);
		}
		EXPECT_EQ(list->edit_text, c.edited);
		EXPECT_EQ(list->cursor, c.cursor);
		// ESC closes the edit field without storing anything and without marking the list done.
		key(SDLK_ESCAPE);
		EXPECT_FALSE(list->is_editing());
		EXPECT_FALSE(list->is_done());
	}
	// ESC kept every old value.
	EXPECT_EQ(int_value, 5);
	EXPECT_EQ(double_value, 1.5);
	EXPECT_EQ(name, "abc");
}

TEST_F(DevSettingsListTest, ReturnStoresByType)
{
	struct Case {
		const char *key_name;
		std::string typed;
		std::string value;
	};
	// Typed text goes after the old text, since the cursor starts at its end: "5"+"3" is 53, and
	// "1.500000"+"9" stores 1.5000009 in the variable but "1.500001" in the node. "7"+"00" is 700,
	// and 700 - 2 * 256 = 188. The name node keeps its quotes while the variable does not.
	const std::vector<Case> cases = {
		{"int", "3", "53"},
		{"double", "9", "1.500001"},
		{"byte", "00", "188"},
		{"name", "!", "\"abc!\""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key_name);
		edit(c.key_name);
		type(c.typed);
		key(SDLK_RETURN);
		EXPECT_FALSE(list->is_editing());
		EXPECT_EQ(node(c.key_name)->value, c.value);
	}
	EXPECT_EQ(int_value, 53);
	EXPECT_EQ(double_value, 1.5000009); // the text started as "1.500000"
	EXPECT_EQ(byte_value, 188); // 700 kept to 8 bits
	EXPECT_EQ(name, "abc!");
}

TEST_F(DevSettingsListTest, ReadOnlyShowsANotification)
{
	select(list, "fixed");
	key(SDLK_RETURN);
	EXPECT_FALSE(list->is_editing());
	// Return on a read-only setting only posts this notification; the node keeps "3".
	EXPECT_EQ(qel::gfx::get_current_notification(), "Read only...");
	EXPECT_EQ(node("fixed")->value, "3");
}

TEST_F(DevSettingsListTest, BooleansToggle)
{
	select(list, "flag");
	// Return flips the bound bool and the node text, and button 0 flips them back; neither opens
	// an edit field.
	key(SDLK_RETURN);
	EXPECT_FALSE(flag);
	EXPECT_EQ(node("flag")->value, "false");
	button(0);
	EXPECT_TRUE(flag);
	EXPECT_EQ(node("flag")->value, "true");
	EXPECT_FALSE(list->is_editing());
}

TEST_F(DevSettingsListTest, EscAtTheRootClosesTheScreen)
{
	screen->update();
	EXPECT_FALSE(screen->is_transitioning_out());
	// Button 1 at the root only marks the list done; the screen starts its exit on the following
	// update.
	button(1);
	EXPECT_TRUE(list->is_done());
	screen->update();
	EXPECT_TRUE(screen->is_transitioning_out());
	EXPECT_TRUE(screen->is_transition_out_finished());
}

TEST_F(DevSettingsListTest, ContainersAreEnteredAndLeftEmptyOnesToo)
{
	// "numbers" gets min(6, 10) = 6 rows and the empty containers get 0. Down, down, up then
	// Return leaves row 1 of "numbers" in an edit field, which is closed first. In an empty
	// container the moves stay at 0 and Return opens nothing. The draw call checks that such a
	// view can be drawn. ESC goes back to the root at row 0 and top 0.
	for (const char *name : {"numbers", "empty", "empty_list"}) {
		SCOPED_TRACE(name);
		select(list, name);
		key(SDLK_RETURN);
		JSON::Node *n = node(name);
		ASSERT_EQ(list->current, n);
		EXPECT_EQ(list->rows, std::min<int>(6, n->children.size()));
		EXPECT_EQ(list->calculated_height, 6 * list->row_height); // the widget keeps its size
		keys({quarn::key_d, quarn::key_d, quarn::key_u, SDLK_RETURN});
		EXPECT_EQ(list->selected, n->children.empty() ? 0 : 1);
		EXPECT_FALSE(list->is_editing() && n->children.empty());
		if (list->is_editing()) {
			key(SDLK_ESCAPE);
		}
		qel::gfx::clear(quarn::black);
		screen->draw();
		key(SDLK_ESCAPE);
		EXPECT_EQ(list->current, quarn::quarn_json->get_root());
		EXPECT_EQ(list->rows, 6);
		EXPECT_EQ(list->selected, 0);
		EXPECT_EQ(list->top, 0);
		EXPECT_FALSE(list->is_done());
	}
}

TEST_F(DevSettingsListTest, ControllerOpensNumberEntryByType)
{
	struct Case {
		const char *key_name;
		std::string text;
		bool decimal;
	};
	// The number entry allows a decimal point for doubles and for the unbound "bare", but not for
	// ints or bytes; the double's text is its six-decimal node text.
	const std::vector<Case> cases = {
		{"int", "5", false},
		{"double", "1.500000", true},
		{"byte", "7", false},
		{"bare", "12", true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key_name);
		select(list, c.key_name);
		button(0);
		// The entry is pushed above the settings screen; the test pops and deletes it itself
		// before the next case.
		ASSERT_EQ(quarn::guis.size(), 2u);
		auto *getter = dynamic_cast<gui::DevSettings_NumGetter_GUI *>(quarn::guis.back());
		ASSERT_NE(getter, nullptr);
		EXPECT_EQ(getter->caption_label->get_text(), c.key_name);
		EXPECT_EQ(getter->value_label->get_text(), c.text);
		EXPECT_EQ(getter->allow_decimal, c.decimal);
		EXPECT_EQ(getter->data, list);
		EXPECT_EQ(getter->callback, gui::joystick_edit_callback);
		quarn::guis.pop_back();
		delete getter;
	}
	// Text settings open no number entry and no edit field on button 0.
	for (const char *text_setting : {"name", "quoted"}) {
		select(list, text_setting);
		button(0);
		EXPECT_EQ(quarn::guis.size(), 1u) << text_setting;
		EXPECT_FALSE(list->is_editing());
	}
	// Button 5 neither pushes a screen nor marks the list done.
	button(5);
	EXPECT_EQ(quarn::guis.size(), 1u);
	EXPECT_FALSE(list->is_done());
}

TEST_F(DevSettingsListTest, SetValueStoresLikeTheNumberEntry)
{
	struct Case {
		const char *key_name;
		std::string text;
		std::string value;
	};
	// set_value acts on the selected row. An empty int stores 0, and a double keeps only float
	// precision (see the check below). 257 - 256 = 1 for the byte. "bare" stores its text as given
	// and keeps it when given an empty text. "rate" refuses 0 and -3, keeping 60, and takes 30.
	const std::vector<Case> cases = {
		{"int", "-42", "-42"},
		{"int", "", "0"},
		{"double", "0.1", "0.100000"},
		{"byte", "257", "1"},
		{"bare", "3.5", "3.5"},
		{"bare", "", "3.5"},
		{"rate", "0", "60"},
		{"rate", "-3", "60"},
		{"rate", "30", "30"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.key_name) + " " + c.text);
		select(list, c.key_name);
		list->set_value(c.text);
		EXPECT_EQ(node(c.key_name)->value, c.value);
	}
	EXPECT_EQ(double_value, static_cast<double>(0.1f));
	EXPECT_EQ(byte_value, 1);
	EXPECT_EQ(quarn::logic_rate, 30);
	// Storing a value does not give the unbound node a kind.
	EXPECT_EQ(node("bare")->type, JSON::Node::TYPE_UNKNOWN);
}

TEST_F(DevSettingsListTest, UnboundSettingsKeepTheirKind)
{
	struct Case {
		const char *key_name;
		std::vector<std::string> script; // "B" backspace, else typed
		std::string edit_start;
		std::string value;
	};
	// Editing "quoted" starts from its text without quotes; "!" is added, the quote is refused,
	// and the stored value is quoted again. For "bare", the quote, comma and space are refused and
	// no quotes are added. Each case starts from what the one before stored. Emptying the text
	// keeps "123", while "x.5" is taken, since no number rule applies to an unknown kind.
	const std::vector<Case> cases = {
		{"quoted", {"!", "\""}, "hello", "\"hello!\""},
		{"bare", {"3", "\"", ",", " "}, "12", "123"},
		{"bare", {"B", "B", "B"}, "123", "123"},
		{"bare", {"B", "B", "B", "x.5"}, "123", "x.5"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key_name);
		edit(c.key_name);
		EXPECT_EQ(list->edit_text, c.edit_start);
		for (const std::string &s : c.script) {
			if (s == "B") key(SDLK_BACKSPACE);
			else type(s);
		}
		key(SDLK_RETURN);
		EXPECT_EQ(node(c.key_name)->value, c.value);
		EXPECT_EQ(node(c.key_name)->type, JSON::Node::TYPE_UNKNOWN);
	}
}

TEST_F(DevSettingsListTest, DividingSettingsRefuseZeroOrLess)
{
	// These globals are shared with other tests, so both are saved here and restored at the end.
	int saved_tile_size = quarn::tile_size;
	int saved_rows = quarn::devsettings_num_rows;
	JSON::Node *root = quarn::quarn_json->get_root();
	quarn::tile_size = 16;
	root->add_nested_int("tile", &quarn::tile_size, 16, nullptr, false);
	root->add_nested_int("rows", &quarn::devsettings_num_rows, 6, nullptr, false);
	struct Case {
		const char *key_name;
		int *variable;
		const char *typed;
		int expected;
	};
	// Three backspaces clear each old text ("60", "16", "6"); zero or an empty text is refused,
	// leaving both the variable and the node as they were, while 20 is taken.
	const std::vector<Case> cases = {
		{"rate", &quarn::logic_rate, "0", 60},
		{"tile", &quarn::tile_size, "0", 16},
		{"rows", &quarn::devsettings_num_rows, "0", 6},
		{"rows", &quarn::devsettings_num_rows, "", 6},
		{"rate", &quarn::logic_rate, "20", 20},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key_name);
		edit(c.key_name);
		for (int i = 0; i < 3; i++) {
			key(SDLK_BACKSPACE);
		}
		type(c.typed);
		key(SDLK_RETURN);
		EXPECT_EQ(*c.variable, c.expected);
		EXPECT_EQ(node(c.key_name)->value, std::to_string(c.expected));
	}
	quarn::tile_size = saved_tile_size;
	quarn::devsettings_num_rows = saved_rows;
}

namespace {

// Asks another thread whether the audio mutex is held while the setting
// changes.
class Mutex_Probe : public qel::util::Trigger {
public:
	// Runs as the node's trigger, so it runs while the setting is changed. The lock is tried from
	// a second thread because an SDL mutex is recursive, so the thread that holds it would get it
	// again. SDL_MUTEX_TIMEDOUT means another thread holds it; 0 means the probe took it and must
	// release it.
	void run() override
	{
		SDL_mutex *m = qel::audio::internal::audio_context.mutex;
		std::thread other([&] {
			int r = SDL_TryLockMutex(m);
			held.push_back(r == SDL_MUTEX_TIMEDOUT);
			if (r == 0) {
				SDL_UnlockMutex(m);
			}
		});
		other.join();
	}
	std::vector<bool> held;
};

} // namespace

TEST_F(DevSettingsListTest, AudioSettingsChangeUnderTheAudioMutex)
{
	ASSERT_NE(qel::audio::internal::audio_context.mutex, nullptr);
	Mutex_Probe probe;
	// The probe lives on this test's stack, so the trigger is cleared again at the end.
	node("music")->trigger = &probe;
	edit("music");
	type("2");
	key(SDLK_RETURN);
	list->set_value("0.25");
	// One entry for the Return after typing "2" and one for set_value: both changes ran with the
	// audio mutex held.
	EXPECT_EQ(probe.held, (std::vector<bool>{true, true}));
	EXPECT_EQ(quarn::music_volume, 0.25);
	node("music")->trigger = nullptr;
}

TEST_F(DevSettingsListTest, DrawsRowsAndTheHighlight)
{
	// Background blue and highlight green, with the second row selected by one down.
	quarn::interface_bg = SDL_Color{0, 0, 255, 255};
	quarn::interface_highlight = SDL_Color{0, 255, 0, 255};
	key(quarn::key_d);
	qel::gfx::clear(quarn::black);
	screen->draw();
	read_back();
	int r = list->row_height;
	// The right edge of the list, past the values.
	EXPECT_EQ(at(5 + 51, 5 + r / 2), test::blue);
	EXPECT_EQ(at(5 + 51, 5 + r + r / 2), test::green);
	// Column 57 lies past the 52-pixel list, and (4, 5) lies left of it.
	EXPECT_EQ(at(5 + 52, 5 + r / 2), test::black);
	EXPECT_EQ(at(4, 5), test::black);
}

TEST_F(DevSettingsListTest, EditFieldDrawsOverTheValue)
{
	quarn::interface_bg = SDL_Color{0, 0, 255, 255};
	quarn::interface_highlight = SDL_Color{0, 0, 255, 255};
	quarn::interface_edit_bg = SDL_Color{255, 0, 0, 255};
	// The setting on the first row.
	quarn::guis.pop_back();
	delete screen;
	configure("{\"int\": 5}");
	screen = open();
	list = screen->list;
	key(SDLK_RETURN);
	ASSERT_TRUE(list->is_editing());
	qel::gfx::clear(quarn::black);
	screen->draw();
	read_back();
	// The field spans the value column (13 pixels from x 42), one pixel
	// below the row's top; the highlight goes on to the list's right edge.
	EXPECT_EQ(at(42, 6), test::red);
	EXPECT_EQ(at(54, 6), test::red);
	EXPECT_EQ(at(55, 6), test::blue);
	EXPECT_EQ(at(56, 6), test::blue);
	EXPECT_EQ(at(54, 5), test::blue);
}

TEST_F(DevSettingsTest, WithoutAnEngineFontTheOverlayIsEmpty)
{
	// Without a font, rows still follow the document but are zero pixels high; drawing, moving
	// into "numbers" and measuring a label all still work. The font is put back at the end.
	configure(settings);
	qel::gfx::Font *font = quarn::font;
	quarn::font = nullptr;
	gui::DevSettings_GUI *screen = open();
	EXPECT_EQ(screen->list->row_height, 0);
	EXPECT_EQ(screen->list->rows, 6);
	screen->draw();
	key(SDLK_RETURN);
	EXPECT_EQ(screen->list->current, node("numbers"));
	gui::DevSettings_Label label("abc");
	EXPECT_EQ(label.width, 0);
	EXPECT_EQ(label.height, 0);
	quarn::font = font;
}

TEST_F(DevSettingsTest, WithoutADocumentTheListIsEmpty)
{
	// configure was never called, so there is no current node and no rows; keys are ignored, and
	// ESC still marks the list done.
	gui::DevSettings_GUI *screen = open();
	EXPECT_EQ(screen->list->current, nullptr);
	EXPECT_EQ(screen->list->rows, 0);
	keys({quarn::key_d, SDLK_RETURN});
	screen->draw();
	key(SDLK_ESCAPE);
	EXPECT_TRUE(screen->list->is_done());
}

TEST_F(DevSettingsTest, LabelsMeasureTheirText)
{
	gui::DevSettings_Label label("12|02ab");
	// The width is that of "12ab": the "|02" code takes no width.
	EXPECT_EQ(label.width, quarn::font->get_text_width("12ab", false, false));
	EXPECT_EQ(label.height, quarn::font->get_height());
	label.set_text("");
	EXPECT_EQ(label.get_text(), "");
	// An empty text is zero wide but keeps the font's height.
	EXPECT_EQ(label.width, 0);
	EXPECT_EQ(label.height, quarn::font->get_height());
}

TEST_F(DevSettingsTest, ClampedTextKeepsTheLongestPrefixThatFits)
{
	auto w = [](const std::string &s) { return quarn::font->get_text_width(s, true, true); };
	struct Case {
		std::string text;
		int width;
		std::string shown;
	};
	// A text that fits is kept whole; otherwise the longest prefix followed by "..." that fits is
	// kept. One pixel less drops one more character, and when even "a..." does not fit only "..."
	// is left.
	const std::vector<Case> cases = {
		{"", 0, ""},
		{"abcdef", w("abcdef"), "abcdef"},
		{"abcdefghij", w("abcd..."), "abcd..."},
		{"abcdefghij", w("abcd...") - 1, "abc..."},
		{"abcdefghij", w("a...") - 1, "..."},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(gui::internal::clamp_text(c.text, c.width), c.shown) << c.text << " " << c.width;
	}
}

TEST_F(DevSettingsTest, ScrollingTextOverTime)
{
	auto w = [](const std::string &s) { return quarn::font->get_text_width(s, true, true); };
	// Digits are all as wide: eight leading bytes must go before the rest
	// fits, so the cycle lasts 8 x 200 + 2000 ms.
	const std::string text = "012345678901";
	const int width = w("...0123...");
	ASSERT_EQ(w("...8901..."), width);
	const int dots = w("...") + 1;
	struct Case {
		Uint32 elapsed;
		std::string shown;
		int shift;
	};
	// Each end is held for 1000 ms and each dropped byte takes 200 ms: the first drop comes at
	// 1000 + 200 = 1200, the eighth at 1000 + 8 * 200 = 2600, and the end is held until 3600, when
	// the cycle restarts. shift is the dots' width plus one while the text's start is shown, and 0
	// otherwise.
	const std::vector<Case> cases = {
		{0, "012...", dots},
		{999, "012...", dots},
		{1199, "012...", dots},
		{1200, "...123...", 0},
		{1400, "...234...", 0},
		{2599, "...789...", 0},
		{2600, "...8901", 0},
		{3599, "...8901", 0},
		{3600, "012...", dots},
		{3600 + 1200, "...123...", 0},
	};
	for (const Case &c : cases) {
		int shift = -1;
		EXPECT_EQ(gui::internal::scroll_text(text, width, c.elapsed, &shift), c.shown) << c.elapsed;
		EXPECT_EQ(shift, c.shift) << c.elapsed;
	}
	int shift = -1;
	// A text that fits is returned whole with no shift, whatever the time.
	EXPECT_EQ(gui::internal::scroll_text("short", w("short"), 1500, &shift), "short");
	EXPECT_EQ(shift, 0);
}
