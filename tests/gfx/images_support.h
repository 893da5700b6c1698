#ifndef QEL_TEST_IMAGES_SUPPORT_H
#define QEL_TEST_IMAGES_SUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "image_files_support.h"
#include "qel/core/json.h"
#include "qel/core/quarn.h"
#include "qel/core/zok.h"
#include "qel/gfx/image.h"
#include "test_support.h"
#include "zok_writer.h"

namespace test {

// Image's process-wide switches (kept pixels, colour dumps, new targets'
// buffers, the TGA reader's and writers'): saved when made, put back when
// it goes.
class Image_Switches {
public:
	Image_Switches() : saved(all()) {}
	~Image_Switches()
	{
		std::vector<bool *> now = addresses();
		for (size_t i = 0; i < now.size(); i++) {
			*now[i] = saved[i];
		}
	}
	Image_Switches(const Image_Switches &) = delete;
	Image_Switches &operator=(const Image_Switches &) = delete;

private:
	static std::vector<bool *> addresses()
	{
		using qel::gfx::Image;
		return {&Image::dumping_colours, &Image::keep_data, &Image::create_depth_buffer,
			&Image::create_stencil_buffer, &Image::save_rgba, &Image::save_rle, &Image::ignore_palette,
			&Image::premultiply_alpha, &Image::save_palettes};
	}
	static std::vector<bool> all()
	{
		std::vector<bool> values;
		for (bool *b : addresses()) {
			values.push_back(*b);
		}
		return values;
	}

	std::vector<bool> saved;
};

// A PNG file of the picture, written by the engine's own writer.
inline std::string png_file(const Picture &p)
{
	Temp_Dir dir;
	qel::gfx::save_png(dir / "p.png", p.rgba.data(), {p.w, p.h}, true);
	return read_file(dir / "p.png");
}

// An uncompressed 32-bit TGA, rows bottom first as the format stores them.
inline std::string tga_file(const Picture &p)
{
	std::string out(18, '\0');
	out[2] = 2;
	out[12] = char(p.w & 0xff);
	out[13] = char(p.w >> 8);
	out[14] = char(p.h & 0xff);
	out[15] = char(p.h >> 8);
	out[16] = 32;
	out[17] = 8;
	Pixels rows = bottom_up(p);
	for (size_t i = 0; i < rows.size(); i += 4) {
		out += char(rows[i + 2]);
		out += char(rows[i + 1]);
		out += char(rows[i]);
		out += char(rows[i + 3]);
	}
	return out;
}

// Serves files through the engine's archive for as long as it lives.
class Served_Data {
public:
	explicit Served_Data(const std::vector<Zok_Member> &members) : archive(make_zok(members))
	{
		qel::quarn::zok = new qel::util::ZOK(reinterpret_cast<unsigned char *>(&archive[0]), int(archive.size()));
	}
	~Served_Data()
	{
		delete qel::quarn::zok;
		qel::quarn::zok = nullptr;
	}
	Served_Data(const Served_Data &) = delete;
	Served_Data &operator=(const Served_Data &) = delete;

private:
	std::string archive;
};

// The configuration document the engine binds its settings to, read from
// the text, for as long as it lives.
class Configuration {
public:
	explicit Configuration(const std::string &text = "{}")
	{
		SDL_RWops *rw = SDL_RWFromConstMem(text.data(), int(text.size()));
		qel::quarn::quarn_json = new qel::util::JSON(rw);
		SDL_RWclose(rw);
	}
	~Configuration()
	{
		delete qel::quarn::quarn_json;
		qel::quarn::quarn_json = nullptr;
	}
	Configuration(const Configuration &) = delete;
	Configuration &operator=(const Configuration &) = delete;
};

// A 3 by 2 picture whose rows and columns all differ, straight colour.
inline Picture asymmetric()
{
	return {3, 2, {
		255, 0, 0, 255,   0, 255, 0, 255,   0, 0, 255, 255,
		10, 20, 30, 255,  40, 50, 60, 128,  0, 0, 0, 0}};
}

inline Pixels buffer_of(unsigned char *p, size_t bytes)
{
	Pixels out(p, p + bytes);
	delete[] p;
	return out;
}

} // namespace test

#endif
