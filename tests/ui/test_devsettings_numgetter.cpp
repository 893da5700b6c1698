/*
 * Tests the number entry dialog opened from the developer settings: a strip of picks (digits, "-",
 * and "." when decimals are allowed) is walked with focus moves and added with button 0. The built
 * text goes to a callback together with its data pointer. The record callback copies each result
 * into file-level state. NumGetterTest opens dialogs directly on the screen stack, and
 * NumberEntryTest reaches them through the settings list with three settings bound to its fields,
 * checking what each type stores.
 */
#include <gtest/gtest.h>

#include "devsettings_support.h"
#include "qel/assets/font.h"

namespace gui = qel::gui;
namespace quarn = qel::quarn;

namespace {

// Kept at file level because record is a plain function callback; open_getter clears both before
// each dialog.
std::vector<std::string> results;
void *result_data = nullptr;

void record(void *result)
{
	auto *r = static_cast<gui::DevSettings_NumGetter_Result *>(result);
	results.push_back(r->text);
	result_data = r->data;
}

class NumGetterTest : public DevSettingsTest {
protected:
	gui::DevSettings_NumGetter_GUI *open_getter(const std::string &text, bool decimal)
	{
		results.clear();
		result_data = nullptr;
		// The fixture itself is passed as the data, so tests can check that the same pointer comes
		// back.
		auto *g = new gui::DevSettings_NumGetter_GUI("caption", text, decimal, record, this);
		quarn::guis.push_back(g);
		return g;
	}
};

} // namespace

TEST_F(NumGetterTest, TheStripHighlightsInYellowOverWhite)
{
	// The palette served: white is entry 4 (the first exact white), yellow
	// entry 2.
	auto *g = open_getter("", false);
	EXPECT_EQ(g->get_character_text(), "|04|020|04123456789-");
	g->selection = 10;
	// Selection 10 is the "-" pick, after the ten digits.
	EXPECT_EQ(g->get_character_text(), "|040123456789|02-|04");
	EXPECT_EQ(g->chars_label->get_text(), "|04|020|04123456789-");
}

TEST_F(NumGetterTest, WithoutAPaletteBothCodesAreTheFirstEntry)
{
	SDL_Color saved[256];
	std::copy(quarn::palette, quarn::palette + 256, saved);
	// The palette is shared engine state, so it is saved here and restored after the check.
	std::fill(quarn::palette, quarn::palette + 256, SDL_Color{0, 0, 0, 0});
	auto *g = open_getter("", true);
	g->selection = 11;
	EXPECT_EQ(g->get_character_text(), "|000123456789-|00.|00");
	std::copy(saved, saved + 256, quarn::palette);
}

TEST_F(NumGetterTest, TheHighlightWrapsBothWays)
{
	struct Case {
		bool decimal;
		int start, direction, selection;
	};
	// An int strip has picks 0 to 10 and a decimal strip 0 to 11. Left at 0 goes to the last pick,
	// right at the last goes to 0, and up leaves the selection alone. The label is rebuilt only
	// when the selection moved.
	const std::vector<Case> cases = {
		{false, 10, CAIRN_FOCUS_RIGHT, 0},
		{false, 0, CAIRN_FOCUS_LEFT, 10},
		{true, 0, CAIRN_FOCUS_LEFT, 11},
		{true, 10, CAIRN_FOCUS_RIGHT, 11},
		{true, 11, CAIRN_FOCUS_RIGHT, 0},
		{true, 3, CAIRN_FOCUS_UP, 3},
	};
	for (const Case &c : cases) {
		auto *g = open_getter("", c.decimal);
		g->selection = c.start;
		focus(c.direction);
		EXPECT_EQ(g->selection, c.selection) << c.decimal << " " << c.start;
		if (c.selection != c.start) {
			EXPECT_EQ(g->chars_label->get_text(), g->get_character_text());
		}
	}
}

TEST_F(NumGetterTest, AddsRemovesAndStores)
{
	auto *g = open_getter("1", true);
	button(0);             // "10"
	focus(CAIRN_FOCUS_LEFT); // "."
	key(SDLK_RETURN);      // "10."
	button(2);             // "10"
	key(SDLK_BACKSPACE);   // "1"
	button(0);             // "1."
	EXPECT_EQ(g->value_label->get_text(), "1.");
	EXPECT_EQ(g->value_label->width, quarn::font->get_text_width("1.", true, true));
	EXPECT_TRUE(results.empty());
	// Button 1 hands the text over once and closes the dialog at once, with no transition.
	button(1);
	EXPECT_EQ(results, (std::vector<std::string>{"1."}));
	EXPECT_EQ(result_data, this);
	EXPECT_TRUE(g->is_transitioning_out());
	EXPECT_TRUE(g->is_transition_out_finished());
	// Closing: nothing more is handed over.
	key(SDLK_ESCAPE);
	EXPECT_EQ(results.size(), 1u);

	// ESC also hands over the current text: a backspace on the empty text leaves "", and that is
	// delivered.
	open_getter("", false);
	key(SDLK_BACKSPACE);
	key(SDLK_ESCAPE);
	EXPECT_EQ(results, (std::vector<std::string>{""}));
}

