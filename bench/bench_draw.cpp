// 10,000 sub-images of one sheet a frame through the engine (one batch: the
// vertex cache's quads and its flush) beside a hand-written loop that fills
// one vertex array and calls glDrawArrays once with the same shader,
// projection and texture. Real OpenGL through Mesa and SDL's offscreen driver; each frame
// ends with glFinish in both, so the times include the same rasterising.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "gfx/context.h"
#include "gfx/opengl/gl.h"
#include "drawing_engine.h"
#include "qel/core/quarn.h"
#include "qel/gfx/image.h"
#include "qel/gfx/screen.h"
#include "qel/gfx/shader.h"
#include "test_support.h"

using namespace qel;

namespace {

const int quads = 10000;
const int sheet_side = 64;
const int sprite_side = 4;
const int sprites = (sheet_side / sprite_side) * (sheet_side / sprite_side);

// The engine started once for the whole run, with a sheet cut into sprites.
struct Setup {
	test::Temp_Dir home;
	std::vector<unsigned char> pixels;
	std::unique_ptr<gfx::Image> sheet;
	std::vector<std::unique_ptr<gfx::Image>> cuts;
	std::vector<util::Point<float>> positions;
	bool up = false;

	Setup()
	{
		test::enter_home(home);
		if (!bench::start_drawing_engine("bench-draw")) {
			return;
		}
		pixels.assign(size_t(sheet_side) * sheet_side * 4, 200);
		sheet.reset(new gfx::Image(pixels.data(), util::Size<int>{sheet_side, sheet_side}, false));
		for (int i = 0; i < sprites; i++) {
			int x = (i % (sheet_side / sprite_side)) * sprite_side, y = (i / (sheet_side / sprite_side)) * sprite_side;
			cuts.emplace_back(new gfx::Image(sheet.get(), {x, y}, {sprite_side, sprite_side}));
		}
		for (int i = 0; i < quads; i++) {
			positions.push_back({float((i * 37) % 636), float((i * 101) % 356)});
		}
		up = true;
	}
};

using bench::finish;

void engine_frame(Setup &s)
{
	s.sheet->start_batch();
	for (int i = 0; i < quads; i++) {
		s.cuts[size_t(i % sprites)]->draw(s.positions[size_t(i)]);
	}
	s.sheet->end_batch();
	finish();
}

// The least a program does for the same picture: the quads' vertices in
// one array, the textured shader with its projection, one draw call.
void hand_written_frame(Setup &s, std::vector<float> &vertices)
{
	const float w = sheet_side, h = sheet_side;
	float *p = vertices.data();
	for (int i = 0; i < quads; i++) {
		int sprite = i % sprites;
		float sx = float((sprite % (sheet_side / sprite_side)) * sprite_side);
		float sy = float((sprite / (sheet_side / sprite_side)) * sprite_side);
		float x = s.positions[size_t(i)].x, y = s.positions[size_t(i)].y;
		float u0 = sx / w, u1 = (sx + sprite_side) / w, v0 = 1.0f - sy / h, v1 = 1.0f - (sy + sprite_side) / h;
		const float corner[4][4] = {{x, y, u0, v0}, {x + sprite_side, y, u1, v0},
			{x + sprite_side, y + sprite_side, u1, v1}, {x, y + sprite_side, u0, v1}};
		for (int k : {0, 1, 2, 0, 2, 3}) {
			const float q[12] = {corner[k][0], corner[k][1], 0, 0, 0, 0, corner[k][2], corner[k][3], 1, 1, 1, 1};
			std::copy(q, q + 12, p);
			p += 12;
		}
	}
	gfx::Shader *shader = gfx::internal::gfx_context.textured_shader;
	quarn::current_shader = shader;
	shader->use();
	gfx::update_projection();
	shader->set_texture("tex", s.sheet.get(), 0);
	shader->set_bool("use_tex", true);
	float *v = vertices.data();
	shader->set_opengl_attributes(v, v + 3, v + 6, v + 8);
	gfx::glDrawArrays_ptr(GL_TRIANGLES, 0, quads * 6);
	quarn::current_shader = quarn::default_shader;
	quarn::default_shader->use();
	finish();
}

Setup &setup()
{
	static Setup s;
	static bool warmed = false;
	if (s.up && !warmed) {
		// Mesa's large per-draw buffers come from fresh mappings until the
		// process has freed a buffer of that size, which makes whichever
		// variant runs first several times slower: one frame of each puts
		// both on the same footing.
		warmed = true;
		std::vector<float> vertices(size_t(quads) * 6 * 12);
		hand_written_frame(s, vertices);
		engine_frame(s);
	}
	return s;
}

void BM_Engine_SubImages(benchmark::State &state)
{
	Setup &s = setup();
	if (!s.up) {
		state.SkipWithError("no OpenGL video");
		return;
	}
	for (auto _ : state) {
		engine_frame(s);
	}
	state.SetItemsProcessed(state.iterations() * quads);
}

void BM_Hand_Written_glDrawArrays(benchmark::State &state)
{
	Setup &s = setup();
	if (!s.up) {
		state.SkipWithError("no OpenGL video");
		return;
	}
	std::vector<float> vertices(size_t(quads) * 6 * 12);
	for (auto _ : state) {
		hand_written_frame(s, vertices);
	}
	state.SetItemsProcessed(state.iterations() * quads);
}

} // namespace

BENCHMARK(BM_Engine_SubImages)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hand_Written_glDrawArrays)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
