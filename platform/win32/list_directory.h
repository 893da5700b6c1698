#ifndef QEL_PLATFORM_LIST_DIRECTORY_H
#define QEL_PLATFORM_LIST_DIRECTORY_H

#include <string>

// Stands in for the system's directory search (find first, find next, find
// close): a pattern of a folder and a wildcard, matched without regard to
// case as the system does; names come in byte order so every caller sees
// the same first match.
namespace platform {

struct Find_Data {
	std::string name;
	bool folder;
};

struct Find_Handle;

// The first entry matching the pattern, or null when there is none (or the
// folder cannot be read).
Find_Handle *find_first_file(const std::string &pattern, Find_Data *data);
// The next entry; false at the end.
bool find_next_file(Find_Handle *handle, Find_Data *data);
void find_close(Find_Handle *handle);

} // namespace platform

#endif
