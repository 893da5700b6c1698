#ifndef QEL_CORE_FOLDERS_H
#define QEL_CORE_FOLDERS_H

#include <string>

namespace qel {
namespace util {

enum Path_Type {
	PATH_DOCUMENTS = 1,
	PATH_APPDATA = 2,
	PATH_PROFILE = 3,
	PATH_SAVED_GAMES = 4
};

// The user's standard folder, or an empty string when there is none.
std::string get_standard_path(Path_Type type, bool create);
// The engine's application-data folder (organisation, then game), created;
// empty when the user has no application-data folder.
std::string get_appdata_dir();
// The game's saved-games folder, created; empty when there is none.
std::string get_savegames_dir();
// Replaces the application-data folder; with create, makes every folder
// that stands before a separator.
void set_appdata_dir(const std::string &path, bool create);
// One directory level; an existing one is fine.
void mkdir(const std::string &path);

} // namespace util
} // namespace qel

#endif
