#include "tool/output.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tool {

namespace {

bool is_link(int folder, const std::string &name)
{
	struct stat st;
	return fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

Walk failure(int folder, const std::string &name)
{
	return errno == ELOOP || is_link(folder, name) ? Walk::THROUGH_LINK : Walk::FAILED;
}

} // namespace

Descriptor::~Descriptor()
{
	close();
}

Descriptor &Descriptor::operator=(Descriptor &&other)
{
	if (this != &other) {
		close();
		fd = other.fd;
		other.fd = -1;
	}
	return *this;
}

int Descriptor::close()
{
	if (fd < 0) {
		return 0;
	}
	int answer = ::close(fd);
	fd = -1;
	return answer;
}

std::string output_path(const std::string &name)
{
	if (name.empty() || name.find('\0') != std::string::npos) {
		return "";
	}
	std::string path = name;
	std::replace(path.begin(), path.end(), '\\', '/');
	if (path[0] == '/') {
		return "";
	}
	size_t start = 0;
	for (;;) {
		size_t slash = path.find('/', start);
		size_t length = slash == std::string::npos ? std::string::npos : slash - start;
		if (path.substr(start, length) == "..") {
			return "";
		}
		if (slash == std::string::npos) {
			break;
		}
		start = slash + 1;
	}
	return path;
}

Walk open_folders(const std::string &path, Descriptor &folder)
{
	// The folders are the pieces before the last '/'; an empty piece ends
	// the creating, while the rest are still walked as the path reads them.
	std::string folders = "data/" + path.substr(0, path.rfind('/') + 1);
	// The current directory's own descriptor is never closed: close()
	// leaves every negative one alone.
	Descriptor at(AT_FDCWD);
	bool create = true;
	size_t start = 0;
	for (size_t slash = folders.find('/'); slash != std::string::npos;
			start = slash + 1, slash = folders.find('/', start)) {
		std::string piece = folders.substr(start, slash - start);
		if (piece.empty()) {
			create = false;
			continue;
		}
		if (create) {
			mkdirat(at.get(), piece.c_str(), 0777);
		}
		Descriptor next(openat(at.get(), piece.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
		if (next.get() < 0) {
			return failure(at.get(), piece);
		}
		at = std::move(next);
	}
	folder = std::move(at);
	return Walk::OPENED;
}

Walk open_output(const Descriptor &folder, const std::string &path, Descriptor &file)
{
	std::string name = path.substr(path.rfind('/') + 1);
	// A file with other names (a hard link from outside data/) is replaced,
	// not written through: its other names keep their bytes.
	struct stat existing;
	if (fstatat(folder.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
		S_ISREG(existing.st_mode) && existing.st_nlink > 1) {
		unlinkat(folder.get(), name.c_str(), 0);
	}
	file = Descriptor(openat(folder.get(), name.c_str(),
		O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
	return file.get() >= 0 ? Walk::OPENED : failure(folder.get(), name);
}

bool write_all(const Descriptor &file, const unsigned char *bytes, size_t size)
{
	while (size > 0) {
		ssize_t n = write(file.get(), bytes, size);
		if (n < 0 && errno == EINTR) {
			continue;
		}
		if (n <= 0) {
			return false;
		}
		bytes += n;
		size -= static_cast<size_t>(n);
	}
	return true;
}

} // namespace tool
