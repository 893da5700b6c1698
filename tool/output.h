#ifndef QEL_TOOL_OUTPUT_H
#define QEL_TOOL_OUTPUT_H

#include <cstddef>
#include <string>

// The files the tool writes under data/. Every folder is walked from the
// current directory by descriptor and no symbolic link is followed, so a
// link inside data/ (or data/ itself being one) never leads a member's
// file outside it.
namespace tool {

// An open descriptor, closed when the object goes.
class Descriptor {
public:
	explicit Descriptor(int fd = -1) : fd(fd) {}
	~Descriptor();
	Descriptor(const Descriptor &) = delete;
	Descriptor &operator=(const Descriptor &) = delete;
	Descriptor &operator=(Descriptor &&other);

	int get() const { return fd; }
	// The close's own answer: 0, or -1 when it reports an error.
	int close();

private:
	int fd;
};

enum class Walk { OPENED, THROUGH_LINK, FAILED };

// The member's path under data/, '\' read as a folder separator too; empty
// when the name could lead outside data/.
std::string output_path(const std::string &name);

// Creates data/ and the folders of the path (for a/b/c.txt: data, data/a,
// data/a/b), shortest first and none after the first empty piece, and opens
// the last of them.
Walk open_folders(const std::string &path, Descriptor &folder);

// Creates or replaces the file named by the path's last piece in its folder.
Walk open_output(const Descriptor &folder, const std::string &path, Descriptor &file);

bool write_all(const Descriptor &file, const unsigned char *bytes, size_t size);

} // namespace tool

#endif
