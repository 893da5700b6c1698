// A map drawn through a 1280 by 720 view of 16-pixel tiles, two layers in
// one batch: a 1,000 by 1,000 map against a 100 by 100 one at the same
// view. Culling keeps the cost to the visible cells, so both should cost
// the same. Real OpenGL through Mesa and SDL's offscreen driver, each frame
// ended with glFinish.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "gfx/opengl/gl.h"
#include "qel/assets/tilemap.h"
#include "drawing_engine.h"
#include "qel/core/quarn.h"
#include "qel/gfx/image.h"
#include "tests/gfx/images_support.h"

using namespace qel;
using gfx::Tilemap;

namespace {

std::string le16(int v)
{
	return {char(v & 0xff), char((v >> 8) & 0xff)};
}

// Two layers: ground everywhere, something on every third cell.
std::string map_file(int side)
{
	size_t cells = size_t(side) * size_t(side);
	std::string out = "KD8!" + le16(side) + le16(side) + char(2) + std::string(cells, '\0');
	for (size_t i = 0; i < cells; i++) {
		out += std::string{char(1), char(i % 4), char(0), char(0)};
	}
	for (size_t i = 0; i < cells; i++) {
		out += i % 3 ? std::string(1, '\0') : std::string{char(1), char(4 + i % 4), char(0), char(0)};
	}
	return out + le16(0);
}

// The engine started once for the whole run, with both maps read.
struct Setup {
	test::Temp_Dir home;
	std::unique_ptr<Tilemap> small, large;

	Setup()
	{
		test::enter_home(home);
		if (!bench::start_drawing_engine("bench-tilemap", 1280, 720)) {
			return;
		}
		quarn::tile_size = 16;
		test::Picture sheet = {128, 16, test::Pixels(128 * 16 * 4, 255)};
		delete quarn::zok;
		test::Served_Data data({{"gfx/images/tiles/tiles0.tga", test::tga_file(sheet)},
			{"misc/maps/small.map", map_file(100)}, {"misc/maps/large.map", map_file(1000)}});
		small.reset(new Tilemap("small.map", false));
		large.reset(new Tilemap("large.map", false));
	}
};

using bench::finish;

Setup &setup()
{
	static Setup s;
	return s;
}

// The view in the middle of the map, moving a little every frame.
void draw_map(benchmark::State &state, Tilemap *map)
{
	if (!map) {
		state.SkipWithError("no OpenGL context");
		return;
	}
	util::Size<int> size = map->get_size();
	float x0 = -(size.w * 16 - 1280) / 2.0f, y0 = -(size.h * 16 - 720) / 2.0f;
	map->draw(0, 1, {x0, y0}, false);
	int frame = 0;
	for (auto _ : state) {
		map->draw(0, 1, {x0 - float(frame % 64), y0 - float(frame % 32)}, false);
		finish();
		frame++;
	}
	state.counters["tiles"] = double(map->get_drawn_tiles(0, {x0, y0}, false).size() +
		map->get_drawn_tiles(1, {x0, y0}, false).size());
}

void BM_Map_100_By_100(benchmark::State &state)
{
	draw_map(state, setup().small.get());
}

void BM_Map_1000_By_1000(benchmark::State &state)
{
	draw_map(state, setup().large.get());
}

BENCHMARK(BM_Map_100_By_100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Map_1000_By_1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
