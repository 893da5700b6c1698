// A map drawn through a 1280 by 720 view of 16-pixel tiles, two layers:
// a 1,000 by 1,000 map against a 100 by 100 one at the same view. Culling
// keeps the cost to the visible cells, so both should cost the same. The
// sheet is padded on real OpenGL (Mesa through SDL's offscreen driver).
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "gfx/opengl/gl.h"
#include "qel/assets/tilemap.h"
#include "qel/core/json.h"
#include "qel/core/quarn.h"
#include "qel/gfx/image.h"
#include "qel/gfx/shader.h"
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

struct Setup {
	SDL_Window *window = nullptr;
	SDL_GLContext context = nullptr;
	std::unique_ptr<Tilemap> small, large;

	Setup()
	{
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		SDL_Init(SDL_INIT_VIDEO);
		SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
		window = SDL_CreateWindow("bench", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
		context = window ? SDL_GL_CreateContext(window) : nullptr;
		if (!context || !gfx::internal::load_gl_entry_points().empty()) {
			return;
		}
		quarn::opengl = true;
		quarn::tile_size = 16;
		quarn::screen_size = {1280, 720};
		SDL_RWops *empty = SDL_RWFromConstMem("{}", 2);
		quarn::quarn_json = new util::JSON(empty);
		SDL_RWclose(empty);
		gfx::Shader::static_start();
		gfx::Image::static_start();
		Tilemap::static_start();

		test::Picture sheet = {128, 16, test::Pixels(128 * 16 * 4, 255)};
		test::Served_Data data({{"gfx/images/tiles/tiles0.tga", test::tga_file(sheet)},
			{"misc/maps/small.map", map_file(100)}, {"misc/maps/large.map", map_file(1000)}});
		small.reset(new Tilemap("small.map", false));
		large.reset(new Tilemap("large.map", false));
	}
};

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
	int frame = 0;
	size_t tiles = 0;
	for (auto _ : state) {
		util::Point<float> position = {x0 - float(frame % 64), y0 - float(frame % 32)};
		for (int layer = 0; layer < 2; layer++) {
			std::vector<Tilemap::Drawn_Tile> drawn = map->get_drawn_tiles(layer, position, false);
			tiles += drawn.size();
			benchmark::DoNotOptimize(drawn.data());
		}
		frame++;
	}
	state.counters["tiles"] = double(tiles) / double(state.iterations());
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
