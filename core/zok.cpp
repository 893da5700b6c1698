/*
 * Reads a ZOK archive from one of three sources: a *.zok file in the working directory, the tail
 * of the running executable, or a memory buffer. When none loads, it serves files from a data/
 * directory instead. Each constructor opens its source and calls load_datafile, which checks the
 * magic, reads the header line giving the data section's size, then reads the info lines that map
 * each name to its sizes and offset. open either inflates a member into a reference-counted buffer
 * that its streams share, or reads a whole directory file into a buffer of its own. Each non-raw
 * stream is recorded so that close or free_data can find its buffer again.
 */
#include "qel/core/zok.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include <zlib.h>

#include "core/libutil.h"
#include "qel/core/error.h"
#include "qel/core/libutil.h"
#include "qel/core/quarn.h"
#include "qel/core/strings.h"
#include "qel/core/util.h"
#include "win32/module_file_name.h"

namespace qel {
namespace util {

namespace {

const Uint32 zok_magic = 0x5A4F4B32; // "ZOK2"
const int chunk_size = 8192;
// The longest info line read_line accepts, line feed not counted; a longer one makes the info
// section corrupt.
const size_t max_info_line = 998;
// Deflate never expands data by more than this ratio, so a member that
// claims more is corrupt, and its buffer is never allocated.
const Sint64 max_inflate_ratio = 1032;

// A size as atoi reads it (leading blanks, a sign, then digits up to the
// first other character); false when it is negative or does not fit an int.
bool parse_size(const std::string &text, int &value)
{
	size_t i = 0;
	while (i < text.size() && isspace(static_cast<unsigned char>(text[i]))) {
		i++;
	}
	bool negative = false;
	if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
		negative = text[i] == '-';
		i++;
	}
	// Sint64, so the INT_MAX test runs before the value could overflow: "3000000000" fails on its
	// tenth digit.
	Sint64 v = 0;
	// Digits stop at the first other character, so "  +42 x" reads 42.
	for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++) {
		v = v * 10 + (text[i] - '0');
		if (v > INT_MAX) {
			return false;
		}
	}
	// A minus sign is accepted only for zero: "-0" gives 0, "-5" is refused.
	if (negative && v > 0) {
		return false;
	}
	value = static_cast<int>(v);
	return true;
}

bool read_le32(SDL_RWops *file, Uint32 &value)
{
	unsigned char b[4];
	if (SDL_RWread(file, b, 1, 4) != 4) {
		return false;
	}
	// Little-endian; the top byte is widened first so the shift by 24 never lands in a signed
	// int's sign bit.
	value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<Uint32>(b[3]) << 24);
	return true;
}

Sint64 SDLCALL empty_size(SDL_RWops *)
{
	return 0;
}

Sint64 SDLCALL empty_seek(SDL_RWops *, Sint64, int)
{
	return 0;
}

size_t SDLCALL empty_read(SDL_RWops *, void *, size_t, size_t)
{
	return 0;
}

size_t SDLCALL empty_write(SDL_RWops *, const void *, size_t, size_t)
{
	return 0;
}

int SDLCALL empty_close(SDL_RWops *file)
{
	// The stream's own close frees the structure SDL_AllocRW made, since SDL_RWclose leaves that
	// to a custom stream's close.
	SDL_FreeRW(file);
	return 0;
}

// SDL refuses a memory stream of no bytes, but an empty file is still a file.
SDL_RWops *memory_stream(unsigned char *data, int size)
{
	if (size > 0) {
		return SDL_RWFromMem(data, size);
	}
	// Every read returns 0 and the size is 0, so a reader sees end of file at once.
	SDL_RWops *file = SDL_AllocRW();
	if (file) {
		file->size = empty_size;
		file->seek = empty_seek;
		file->read = empty_read;
		file->write = empty_write;
		file->close = empty_close;
		file->type = SDL_RWOPS_UNKNOWN;
	}
	return file;
}

// A size that the stored bytes can inflate to.
bool plausible(const ZOK::Info &member)
{
	// Example: 10 stored bytes allow up to 11 * 1032 = 11352 uncompressed ones; the +1 still
	// allows 1032 bytes when nothing is stored.
	return member.uncompressed_size <= (static_cast<Sint64>(member.stored_size) + 1) * max_inflate_ratio;
}

void release_member(ZOK::Info &member)
{
	// Each open of a member holds one count; the last release frees the inflated bytes, and the
	// count never stays below zero.
	member.refcount--;
	if (member.refcount <= 0) {
		delete[] member.data;
		member.data = nullptr;
		member.refcount = 0;
	}
}

} // namespace

