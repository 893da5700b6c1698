/*
 * Builds ZOK2 archives in memory: each member is compressed on its own, the streams are joined
 * back to back as the data section, and one line per member records its original size, stored size
 * and name.
 */
#include "zok_writer.h"

#include <stdexcept>

#include <zlib.h>

namespace test {

std::string zlib_compress(const std::string &bytes, int level)
{
	// compressBound gives the worst-case output size; compress2 then sets size to the bytes
	// written and the string is cut to that.
	uLongf size = compressBound(bytes.size());
	std::string out(size, '\0');
	if (compress2(reinterpret_cast<Bytef *>(&out[0]), &size,
			reinterpret_cast<const Bytef *>(bytes.data()), bytes.size(), level) != Z_OK) {
		throw std::runtime_error("compress2 failed");
	}
	out.resize(size);
	return out;
}

std::string zok_from_parts(const std::string &data, const std::string &info)
{
	return "ZOK2" + std::to_string(data.size()) + "\n" + data + info;
}

std::string make_zok(const std::vector<Zok_Member> &members, int level)
{
	std::string data;
	std::string info;
	for (const Zok_Member &m : members) {
		std::string stored = zlib_compress(m.bytes, level);
		data += stored;
		info += std::to_string(m.bytes.size()) + " " + std::to_string(stored.size()) + " " +
			m.name + "\n";
	}
	return zok_from_parts(data, info);
}

std::string exe_trailer(const std::string &archive, int extra_bytes)
{
	std::string t;
	size_t n = archive.size();
	// Only the low four bytes of the length are written, least significant first: a 300-byte
	// archive gives 2C 01 00 00.
	for (int i = 0; i < 4; i++) {
		t += static_cast<char>((n >> (8 * i)) & 0xFF);
	}
	t += std::string(extra_bytes, 'x');
	return t;
}

} // namespace test
