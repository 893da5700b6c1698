/*
 * Resolves the engine's folder identifiers to XDG paths under the user's home, optionally creating
 * them. Any identifier other than the three known ones, or a missing home, gives an empty string.
 */
#include "win32/shell_folders.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string env(const char *name)
{
	const char *value = getenv(name);
	return value ? value : "";
}

std::string home_dir()
{
	// HOME takes precedence; the password database is used only when HOME is unset or empty.
	std::string home = env("HOME");
	if (!home.empty()) {
		return home;
	}
	struct passwd *pw = getpwuid(getuid());
	if (pw && pw->pw_dir) {
		return pw->pw_dir;
	}
	return "";
}

std::string strip_slashes(std::string path)
{
	// A lone "/" is kept, so the root never becomes an empty string.
	while (path.size() > 1 && path.back() == '/') {
		path.pop_back();
	}
	return path;
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs, with $HOME expanded.
std::string xdg_documents(const std::string &home)
{
	std::string config = env("XDG_CONFIG_HOME");
	if (config.empty()) {
		config = home + "/.config";
	}
	FILE *f = fopen((config + "/user-dirs.dirs").c_str(), "r");
	if (!f) {
		return "";
	}
	std::string answer;
	char line[4096];
	const char *key = "XDG_DOCUMENTS_DIR=\"";
	while (fgets(line, sizeof line, f)) {
		// Only lines starting exactly with XDG_DOCUMENTS_DIR=" are read, and the value runs to the
		// next quote. Since every valid line overwrites answer, the last one wins.
		if (strncmp(line, key, strlen(key)) != 0) {
			continue;
		}
		std::string value = line + strlen(key);
		size_t quote = value.find('"');
		if (quote == std::string::npos) {
			continue;
		}
		value.resize(quote);
		if (value.compare(0, 5, "$HOME") == 0) {
			value = home + value.substr(5);
		}
		// A value that is still relative after $HOME expansion is ignored.
		if (!value.empty() && value[0] == '/') {
			answer = value;
		}
	}
	fclose(f);
	return answer;
}

} // namespace

void make_directories(const std::string &path)
{
	// For "/a/b": i = 2 creates "/a" and i = 4 (the end) creates "/a/b". Starting at 1 skips
	// trying an empty name for the leading slash. mkdir errors such as an existing directory are
	// ignored.
	for (size_t i = 1; i <= path.size(); i++) {
		if (i == path.size() || path[i] == '/') {
			::mkdir(path.substr(0, i).c_str(), 0777);
		}
	}
}

std::string shell_folder_path(int folder, bool create)
{
	std::string home = home_dir();
	if (home.empty()) {
		return "";
	}
	std::string path;
	switch (folder) {
	case FOLDER_PERSONAL:
		path = xdg_documents(home);
		if (path.empty()) {
			path = home + "/Documents";
		}
		break;
	case FOLDER_APPDATA:
		path = env("XDG_DATA_HOME");
		// A relative XDG_DATA_HOME is treated as unset.
		if (path.empty() || path[0] != '/') {
			path = home + "/.local/share";
		}
		break;
	case FOLDER_PROFILE:
		path = home;
		break;
	default:
		return "";
	}
	path = strip_slashes(path);
	if (create) {
		make_directories(path);
	}
	return path;
}

} // namespace platform