ZOK::ZOK() : file(nullptr), dir_mode(false), exe_mode(false), base(0), end(0)
{
	std::string name;
	{
		// The first *.zok that opens is used, in the order the listing returns them; folders are
		// skipped.
		List_Directory list("*.zok");
		for (std::string n = list.next(); !n.empty(); n = list.next()) {
			if (list.is_folder()) {
				continue;
			}
			file = SDL_RWFromFile(n.c_str(), "rb");
			if (file) {
				name = n;
				break;
			}
		}
	}

	if (file) {
		infomsg("Using %s.\n", name.c_str());
		try {
			load_datafile();
			return;
		}
		catch (Error &e) {
			// A broken archive is closed and any info already read is dropped, so the directory
			// fallback starts with an empty map.
			infomsg("Couldn't load ZOK (%s), trying to load from the filesystem...\n",
				e.error_message.c_str());
			SDL_RWclose(file);
			file = nullptr;
			info.clear();
		}
	}

	List_Directory list("*");
	for (std::string n = list.next(); !n.empty(); n = list.next()) {
		// Any listed entry named data turns on dir_mode, which sends every later open to the
		// directory.
		if (n == "data") {
			infomsg("Using data/.\n");
			dir_mode = true;
			return;
		}
	}
	throw Error("No ZOK archive or data/ directory found!");
}

ZOK::ZOK(std::string) : file(nullptr), dir_mode(false), exe_mode(true), base(0), end(0)
{
	std::string path = platform::module_file_name();
	file = SDL_RWFromFile(path.c_str(), "rb");
	if (!file) {
		throw FileNotFoundError("Can't open exe (" + path + ")");
	}

	// The trailer: the archive's length, then the extra bytes that end the file.
	int extra = quarn::zok_extra_bytes_after_exe_data;
	Sint64 size = SDL_RWsize(file);
	Sint64 trailer = 4 + static_cast<Sint64>(extra);
	Uint32 length = 0;
	// Example: a 1000-byte file with no extra bytes keeps its length at 996..999; a length of 200
	// then gives end 996 and base 796, and member offsets count from base.
	bool found = extra >= 0 && size >= trailer &&
		SDL_RWseek(file, size - trailer, RW_SEEK_SET) >= 0 &&
		read_le32(file, length) && length <= size - trailer;
	if (found) {
		end = size - trailer;
		base = end - length;
		try {
			// load_datafile keeps this end, since exe_mode is set, and reads from the archive's
			// first byte.
			SDL_RWseek(file, base, RW_SEEK_SET);
			load_datafile();
		}
		catch (Error &) {
			found = false;
		}
	}
	if (!found) {
		SDL_RWclose(file);
		file = nullptr;
		throw Error("No data in executable!");
	}
	infomsg("Using EXE data.\n");
}

ZOK::ZOK(unsigned char *data, int size) :
	file(nullptr), dir_mode(false), exe_mode(false), base(0), end(0)
{
	// A buffer of no bytes, or one SDL cannot wrap, is refused like a bad archive.
	file = size > 0 ? SDL_RWFromMem(data, size) : nullptr;
	bool loaded = file != nullptr;
	if (loaded) {
		try {
			load_datafile();
		}
		catch (Error &) {
			loaded = false;
		}
	}
	if (!loaded) {
		if (file) {
			SDL_RWclose(file);
			file = nullptr;
		}
		throw Error("No datafile detected in buffer!");
	}
}

ZOK::~ZOK()
{
	// Members still inflated by some unreleased open are freed here; the streams themselves are
	// not closed.
	for (auto &m : info) {
		if (m.second.data) {
			infomsg("Unfreed ZOK data (unclosed file): %s!\n", m.first.c_str());
			delete[] m.second.data;
		}
	}
	for (auto &d : dir_buffers) {
		infomsg("Unclosed file!\n");
		delete[] d.second;
	}
	if (file) {
		SDL_RWclose(file);
	}
}

// One info line, read up to the archive's end; a last line without its line
// feed counts as complete.
bool ZOK::read_line(std::string &line)
{
	line.clear();
	// The position is counted against end, the archive's last byte rather than the file's, so an
	// executable's trailer is never read as info.
	Sint64 pos = SDL_RWtell(file);
	while (pos < end) {
		char c;
		if (SDL_RWread(file, &c, 1, 1) != 1) {
			return false;
		}
		pos++;
		if (c == '\n') {
			return true;
		}
		if (line.size() >= max_info_line) {
			return false;
		}
		line += c;
	}
	// Reaching end with nothing read gives an empty line, which load_datafile takes as the end of
	// the info section.
	return true;
}

