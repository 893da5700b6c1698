#ifndef QEL_PLATFORM_FILE_STAT_H
#define QEL_PLATFORM_FILE_STAT_H

#include <cstdint>
#include <string>

// Stands in for the runtime library's file status: the creation time, which
// is the birth time where the file system keeps one, else the status change
// time.
namespace platform {

// Seconds since 1970, or -1 when the file cannot be examined.
int64_t file_creation_time(const std::string &path);

} // namespace platform

#endif
