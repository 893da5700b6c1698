#ifndef QEL_TEST_MAP_FILES_H
#define QEL_TEST_MAP_FILES_H

#include <string>
#include <vector>

#include "qel/core/types.h"
#include "tests/gfx/images_support.h"

namespace test {

inline std::string le16(int v)
{
	return {char(v & 0xff), char((v >> 8) & 0xff)};
}

// A map file as the engine writes it: solid flags (one byte each), then
// per layer one tile per cell ({-1, -1} for an empty one), then groups
// (type, x, y, w, h).
inline std::string map_file(int w, int h, const std::string &solid,
	const std::vector<std::vector<qel::util::Point<int>>> &layers, const std::vector<std::vector<int>> &groups)
{
	std::string out = "KD8!" + le16(w) + le16(h) + char(layers.size()) + solid;
	for (const auto &layer : layers) {
		for (qel::util::Point<int> t : layer) {
			if (t.x == -1) {
				out += char(0);
			}
			else {
				out += std::string{char(1), char(t.x), char(t.y), char(0)};
			}
		}
	}
	out += le16(int(groups.size()));
	for (const std::vector<int> &g : groups) {
		out += le16(g[0]) + le16(g[0] >> 16) + le16(g[1]) + le16(g[2]) + le16(g[3]) + le16(g[4]);
	}
	return out;
}

// A sheet of tiles side by side, each size by size pixels of one colour
// and alpha (straight colour).
inline Picture tile_row(int size, const std::vector<std::vector<uint8_t>> &tiles)
{
	int w = size * int(tiles.size());
	Picture p = {w, size, Pixels(size_t(w) * size_t(size) * 4)};
	for (int y = 0; y < size; y++) {
		for (int x = 0; x < w; x++) {
			const std::vector<uint8_t> &c = tiles[size_t(x / size)];
			std::copy(c.begin(), c.end(), p.rgba.begin() + (size_t(y) * size_t(w) + size_t(x)) * 4);
		}
	}
	return p;
}

} // namespace test

#endif
