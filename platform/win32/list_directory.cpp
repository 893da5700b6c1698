/*
 * Lists a whole directory at once: find_first_file reads every entry, keeps the names the wildcard
 * matches regardless of case along with a folder flag, and sorts them by name into a
 * heap-allocated Find_Handle. find_next_file then hands them out one at a time by advancing the
 * handle's index. The caller must pass each non-null handle to find_close.
 */
#include "win32/list_directory.h"

#include <algorithm>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <vector>

namespace platform {

struct Find_Handle {
	std::vector<Find_Data> entries;
	size_t next;
};

namespace {

bool is_folder(const std::string &dir, const struct dirent *e)
{
	// d_type is used as given unless it is unknown or a link; in those cases stat follows the
	// link, so a link to a directory counts as a folder.
	if (e->d_type != DT_UNKNOWN && e->d_type != DT_LNK) {
		return e->d_type == DT_DIR;
	}
	struct stat st;
	return stat((dir + "/" + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

Find_Handle *find_first_file(const std::string &pattern, Find_Data *data)
{
	size_t slash = pattern.rfind('/');
	std::string dir = slash == std::string::npos ? "." : pattern.substr(0, slash);
	std::string wildcard = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
	// A pattern such as "/x*" has its slash at index 0, so dir comes out empty; it becomes the
	// root, with wildcard "x*".
	if (dir.empty()) {
		dir = "/";
	}

	DIR *d = opendir(dir.c_str());
	if (!d) {
		return nullptr;
	}
	Find_Handle *handle = new Find_Handle();
	handle->next = 0;
	while (struct dirent *e = readdir(d)) {
		if (fnmatch(wildcard.c_str(), e->d_name, FNM_CASEFOLD | FNM_NOESCAPE) == 0) {
			handle->entries.push_back({e->d_name, is_folder(dir, e)});
		}
	}
	closedir(d);

	std::sort(handle->entries.begin(), handle->entries.end(),
		[](const Find_Data &a, const Find_Data &b) { return a.name < b.name; });
	// Without a match, the handle is freed and null is returned. Otherwise the first entry is
	// consumed here, so the caller's first find_next_file returns the second.
	if (!find_next_file(handle, data)) {
		delete handle;
		return nullptr;
	}
	return handle;
}

bool find_next_file(Find_Handle *handle, Find_Data *data)
{
	if (handle->next >= handle->entries.size()) {
		return false;
	}
	*data = handle->entries[handle->next++];
	return true;
}

void find_close(Find_Handle *handle)
{
	delete handle;
}

} // namespace platform
