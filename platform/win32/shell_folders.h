#ifndef QEL_PLATFORM_SHELL_FOLDERS_H
#define QEL_PLATFORM_SHELL_FOLDERS_H

#include <string>

// Stands in for the shell's folder lookup: the folder identifiers are those
// the engine asks for (documents 5, application data 26, profile 40).
namespace platform {

enum {
	FOLDER_PERSONAL = 5,
	FOLDER_APPDATA = 26,
	FOLDER_PROFILE = 40
};

// The folder's path without a trailing '/', or an empty string when the
// user has none. With create, the folder is made when missing.
std::string shell_folder_path(int folder, bool create);

// Every directory of the path, shortest first; existing ones are fine.
void make_directories(const std::string &path);

} // namespace platform

#endif
