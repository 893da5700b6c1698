/*
 * Tests for the standard-folder lookup. Each test runs with HOME pointed at its own temporary
 * folder, with the XDG and USERPROFILE variables cleared, the organisation and game names emptied
 * and the remembered appdata folder forgotten. That way every expected path depends only on what
 * the test itself sets. The tests cover the profile, documents, appdata and saved-games folders,
 * check that folders are made only when asked, and check that unsafe names never steer a path out
 * of its base.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/folders.h"
#include "engine_state.h"
#include "qel/core/folders.h"
#include "qel/core/quarn.h"
#include "test_support.h"

using namespace qel;

namespace {

class Folders : public testing::Test {
	test::Engine_State engine_state;

protected:
	void SetUp() override
	{
		setenv("HOME", home.path().c_str(), 1);
		unsetenv("XDG_DATA_HOME");
		unsetenv("XDG_CONFIG_HOME");
		unsetenv("USERPROFILE");
		quarn::organisation_name = "";
		quarn::game_name = "";
		// The appdata folder is remembered between calls, so without forgetting it here a folder
		// set in one test would carry over into the next.
		util::internal::forget_appdata_dir();
	}
	// Temporary folder used as HOME; its path() and the / operator build the expected paths.
	test::Temp_Dir home;
};

} // namespace

TEST_F(Folders, StandardPaths)
{
	EXPECT_EQ(util::get_standard_path(util::PATH_PROFILE, false), home.path());
	EXPECT_EQ(util::get_standard_path(util::PATH_DOCUMENTS, false), home / "Documents");
	EXPECT_EQ(util::get_standard_path(util::PATH_APPDATA, false), home / ".local/share");
	// With the create flag false the folder is only named, not made; the same call with true makes
	// it.
	EXPECT_FALSE(test::file_exists(home / ".local/share"));
	EXPECT_EQ(util::get_standard_path(util::PATH_APPDATA, true), home / ".local/share");
	EXPECT_TRUE(test::file_exists(home / ".local/share"));
	// A path type outside the known ones gives an empty string rather than a folder.
	EXPECT_EQ(util::get_standard_path(static_cast<util::Path_Type>(9), true), "");

	setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
	EXPECT_EQ(util::get_standard_path(util::PATH_APPDATA, false), home / "data");

	util::mkdir(home / ".config");
	// An entry in .config/user-dirs.dirs overrides the Documents default: $HOME is expanded, the
	// comment line is skipped and the quoted name keeps its space.
	test::write_file(home / ".config/user-dirs.dirs",
		"# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Docs here\"\n");
	EXPECT_EQ(util::get_standard_path(util::PATH_DOCUMENTS, false), home / "Docs here");
}

TEST_F(Folders, SavedGames)
{
	// Without USERPROFILE the saved-games folder is the appdata one.
	EXPECT_EQ(util::get_standard_path(util::PATH_SAVED_GAMES, false), home / ".local/share");
	setenv("USERPROFILE", (home / "profile").c_str(), 1);
	util::mkdir(home / "profile");
	EXPECT_EQ(util::get_standard_path(util::PATH_SAVED_GAMES, true), home / "profile/Saved Games");
	quarn::game_name = "Game";
	EXPECT_EQ(util::get_savegames_dir(), home / "profile/Saved Games/Game");
	EXPECT_TRUE(test::file_exists(home / "profile/Saved Games/Game"));
	quarn::game_name = "";
	// An empty game name leaves the folder with a trailing slash.
	EXPECT_EQ(util::get_savegames_dir(), home / "profile/Saved Games/");
	// A name that climbs up, names the current folder or holds either kind of slash gives an empty
	// path.
	for (const char *bad : {"..", ".", "a/b", "a\\b"}) {
		quarn::game_name = bad;
		EXPECT_EQ(util::get_savegames_dir(), "") << bad;
	}
}

TEST_F(Folders, AppdataDir)
{
	quarn::organisation_name = "Org";
	EXPECT_EQ(util::get_appdata_dir(), home / ".local/share/Org/Tarvolt Quarn");
	EXPECT_TRUE(test::file_exists(home / ".local/share/Org/Tarvolt Quarn"));
	quarn::game_name = "Game";
	quarn::organisation_name = "";
	EXPECT_EQ(util::get_appdata_dir(), home / ".local/share/Game");
	// Names that are not one folder never lead the path elsewhere.
	quarn::organisation_name = "../up";
	quarn::game_name = "..";
	// Both names are dropped, so the folder falls back to the default name directly under appdata.
	EXPECT_EQ(util::get_appdata_dir(), home / ".local/share/Tarvolt Quarn");
}

TEST_F(Folders, SetAppdataDir)
{
	std::string base = home.path();
	// Only the parent folders are made; the last piece becomes the appdata path without being
	// created.
	util::set_appdata_dir(base + "/a/b/c", true);
	EXPECT_TRUE(test::file_exists(base + "/a/b"));
	EXPECT_FALSE(test::file_exists(base + "/a/b/c"));
	EXPECT_EQ(util::get_appdata_dir(), base + "/a/b/c");
	// With a trailing slash the last piece counts as a parent too, so y is made.
	util::set_appdata_dir(base + "/x/y/", true);
	EXPECT_TRUE(test::file_exists(base + "/x/y"));
	// With the create flag false nothing is made on disk.
	util::set_appdata_dir(base + "/p/q", false);
	EXPECT_FALSE(test::file_exists(base + "/p"));
	util::internal::forget_appdata_dir();
	EXPECT_EQ(util::get_appdata_dir(), home / ".local/share/Tarvolt Quarn");
}