void ZOK::load_datafile()
{
	// In executable mode end already comes from the trailer; otherwise the archive runs to the end
	// of the file.
	if (!exe_mode) {
		end = SDL_RWsize(file);
	}

	// The magic is read big-endian, unlike the executable trailer's length.
	Uint32 magic = SDL_ReadBE32(file);
	if (magic != zok_magic) {
		throw Error(string_printf("ZOK magic is unknown! (0x%x)", magic));
	}

	// The header line: the data section's size, then a line feed.
	std::string header;
	int header_length = 0;
	for (;;) {
		char c;
		// Positions here count from base, and the header line must end before the archive does.
		if (base + 4 + header_length >= end || SDL_RWread(file, &c, 1, 1) != 1) {
			throw Error("Invalid ZOK: corrupt header");
		}
		header_length++;
		if (c == '\n') {
			break;
		}
		header += c;
	}
	int data_size;
	// Example: header "100\n" makes header_length 4, so the data section starts at 8 and the info
	// section at 108, both from base.
	Sint64 info_start = 4 + static_cast<Sint64>(header_length);
	// The sum must stay within INT_MAX, since member offsets are cast to int below.
	if (!parse_size(header, data_size) || info_start + data_size > INT_MAX ||
			base + info_start + data_size > end) {
		throw Error("Invalid ZOK: corrupt header");
	}
	info_start += data_size;
	if (SDL_RWseek(file, base + info_start, RW_SEEK_SET) < 0) {
		throw Error("Invalid ZOK: corrupt header");
	}

	// The first member starts right after the header line; each later one follows the previous
	// member's stored bytes, in info-line order.
	Sint64 offset = 4 + header_length;
	Sint64 total = 0;
	std::string line;
	for (;;) {
		if (!read_line(line)) {
			throw Error("Invalid ZOK: corrupt info section");
		}
		if (line.empty()) {
			break;
		}
		// A line reads "uncompressed stored name"; the name is everything after the second space,
		// so it may itself hold spaces.
		size_t first = line.find(' ');
		size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
		Info m = {static_cast<int>(offset), 0, 0, 0, nullptr};
		if (second == std::string::npos ||
				!parse_size(line.substr(0, first), m.uncompressed_size) ||
				!parse_size(line.substr(first + 1, second - first - 1), m.stored_size)) {
			throw Error("Invalid ZOK: corrupt info section");
		}
		// A repeated name takes the later line's offset and sizes but keeps its entry's buffer and
		// count.
		auto it = info.find(line.substr(second + 1));
		if (it == info.end()) {
			info[line.substr(second + 1)] = m;
		}
		else {
			it->second.offset = m.offset;
			it->second.stored_size = m.stored_size;
			it->second.uncompressed_size = m.uncompressed_size;
		}
		offset += m.stored_size;
		total += m.stored_size;
	}

	// Stored sizes may add up to less than the data section, never more.
	if (total > data_size) {
		throw Error("Invalid ZOK: total file sizes > data size");
	}
}

SDL_RWops *ZOK::open(const std::string &name, int *size, bool raw)
{
	if (dir_mode) {
		return open_from_directory(name, size, raw);
	}
	return open_member(name, size, raw);
}

const ZOK::Info *ZOK::servable(const std::string &name) const
{
	auto it = info.find(name);
	if (it == info.end()) {
		return nullptr;
	}
	// A member whose stated size its stored bytes could not inflate to is treated as absent.
	return plausible(it->second) ? &it->second : nullptr;
}

bool ZOK::read_stored(const Info &member, unsigned char *stored)
{
	// Offsets are archive-relative, so base is added; the read must fill all stored_size bytes,
	// taken in pieces of chunk_size.
	return SDL_RWseek(file, base + member.offset, RW_SEEK_SET) >= 0 &&
		internal::read_fully(file, stored, member.stored_size, chunk_size);
}

bool ZOK::inflate(const Info &member, const unsigned char *stored, unsigned char *out)
{
	// uncompress sets produced to the bytes it wrote, and a member that inflates to fewer bytes
	// than its info line states is refused.
	uLongf produced = static_cast<uLongf>(member.uncompressed_size);
	return uncompress(out, &produced, stored, member.stored_size) == Z_OK &&
		produced == static_cast<uLongf>(member.uncompressed_size);
}