TEST_F(NumGetterTest, TheBoxIsCentredOverADimmedScreen)
{
	// A half-transparent layer (alpha 128) holds one box of 150 by 60, centred across the 64-pixel
	// screen: (64 - 150) / 2 = -43. The three labels sit 5, 20 and 35 pixels below the box's top,
	// and the value is centred to within a pixel.
	auto *g = open_getter("12", false);
	Cairn_Widget *main = g->layout_root->get_main_widget();
	auto *dim = dynamic_cast<gui::Widget *>(main);
	ASSERT_NE(dim, nullptr);
	EXPECT_EQ(dim->background.a, 128);
	ASSERT_EQ(main->get_children().size(), 1u);
	auto *box = dynamic_cast<gui::Widget *>(main->get_children()[0]);
	ASSERT_NE(box, nullptr);
	EXPECT_EQ(box->calculated_width, 150);
	EXPECT_EQ(box->calculated_height, 60);
	EXPECT_EQ(box->x, (64 - 150) / 2);
	EXPECT_EQ(box->get_children().size(), 3u);
	EXPECT_EQ(g->caption_label->y, box->y + 5);
	EXPECT_EQ(g->value_label->y, box->y + 20);
	EXPECT_EQ(g->chars_label->y, box->y + 35);
	EXPECT_NEAR(g->value_label->x, box->x + (150 - g->value_label->width) / 2, 1);
}

namespace {

class NumberEntryTest : public DevSettingsTest {
protected:
	void SetUp() override
	{
		DevSettingsTest::SetUp();
		configure("{\"int\": 5, \"double\": 2.5, \"byte\": 9, \"bare\": 4}");
		qel::util::JSON::Node *root = quarn::quarn_json->get_root();
		int_value = root->get_nested_int("int", &int_value, 0, false, false);
		double_value = root->get_nested_double("double", &double_value, 0, false, false);
		byte_value = root->get_nested_byte("byte", &byte_value, 0, false, false);
		list = open()->list;
	}

	// Through the list with a controller: the entry opens on A, X removes
	// the starting text, the picks are added, B stores.
	void enter(const std::string &key_name, int removals, std::initializer_list<int> picks)
	{
		select(list, key_name);
		// Button 0 on a number setting pushes the entry as the second screen.
		button(0);
		ASSERT_EQ(quarn::guis.size(), 2u);
		for (int i = 0; i < removals; i++) {
			button(2);
		}
		for (int pick : picks) {
			auto *g = static_cast<gui::DevSettings_NumGetter_GUI *>(quarn::guis.back());
			// Steps right until the wanted pick is reached, relying on the strip to wrap.
			while (g->selection != pick) {
				focus(CAIRN_FOCUS_RIGHT);
			}
			button(0);
		}
		button(1);
		// B stores and the dialog finishes closing at once; this helper pops and deletes it.
		EXPECT_TRUE(quarn::guis.back()->is_transition_out_finished());
		gui::GUI *g = quarn::guis.back();
		quarn::guis.pop_back();
		delete g;
	}

	gui::DevSettings_List *list = nullptr;
	int int_value = 0;
	double double_value = 0.0;
	unsigned char byte_value = 0;
};

} // namespace

TEST_F(NumberEntryTest, ResultsAreStoredByType)
{
	// One removal clears "5", and picks 10, 4, 2 give "-", "4", "2".
	enter("int", 1, {10, 4, 2}); // "-42"
	EXPECT_EQ(int_value, -42);
	// Eight removals clear "2.500000", and 0, 11, 1 give "0.1"; the variable gets 0.1 at float
	// precision.
	enter("double", 8, {0, 11, 1}); // "0.1"
	EXPECT_EQ(double_value, static_cast<double>(0.1f));
	EXPECT_EQ(qel::util::JSON::Node::TYPE_DOUBLE, list->current->children[1]->type);
	EXPECT_EQ(list->current->find("double")->value, "0.100000");
	enter("byte", 0, {0}); // "90"
	EXPECT_EQ(byte_value, 90);
	// Two removals clear "90", and 300 - 256 = 44.
	enter("byte", 2, {3, 0, 0}); // "300"
	EXPECT_EQ(byte_value, 44);
	enter("bare", 0, {11, 5}); // "4.5"
	EXPECT_EQ(list->current->find("bare")->value, "4.5");
	enter("bare", 3, {}); // emptied: kept
	EXPECT_EQ(list->current->find("bare")->value, "4.5");
	enter("int", 3, {}); // emptied: 0
	EXPECT_EQ(int_value, 0);
	EXPECT_EQ(list->current->find("int")->value, "0");
}
