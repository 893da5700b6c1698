/*
 * Returns the running executable's path by reading the /proc/self/exe link, growing the buffer
 * until the whole path fits.
 */
#include "win32/module_file_name.h"

#include <unistd.h>
#include <vector>

namespace platform {

std::string module_file_name()
{
	std::vector<char> buffer(256);
	for (;;) {
		ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
		if (n < 0) {
			return "";
		}
		// readlink silently truncates and does not terminate the text, so a result filling the
		// buffer may be cut short; the buffer doubles and the read is retried.
		if (static_cast<size_t>(n) < buffer.size()) {
			return std::string(buffer.data(), n);
		}
		buffer.resize(buffer.size() * 2);
	}
}

} // namespace platform
