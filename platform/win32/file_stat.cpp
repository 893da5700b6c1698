/*
 * Returns a file's birth time in seconds when statx reports one, else its status change time, and
 * -1 when statx fails.
 */
#include "win32/file_stat.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

int64_t file_creation_time(const std::string &path)
{
	struct statx st;
	if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_CTIME, &st) != 0) {
		return -1;
	}
	// The mask shows which fields statx filled; a file system that keeps no birth time leaves
	// STATX_BTIME cleared, so the change time is used instead.
	if (st.stx_mask & STATX_BTIME) {
		return st.stx_btime.tv_sec;
	}
	return st.stx_ctime.tv_sec;
}

} // namespace platform
