#ifndef QEL_TEST_FONT_TEST_SUPPORT_H
#define QEL_TEST_FONT_TEST_SUPPORT_H

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "qel/assets/font.h"
#include "qel/core/quarn.h"
#include "qel/gfx/image.h"
#include "tests/gfx/drawing_support.h"

namespace test {

// A font with fixed glyphs on the sheets it is given (borrowed): "a" 7
// wide, "b" 3, " " 4, "|", "#", "^", "$" 2 each on sheet 0; "c" 4 on sheet 1
// when there is one.
class Fixed_Font : public qel::gfx::Font {
public:
	explicit Fixed_Font(const std::vector<qel::gfx::Image *> &sheets = {})
	{
		glyph_sheets = sheets;
		height = 10;
		add('a', 0, 7, 0);
		add('b', 10, 3, 0);
		add(' ', 20, 4, 0);
		for (char c : std::string("|#^$")) {
			add(static_cast<unsigned char>(c), 30, 2, 0);
		}
		if (sheets.size() > 1) {
			add('c', 0, 4, 1);
		}
	}
	~Fixed_Font() override
	{
		for (auto &entry : glyphs) {
			delete entry.second;
		}
	}
	bool cache_glyphs(const std::string &text) override
	{
		cached.push_back(text);
		return cacheable;
	}
	void clear_cache() override {}
	int get_height() override { return height; }

	bool cacheable = true;
	std::vector<std::string> cached;

private:
	void add(unsigned int c, int x, int w, int sheet) { glyphs[c] = new Glyph{x, 0, w, 10, sheet}; }
};

// A quad as the Direct3D stand-in received it.
struct Quad {
	IDirect3DTexture9 *texture;
	float x, y, w;
	RGBA colour;
	bool operator==(const Quad &o) const
	{
		return texture == o.texture && x == o.x && y == o.y && w == o.w && colour == o.colour;
	}
};

inline std::ostream &operator<<(std::ostream &out, const Quad &q)
{
	return out << "{" << q.texture << " " << q.x << "," << q.y << " w" << q.w << " " << q.colour << "}";
}

// Every quad of the draws since the last present, from draw number first on.
inline std::vector<Quad> drawn_quads(size_t first = 0)
{
	std::vector<Quad> quads;
	const std::vector<d3d9::Draw> &draws = qel::quarn::d3d_device->draws();
	for (size_t d = first; d < draws.size(); d++) {
		const d3d9::Draw &draw = draws[d];
		size_t floats = draw.vertices.size() / sizeof(float);
		std::vector<float> v(floats);
		std::memcpy(v.data(), draw.vertices.data(), floats * sizeof(float));
		auto texture = draw.textures.count(0) ? draw.textures.at(0) : nullptr;
		for (size_t q = 0; q + 72 <= floats; q += 72) {
			float x0 = v[q], x1 = v[q], y0 = v[q + 1];
			for (size_t k = 0; k < 6; k++) {
				x0 = std::min(x0, v[q + k * 12]);
				x1 = std::max(x1, v[q + k * 12]);
				y0 = std::min(y0, v[q + k * 12 + 1]);
			}
			auto byte = [&](size_t i) { return static_cast<unsigned char>(v[q + 8 + i] * 255.0f + 0.5f); };
			quads.push_back({texture, x0, y0, x1 - x0, {byte(0), byte(1), byte(2), byte(3)}});
		}
	}
	return quads;
}

} // namespace test

#endif
