// The core library linked alone, as a tool that only reads game data would
// link it: a JSON document and an archive member through the data layer.
#include <gtest/gtest.h>

#include <unistd.h>

#include "engine_state.h"
#include "qel/core/json.h"
#include "qel/core/libutil.h"
#include "qel/core/quarn.h"
#include "qel/core/zok.h"
#include "test_support.h"
#include "zok_writer.h"

using namespace qel;

TEST(CoreAlone, ReadsAJsonDocumentAndAMemberFromTheArchive)
{
	test::Engine_State engine_state;
	test::Temp_Dir tmp;
	char saved[4096];
	ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
	ASSERT_EQ(chdir(tmp.path().c_str()), 0);
	quarn::use_cwd = true;
	test::write_file("game.zok", test::make_zok({
		{"settings.json", "{\"name\": \"Lantern\", \"lives\": 3}"},
		{"text/intro.txt", "Once upon a time."},
	}));

	quarn::zok = new util::ZOK();
	{
		util::JSON json("settings.json", false);
		EXPECT_EQ(json.get_root()->find("name")->as_string(), "Lantern");
		EXPECT_EQ(json.get_root()->find("lives")->as_int(), 3);
	}
	EXPECT_EQ(util::load_text("text/intro.txt"), "Once upon a time.");
	delete quarn::zok;
	quarn::zok = nullptr;

	ASSERT_EQ(chdir(saved), 0);
}
