#ifndef QEL_TEST_DRAWING_SUPPORT_H
#define QEL_TEST_DRAWING_SUPPORT_H

#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "qel/gfx/image.h"
#include "qel/gfx/present.h"
#include "qel/gfx/vertex_cache.h"

namespace test {

// One pixel as red, green, blue, alpha.
struct RGBA {
	unsigned char r, g, b, a;
	bool operator==(const RGBA &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

inline std::ostream &operator<<(std::ostream &out, const RGBA &c)
{
	return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

const RGBA black = {0, 0, 0, 255}, red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255},
	white = {255, 255, 255, 255};

} // namespace test

// The engine on one back end with a 64 by 64 game in a 64 by 64 window, so
// that logical and physical pixels are the same.
class Drawing_Test : public Engine_Test {
protected:
	static const int side = 64;

	void start_on(const char *back_end)
	{
		args({back_end, "-multisampling"});
		start(side, side, side, side);
		cache = qel::gfx::Vertex_Cache::instance();
	}

	// With a depth and a stencil buffer behind the window.
	void start_with_buffers(const char *back_end)
	{
		args({back_end, "-multisampling"});
		static_start();
		qel::quarn::create_depth_buffer = true;
		qel::quarn::create_stencil_buffer = true;
		qel::quarn::start_all(side, side, false, side, side);
		cache = qel::gfx::Vertex_Cache::instance();
	}

	void TearDown() override
	{
		images.clear();
		Engine_Test::TearDown();
	}

	// 2 by 2: red, green on top; blue, white below.
	qel::gfx::Image *four_colours()
	{
		static unsigned char rows[] = {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255};
		images.emplace_back(new qel::gfx::Image(rows, qel::util::Size<int>{2, 2}, false));
		return images.back().get();
	}

	// The back buffer read now (before any flip), rows top first.
	void read_back()
	{
		int w = 0, h = 0;
		unsigned char *p = qel::gfx::Image::read_backbuffer(true, &w, &h);
		frame.assign(p, p + size_t(w) * h * 4);
		frame_w = w;
		delete[] p;
	}

	test::RGBA at(int x, int y) const
	{
		const unsigned char *p = &frame[(size_t(y) * frame_w + x) * 4];
		return {p[0], p[1], p[2], p[3]};
	}

	// The pixels of a rectangle, row by row, as colour names.
	std::string area(int x, int y, int w, int h) const
	{
		std::string out;
		for (int j = y; j < y + h; j++) {
			for (int i = x; i < x + w; i++) {
				test::RGBA c = at(i, j);
				out += c == test::black ? '.' : c == test::red ? 'R' : c == test::green ? 'G' : c == test::blue ? 'B'
					: c == test::white ? 'W' : '?';
			}
			out += j + 1 < y + h ? "|" : "";
		}
		return out;
	}

	// Draws the stand-in device received since the last present.
	size_t draws() const { return qel::quarn::d3d_device->draws().size(); }

	qel::gfx::Vertex_Cache *cache = nullptr;
	std::vector<std::unique_ptr<qel::gfx::Image>> images;
	std::vector<unsigned char> frame;
	int frame_w = 0;
};

#endif