SDL_RWops *ZOK::open_member(const std::string &name, int *size, bool raw)
{
	auto it = info.find(name);
	if (it == info.end()) {
		return nullptr;
	}
	Info &m = it->second;
	// The stated size is reported even when the member is then refused as implausible or fails to
	// inflate.
	if (size) {
		*size = m.uncompressed_size;
	}
	if (!plausible(m)) {
		return nullptr;
	}

	// The first open allocates the buffer with count 1; later opens share it and add one.
	if (!m.data) {
		m.data = new (std::nothrow) unsigned char[m.uncompressed_size];
		if (!m.data) {
			return nullptr;
		}
		m.refcount = 1;
	}
	else {
		m.refcount++;
	}

	// Only the whole stated length counts: anything else is a corrupt member.
	bool inflated = false;
	{
		std::unique_ptr<unsigned char[]> stored(new (std::nothrow) unsigned char[m.stored_size]);
		inflated = stored && read_stored(m, stored.get()) && inflate(m, stored.get(), m.data);
	}
	if (!inflated) {
		release_member(m);
		return nullptr;
	}

	// A raw open returns the bytes themselves, cast to SDL_RWops*, for the caller to own: a sole
	// holder takes the member's buffer and leaves the entry empty, any other gets a copy and gives
	// its count back.
	if (raw) {
		unsigned char *bytes = m.data;
		if (m.refcount > 1) {
			bytes = new (std::nothrow) unsigned char[m.uncompressed_size];
			if (bytes) {
				memcpy(bytes, m.data, m.uncompressed_size);
			}
			m.refcount--;
		}
		else {
			m.data = nullptr;
			m.refcount = 0;
		}
		return reinterpret_cast<SDL_RWops *>(bytes);
	}

	SDL_RWops *stream = memory_stream(m.data, m.uncompressed_size);
	if (!stream) {
		release_member(m);
		return nullptr;
	}
	// Recorded so that release can find the member by name when the stream is closed.
	open_files[stream] = name;
	return stream;
}

std::string ZOK::data_dir() const
{
	// With use_cwd the path is relative to the working directory; otherwise data/ sits under the
	// base path.
	return quarn::use_cwd ? "data/" : internal::base_path() + "data/";
}

SDL_RWops *ZOK::open_from_directory(const std::string &name, int *size, bool raw)
{
	std::string path = data_dir() + name;
	SDL_RWops *f = SDL_RWFromFile(path.c_str(), "rb");
	if (!f) {
		return nullptr;
	}
	Sint64 n = SDL_RWsize(f);
	// Sizes beyond INT_MAX are refused, since the read and the memory stream take an int size.
	if (n < 0 || n > INT_MAX) {
		SDL_RWclose(f);
		return nullptr;
	}
	if (size) {
		*size = static_cast<int>(n);
	}
	unsigned char *buffer = new (std::nothrow) unsigned char[n];
	bool complete = buffer && internal::read_fully(f, buffer, static_cast<int>(n), chunk_size);
	SDL_RWclose(f);
	// A short read is not the file: the caller never sees half of it.
	if (!complete) {
		delete[] buffer;
		return nullptr;
	}
	if (raw) {
		return reinterpret_cast<SDL_RWops *>(buffer);
	}

	SDL_RWops *stream = memory_stream(buffer, static_cast<int>(n));
	if (!stream) {
		delete[] buffer;
		return nullptr;
	}
	// The buffer lives until release finds this stream.
	dir_buffers[stream] = buffer;
	return stream;
}

void ZOK::release(SDL_RWops *f)
{
	// Directory buffers are looked up first; a pointer in neither map is ignored.
	auto d = dir_buffers.find(f);
	if (d != dir_buffers.end()) {
		delete[] d->second;
		dir_buffers.erase(d);
		return;
	}
	auto o = open_files.find(f);
	if (o != open_files.end()) {
		auto m = info.find(o->second);
		if (m != info.end()) {
			release_member(m->second);
		}
		open_files.erase(o);
	}
}

void ZOK::close(SDL_RWops *f)
{
	// Released first, so the stream is not looked up once it is gone.
	release(f);
	SDL_RWclose(f);
}

void ZOK::free_data(SDL_RWops *f)
{
	// Drops the buffer or count behind a stream without closing the stream.
	release(f);
}

bool ZOK::exists(const std::string &name)
{
	// Only archive entries count: in directory mode the info map is empty, so this is false.
	return info.find(name) != info.end();
}

void ZOK::list_files(const std::string &dir, const std::string &prefix,
	std::vector<std::string> &names)
{
	// Names come back relative to the first directory, joined with '/'; entries starting with a
	// dot are skipped, which also leaves out . and ..
	List_Directory list(dir + "*");
	for (std::string n = list.next(); !n.empty(); n = list.next()) {
		if (n[0] == '.') {
			continue;
		}
		if (list.is_folder()) {
			list_files(dir + n + "/", prefix + n + "/", names);
		}
		else {
			names.push_back(prefix + n);
		}
	}
}

std::vector<std::string> ZOK::get_all_filenames()
{
	std::vector<std::string> names;
	if (dir_mode) {
		list_files(data_dir(), "", names);
		return names;
	}
	// In archive mode the names are the info map's keys.
	for (auto &m : info) {
		names.push_back(m.first);
	}
	return names;
}

} // namespace util
} // namespace qel
