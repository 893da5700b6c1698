/*
 * Finds the standard folders through the platform's shell folders and builds the engine's own
 * under them: application data as base/organisation/game and saved games as base/game.
 * set_appdata_dir replaces the computed application-data path with a given one and refreshes the
 * crash-dump path to match.
 */
#include "qel/core/folders.h"

#include <cstdlib>
#include <sys/stat.h>

#include "core/crash.h"
#include "core/folders.h"
#include "qel/core/crash.h"
#include "qel/core/quarn.h"
#include "win32/shell_folders.h"

namespace qel {
namespace util {

namespace {

std::string appdata_override;
bool appdata_override_set = false;

std::string saved_games_base(bool create)
{
	const char *profile = getenv("USERPROFILE");
	if (profile && profile[0]) {
		// A set USERPROFILE gives its "Saved Games" subfolder; otherwise the application-data
		// folder serves as the base.
		std::string path = std::string(profile) + "/Saved Games";
		if (create) {
			util::mkdir(path);
		}
		return path;
	}
	return platform::shell_folder_path(platform::FOLDER_APPDATA, create);
}

} // namespace

std::string get_standard_path(Path_Type type, bool create)
{
	switch (type) {
	case PATH_DOCUMENTS:
		return platform::shell_folder_path(platform::FOLDER_PERSONAL, create);
	case PATH_APPDATA:
		return platform::shell_folder_path(platform::FOLDER_APPDATA, create);
	case PATH_PROFILE:
		return platform::shell_folder_path(platform::FOLDER_PROFILE, create);
	case PATH_SAVED_GAMES:
		return saved_games_base(create);
	}
	return "";
}

std::string get_appdata_dir()
{
	return internal::appdata_dir(true);
}

std::string get_savegames_dir()
{
	// Without a base folder, or with a game name that is not one folder,
	// there is no saved-games folder: nothing is created at the root.
	const std::string &game = quarn::game_name;
	// An empty game name passes and yields base + "/", a path that already ends in its separator.
	if (!game.empty() && !internal::is_single_folder_name(game)) {
		return "";
	}
	std::string base = get_standard_path(PATH_SAVED_GAMES, true);
	if (base.empty()) {
		return "";
	}
	std::string path = base + "/" + game;
	mkdir(path);
	return path;
}

void set_appdata_dir(const std::string &path, bool create)
{
	if (create) {
		for (size_t i = 0; i < path.size(); i++) {
			// Each prefix ending before a separator is made in turn, skipping a leading one:
			// "a/b/" makes "a" then "a/b".
			if ((path[i] == '/' || path[i] == '\\') && i > 0) {
				mkdir(path.substr(0, i));
			}
		}
	}
	appdata_override = path;
	appdata_override_set = true;
	internal::update_crashdump_path();
}

void mkdir(const std::string &path)
{
	::mkdir(path.c_str(), 0777);
}

namespace internal {

void forget_appdata_dir()
{
	appdata_override.clear();
	appdata_override_set = false;
}

bool is_single_folder_name(const std::string &name)
{
	// The separator set is built with its length so the zero byte is one of them; a name holding a
	// zero byte is refused too.
	return !name.empty() && name != "." && name != ".." &&
		name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::string appdata_dir(bool create)
{
	// An override is returned as given, and create has no effect on it.
	if (appdata_override_set) {
		return appdata_override;
	}
	std::string path = get_standard_path(PATH_APPDATA, create);
	if (path.empty()) {
		return "";
	}
	// Names that are not a single folder would lead the path elsewhere.
	if (is_single_folder_name(quarn::organisation_name)) {
		path += "/" + quarn::organisation_name;
		if (create) {
			mkdir(path);
		}
	}
	const std::string &game = quarn::game_name;
	// An unfit organisation name is left out, while an unfit game name is replaced by the fixed
	// fallback name: organisation "x/y" with game "" gives base plus that fallback folder.
	path += "/" + (is_single_folder_name(game) ? game : std::string("Tarvolt Quarn"));
	if (create) {
		mkdir(path);
	}
	return path;
}

} // namespace internal

} // namespace util
} // namespace qel
