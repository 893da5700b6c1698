#ifndef QEL_TEST_SPRITE_FOLDERS_H
#define QEL_TEST_SPRITE_FOLDERS_H

#include <string>
#include <vector>

#include "tests/gfx/images_support.h"

namespace test {

struct Frame {
	int x, y, w, h, duration;
};

// A frame list as the sprite reader expects it: bare numbers.
inline std::string frames_json(const std::vector<Frame> &frames)
{
	std::string out = "{\"frames\": [";
	for (size_t i = 0; i < frames.size(); i++) {
		const Frame &f = frames[i];
		out += (i ? ", " : "") + std::string("{\"frame\": {\"x\": ") + std::to_string(f.x) + ", \"y\": " +
			std::to_string(f.y) + ", \"w\": " + std::to_string(f.w) + ", \"h\": " + std::to_string(f.h) +
			"}, \"duration\": " + std::to_string(f.duration) + "}";
	}
	return out + "]}";
}

// Header, then duration, x, y, w, h per line.
inline std::string frames_csv(const std::vector<Frame> &frames)
{
	std::string out = "duration,x,y,w,h\n";
	for (const Frame &f : frames) {
		out += std::to_string(f.duration) + "," + std::to_string(f.x) + "," + std::to_string(f.y) + "," +
			std::to_string(f.w) + "," + std::to_string(f.h) + "\n";
	}
	return out;
}

// An 8 by 4 sheet, transparent but for opaque pixels at (1, 1) and (6, 2).
inline Picture sprite_sheet()
{
	Picture p = {8, 4, Pixels(8 * 4 * 4, 0)};
	for (int at : {1 * 8 + 1, 2 * 8 + 6}) {
		p.rgba[size_t(at) * 4] = 200;
		p.rgba[size_t(at) * 4 + 3] = 255;
	}
	return p;
}

// The two 4 by 4 halves of the sheet with these durations.
inline std::vector<Frame> halves(int first, int second)
{
	return {{0, 0, 4, 4, first}, {4, 0, 4, 4, second}};
}

// The members of a sprite folder below "gfx/sprites/": its "sprite.json"
// listing, then any files by name within the folder.
inline std::vector<Zok_Member> sprite_folder(const std::string &folder, const std::string &list,
	const std::vector<Zok_Member> &files)
{
	std::vector<Zok_Member> out = {{"gfx/sprites/" + folder + "/sprite.json", list}};
	for (const Zok_Member &m : files) {
		out.push_back({"gfx/sprites/" + folder + "/" + m.name, m.bytes});
	}
	return out;
}

inline std::vector<Zok_Member> join(std::vector<Zok_Member> a, const std::vector<Zok_Member> &b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

} // namespace test

#endif
