/*
 * Opens game data either through the archive in quarn::zok, when one is set, or from the data
 * folder beside the executable, and gives back an SDL stream or a raw byte buffer. load_text,
 * slurp_file and the stdio-like SDL_f* helpers all sit on top of open_file and SDL_RWread.
 * open_with_system runs an optional hook before it hands a path to the shell. List_Directory wraps
 * the platform find-first/find-next calls so that next() yields one name per call.
 */
#include "qel/core/libutil.h"

#include <climits>
#include <cstdio>
#include <fstream>
#include <vector>

#include "core/libutil.h"
#include "core/util.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/core/zok.h"
#include "win32/file_stat.h"
#include "win32/list_directory.h"
#include "win32/shell_execute.h"

namespace qel {
namespace util {

namespace {

// A stream's size as the engine counts sizes; the stream is closed when it
// has none.
int stream_size(SDL_RWops *file, const std::string &what)
{
	Sint64 size = SDL_RWsize(file);
	// A negative size means SDL cannot tell the length. The INT_MAX bound keeps the value within
	// the int that callers receive.
	if (size < 0 || size > INT_MAX) {
		SDL_RWclose(file);
		throw LoadError(what);
	}
	return static_cast<int>(size);
}

// Set through internal::set_before_open_with_system; null means open_with_system calls nothing
// first.
void (*before_open_with_system)() = nullptr;

} // namespace

// With size null the plain stream is returned. With size set it is filled in as well. With raw the
// whole file is read into a new[] buffer, and the stream is closed before returning.
SDL_RWops *open_file(const std::string &name, int *size, bool raw)
{
	// The answer would be a stream or a buffer, and the caller could not
	// tell which, nor how long the buffer is.
	if (raw && !size) {
		throw Error("Raw read of " + name + " without a size.");
	}

	// An archive, when one is set, answers every request and the filesystem is never tried. A null
	// result is reported under the bare name, not a path.
	if (quarn::zok) {
		SDL_RWops *file = quarn::zok->open(name, size, raw);
		if (!file) {
			throw FileNotFoundError(name);
		}
		return file;
	}

	// base_path() already ends in a separator, or is "", so this is either absolute or relative to
	// the current directory.
	std::string path = internal::base_path() + "data/" + name;
	SDL_RWops *file = SDL_RWFromFile(path.c_str(), "rb");
	if (!file) {
		throw FileNotFoundError(path);
	}
	// Without size the stream is never measured, so a stream SDL cannot size is still accepted
	// here.
	if (!size) {
		return file;
	}
	*size = stream_size(file, path);
	if (!raw) {
		return file;
	}

	unsigned char *buffer = new unsigned char[*size];
	// Reads in chunks of at most 32768 bytes. A file of 100000 bytes takes four reads: three of
	// 32768 and one of 1696.
	bool complete = internal::read_fully(file, buffer, *size, 32768);
	SDL_RWclose(file);
	if (!complete) {
		delete[] buffer;
		throw LoadError(path);
	}
	// The answer is a byte buffer behind a stream pointer; it must not reach any SDL_RW call.
	return reinterpret_cast<SDL_RWops *>(buffer);
}

// Must match open_file: an archive stream goes back to the archive, anything else to SDL.
void close_file(SDL_RWops *file)
{
	if (quarn::zok) {
		quarn::zok->close(file);
	}
	else {
		SDL_RWclose(file);
	}
}

// Only the archive frees anything here; without one this does nothing.
void free_data(SDL_RWops *file)
{
	if (quarn::zok) {
		quarn::zok->free_data(file);
	}
}

std::string load_text(const std::string &name)
{
	int size;
	SDL_RWops *file = open_file(name, &size, false);
	// One extra zero byte so the data can be returned as a C string.
	std::vector<char> buffer(static_cast<size_t>(size) + 1, 0);
	// An empty file counts as a failed load, because size 0 fails the test before any read.
	bool read = size > 0 && SDL_RWread(file, buffer.data(), size, 1) == 1;
	close_file(file);
	if (!read) {
		throw LoadError(name);
	}
	// Converting from a char pointer stops at the first zero byte, so text after an embedded zero
	// is dropped.
	return buffer.data();
}

unsigned char *slurp_file(const std::string &name, int *size)
{
	int n;
	SDL_RWops *file = open_file(name, &n, false);
	unsigned char *buffer = new unsigned char[n];
	// As in load_text, an empty file throws LoadError; the caller owns the new[] buffer.
	bool read = n > 0 && SDL_RWread(file, buffer, n, 1) == 1;
	close_file(file);
	if (!read) {
		delete[] buffer;
		throw LoadError(name);
	}
	if (size) {
		*size = n;
	}
	return buffer;
}

unsigned char *slurp_file_from_filesystem(const std::string &path, int *size)
{
	SDL_RWops *file = SDL_RWFromFile(path.c_str(), "rb");
	if (!file) {
		throw FileNotFoundError(path);
	}
	int n = stream_size(file, path);
	unsigned char *buffer = new unsigned char[n];
	bool read = n > 0 && SDL_RWread(file, buffer, n, 1) == 1;
	SDL_RWclose(file);
	if (!read) {
		delete[] buffer;
		throw LoadError(path);
	}
	if (size) {
		*size = n;
	}
	return buffer;
}

std::string load_text_from_filesystem(const std::string &path)
{
	// A file that cannot be opened gives an empty string, not an error. Each line ends in "\n",
	// including the last, so "a\r\nb" read in text mode becomes "a\nb\n" on platforms that
	// translate line endings.
	std::ifstream file(path);
	std::string text;
	std::string line;
	while (std::getline(file, line)) {
		text += line;
		text += "\n";
	}
	return text;
}

int SDL_fgetc(SDL_RWops *file)
{
	unsigned char c;
	// -1 stands for end of stream or a read error, as with fgetc; any byte comes back as 0 to 255.
	if (SDL_RWread(file, &c, 1, 1) != 1) {
		return -1;
	}
	return c;
}

int SDL_fputc(int c, SDL_RWops *file)
{
	unsigned char b = static_cast<unsigned char>(c);
	return SDL_RWwrite(file, &b, 1, 1) == 1 ? 1 : -1;
}

// Stops after a newline, which it keeps, or after n characters. The buffer therefore needs room
// for n characters plus the terminating zero. Returns null only when nothing was read.
char *SDL_fgets(SDL_RWops *file, char *buffer, unsigned int n)
{
	unsigned int stored = 0;
	while (stored < n) {
		char c;
		if (SDL_RWread(file, &c, 1, 1) != 1) {
			break;
		}
		buffer[stored++] = c;
		if (c == '\n') {
			break;
		}
	}
	if (stored == 0) {
		return nullptr;
	}
	buffer[stored] = 0;
	return buffer;
}

int SDL_fputs(const std::string &text, SDL_RWops *file)
{
	// 0 only when every byte was written, otherwise -1.
	return SDL_RWwrite(file, text.data(), 1, text.size()) == text.size() ? 0 : -1;
}

int SDL_fprintf(SDL_RWops *file, const char *fmt, ...)
{
	char buffer[1000];
	va_list args;
	va_start(args, fmt);
	int n = internal::c99_vsnprintf(buffer, sizeof buffer, fmt, args);
	va_end(args);
	if (n < 0) {
		return 0;
	}
	// Output longer than 999 characters is cut to what fits in the buffer. The return value counts
	// bytes actually written.
	size_t len = n < static_cast<int>(sizeof buffer) ? n : sizeof buffer - 1;
	return static_cast<int>(SDL_RWwrite(file, buffer, 1, len));
}

void open_with_system(const std::string &path)
{
	if (before_open_with_system) {
		before_open_with_system();
	}
	platform::shell_execute(path);
}

void open_url(const std::string &)
{
}

// Gives the platform's creation time for the path.
int64_t file_date(const std::string &path)
{
	return platform::file_creation_time(path);
}

// The first entry is fetched here and held until the first next(). A pattern that matches nothing
// leaves done set.
List_Directory::List_Directory(const std::string &pattern) : folder(false), got_first(false), done(false)
{
	platform::Find_Data record;
	handle = platform::find_first_file(pattern, &record);
	if (handle) {
		name = record.name;
		folder = record.folder;
	}
	else {
		done = true;
	}
}

List_Directory::~List_Directory()
{
	if (handle) {
		platform::find_close(handle);
	}
}

std::string List_Directory::next()
{
	// "" marks the end, so an entry with an empty name cannot be told apart from it.
	if (done) {
		return "";
	}
	// The entry fetched in the constructor is handed out before any find_next_file call.
	if (!got_first) {
		got_first = true;
		return name;
	}
	platform::Find_Data record;
	if (!platform::find_next_file(handle, &record)) {
		done = true;
		return "";
	}
	name = record.name;
	folder = record.folder;
	return name;
}

// Describes the entry most recently returned by next(), or the first entry before any call.
bool List_Directory::is_folder() const
{
	return folder;
}

namespace internal {

std::string base_path()
{
	// SDL allocates the string; it is copied, then released with SDL_free.
	char *base = SDL_GetBasePath();
	if (!base) {
		return "";
	}
	std::string path = base;
	SDL_free(base);
	return path;
}

bool read_fully(SDL_RWops *file, unsigned char *buffer, int size, int chunk)
{
	int done = 0;
	while (done < size) {
		// Never asks for more than is still missing, so the last read is short by design. With
		// size 40000 and chunk 32768 the reads ask for 32768 and then 7232 bytes.
		int want = size - done < chunk ? size - done : chunk;
		size_t got = SDL_RWread(file, buffer + done, 1, want);
		done += static_cast<int>(got);
		// Any short read ends the loop at once; done has counted what arrived, but the result is
		// just false.
		if (got < static_cast<size_t>(want)) {
			return false;
		}
	}
	return true;
}

void set_before_open_with_system(void (*hook)())
{
	before_open_with_system = hook;
}

} // namespace internal

} // namespace util
} // namespace qel
