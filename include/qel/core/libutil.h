#ifndef QEL_CORE_LIBUTIL_H
#define QEL_CORE_LIBUTIL_H

#include <cstdint>
#include <string>

#include <SDL2/SDL.h>

#include "qel/core/util.h"

namespace platform {
struct Find_Handle;
}

namespace qel {
namespace util {

// A data file by name: from the engine's archive when one is loaded, else
// from the data folder beside the executable. With raw (which needs size)
// the answer is the whole file as a new[] byte buffer the caller deletes.
// Throws FileNotFoundError, or LoadError when a raw read comes back short.
SDL_RWops *open_file(const std::string &name, int *size, bool raw);
void close_file(SDL_RWops *file);
// Releases what stands behind a stream that a library closed itself.
void free_data(SDL_RWops *file);

// Whole files through the data layer; LoadError when the read fails (also
// for an empty file). The text ends at its first zero byte.
std::string load_text(const std::string &name);
unsigned char *slurp_file(const std::string &name, int *size);
// Whole files by plain path.
unsigned char *slurp_file_from_filesystem(const std::string &path, int *size);
// Lines, each ended by "\n"; empty when the file cannot be opened.
std::string load_text_from_filesystem(const std::string &path);

// Byte streams in the manner of the C library: -1 at the end or on error.
int SDL_fgetc(SDL_RWops *file);
int SDL_fputc(int c, SDL_RWops *file);
// Up to n bytes, through the first "\n"; buffer holds n + 1 bytes.
char *SDL_fgets(SDL_RWops *file, char *buffer, unsigned int n);
int SDL_fputs(const std::string &text, SDL_RWops *file);
// At most 999 characters; answers the bytes written.
int SDL_fprintf(SDL_RWops *file, const char *fmt, ...) QEL_PRINTF(2, 3);

// Hands a file or address to the system's default program.
void open_with_system(const std::string &path);
void open_url(const std::string &url);
// Creation time in seconds since 1970, -1 when the file cannot be examined.
int64_t file_date(const std::string &path);

// The names matching a wildcard pattern ("folder/*.zok"), in byte order;
// "." and ".." come too where the pattern matches them.
class List_Directory {
public:
	explicit List_Directory(const std::string &pattern);
	~List_Directory();
	List_Directory(const List_Directory &) = delete;
	List_Directory &operator=(const List_Directory &) = delete;

	// The next name, an empty string at the end.
	std::string next();
	// Whether the entry that next answered last is a folder.
	bool is_folder() const;

private:
	platform::Find_Handle *handle;
	// The entry next answered last.
	std::string name;
	bool folder;
	bool got_first;
	bool done;
};

} // namespace util
} // namespace qel

#endif
