#ifndef QEL_TEST_ZOK_WRITER_H
#define QEL_TEST_ZOK_WRITER_H

#include <string>
#include <vector>

// Writes the archive format for tests, benchmarks and the sample archive;
// the engine itself only reads it.
namespace test {

struct Zok_Member {
	std::string name;
	std::string bytes;
};

// One zlib stream, as zlib's compress2 writes it.
std::string zlib_compress(const std::string &bytes, int level = 6);

// "ZOK2", the data section's size and a line feed, the data section, then
// the info section as given.
std::string zok_from_parts(const std::string &data, const std::string &info);

// A whole archive: one stream per member and one info line each.
std::string make_zok(const std::vector<Zok_Member> &members, int level = 6);

// What follows an archive appended to an executable: its length, little
// endian, then extra_bytes filler bytes.
std::string exe_trailer(const std::string &archive, int extra_bytes = 0);

} // namespace test

#endif
