#ifndef QEL_CORE_ZOK_H
#define QEL_CORE_ZOK_H

#include <map>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

namespace qel {
namespace util {

// The data archive: "ZOK2", a header line with the data section's size, one
// zlib stream per member, then an info line per member ("size stored name").
// Members are inflated on demand into a buffer that every open stream of the
// member shares. Without a usable archive, ZOK() serves the data folder
// instead (directory mode).
class ZOK {
public:
	struct Info {
		int offset;
		int stored_size;
		int uncompressed_size;
		int refcount;
		unsigned char *data;
	};

	// The first archive of the current directory, else the data folder.
	ZOK();
	// The archive appended to the running executable; the text is not used.
	explicit ZOK(std::string unused);
	// An archive in memory, which must outlive the object.
	ZOK(unsigned char *data, int size);
	~ZOK();
	ZOK(const ZOK &) = delete;
	ZOK &operator=(const ZOK &) = delete;

	void load_datafile();

	// A memory stream over the member, or in raw mode its bytes as a new[]
	// buffer the caller deletes; null when it cannot be served.
	SDL_RWops *open(const std::string &name, int *size, bool raw);
	void close(SDL_RWops *file);
	// Releases the buffer behind a stream that someone else closed.
	void free_data(SDL_RWops *file);
	bool exists(const std::string &name);
	std::vector<std::string> get_all_filenames();

	bool is_dir_mode() const { return dir_mode; }

	// Members read here and inflated elsewhere (on other threads): the
	// record, null when the name is none or claims more bytes than its
	// stored ones can inflate to; its stored_size stored bytes; and the
	// inflate into uncompressed_size bytes, which touches nothing of the
	// object and answers true only for the whole stated length.
	const Info *servable(const std::string &name) const;
	bool read_stored(const Info &member, unsigned char *stored);
	static bool inflate(const Info &member, const unsigned char *stored, unsigned char *out);

private:
	SDL_RWops *open_member(const std::string &name, int *size, bool raw);
	SDL_RWops *open_from_directory(const std::string &name, int *size, bool raw);
	void release(SDL_RWops *file);
	std::string data_dir() const;
	void list_files(const std::string &dir, const std::string &prefix,
		std::vector<std::string> &names);
	bool read_line(std::string &line);

	SDL_RWops *file;
	std::map<std::string, Info> info;
	std::map<SDL_RWops *, std::string> open_files;
	std::map<SDL_RWops *, unsigned char *> dir_buffers;
	bool dir_mode;
	bool exe_mode;
	Sint64 base;
	// Where the archive ends in its stream: the trailer of the executable
	// form, else the stream's end.
	Sint64 end;
};

} // namespace util
} // namespace qel

#endif
