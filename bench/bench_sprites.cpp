// 10,000 animated sprites a frame, each advanced one logic tick and drawn
// as its current sub-image: the engine's sprites (update_all, then
// get_current_image) beside a hand-written loop that advances the same
// frame clocks over the same delays and picks the same sub-images. Both
// draw the chosen rectangle of one shared sheet through the vertex cache
// in one batch: every sprite owns its sheet image, and the cache starts a
// new run for every root image, so drawing the frames themselves would
// measure 10,000 draw calls. Real OpenGL through Mesa and SDL's offscreen
// driver, each frame ended with glFinish.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "gfx/opengl/gl.h"
#include "qel/assets/sprite.h"
#include "drawing_engine.h"
#include "qel/core/quarn.h"
#include "qel/gfx/image.h"
#include "tests/gfx/images_support.h"

using namespace qel;
using gfx::Image;
using gfx::Sprite;

namespace {

const int count = 10000;
const int frames = 8;

// Eight 8-pixel frames of 60 to 130 ms.
std::string frame_list()
{
	std::string out = "{\"frames\": [";
	for (int i = 0; i < frames; i++) {
		out += std::string(i ? ", " : "") + "{\"frame\": {\"x\": " + std::to_string(i * 8) +
			", \"y\": 0, \"w\": 8, \"h\": 8}, \"duration\": " + std::to_string(60 + 10 * i) + "}";
	}
	return out + "]}";
}

// The engine started once for the whole run, with the sprites made.
struct Setup {
	test::Temp_Dir home;
	std::unique_ptr<test::Served_Data> data;
	std::vector<std::unique_ptr<Sprite>> sprites;
	std::vector<util::Point<float>> positions;

	Setup()
	{
		test::enter_home(home);
		if (!bench::start_drawing_engine("bench-sprites")) {
			return;
		}
		quarn::logic_rate = 60;
		delete quarn::zok;
		data.reset(new test::Served_Data({{"gfx/sprites/walker/sprite.json", "[walk]"},
			{"gfx/sprites/walker/walk.json", frame_list()},
			{"gfx/sprites/walker/walk.tga", test::tga_file({64, 8, test::Pixels(64 * 8 * 4, 200)})}}));
		for (int i = 0; i < count; i++) {
			sprites.emplace_back(new Sprite("walker"));
			positions.push_back({float((i * 37) % 632), float((i * 101) % 352)});
			// The older sprites tick on, so the clocks spread over a cycle.
			if (i % (count / 50) == 0) {
				Sprite::update_all();
			}
		}
	}

	bool up() const { return !sprites.empty(); }
};

util::Point<float> as_float(util::Point<int> p)
{
	return {float(p.x), float(p.y)};
}

using bench::finish;

// What the hand-written loop keeps per sprite: its clock, and its
// animation's delays, length and frames.
struct Clock {
	unsigned int elapsed;
	const unsigned int *delays;
	unsigned int length;
	Image *const *frames;
};

void engine_frame(Setup &s, Image *sheet)
{
	Sprite::update_all();
	sheet->start_batch();
	for (size_t i = 0; i < s.sprites.size(); i++) {
		Image *frame = s.sprites[i]->get_current_image();
		sheet->draw_region(as_float(frame->get_offset()), frame->size, s.positions[i]);
	}
	sheet->end_batch();
	finish();
}

void hand_written_frame(Setup &s, Image *sheet, std::vector<Clock> &clocks)
{
	for (Clock &c : clocks) {
		c.elapsed += 16;
	}
	sheet->start_batch();
	for (size_t i = 0; i < clocks.size(); i++) {
		const Clock &c = clocks[i];
		unsigned int t = c.elapsed % c.length;
		int frame = 0;
		while (t >= c.delays[frame]) {
			t -= c.delays[frame];
			frame++;
		}
		Image *image = c.frames[frame];
		sheet->draw_region(as_float(image->get_offset()), image->size, s.positions[i]);
	}
	sheet->end_batch();
	finish();
}

// The first frame compiles the driver's shader variants and sizes its
// buffers: it is drawn once before either variant is timed.
Setup &setup()
{
	static Setup s;
	static bool warmed = false;
	if (s.up() && !warmed) {
		warmed = true;
		engine_frame(s, s.sprites[0]->get_parent_image());
	}
	return s;
}

void BM_Engine_Sprites(benchmark::State &state)
{
	Setup &s = setup();
	if (!s.up()) {
		state.SkipWithError("no OpenGL video");
		return;
	}
	Image *sheet = s.sprites[0]->get_parent_image();
	for (auto _ : state) {
		engine_frame(s, sheet);
	}
	state.SetItemsProcessed(state.iterations() * count);
}

void BM_Hand_Written_Clocks_And_Vertex_Cache(benchmark::State &state)
{
	Setup &s = setup();
	if (!s.up()) {
		state.SkipWithError("no OpenGL video");
		return;
	}
	std::vector<Clock> clocks;
	for (std::unique_ptr<Sprite> &sprite : s.sprites) {
		Sprite::Animation *a = sprite->get_animation(sprite->get_animation());
		clocks.push_back({sprite->get_elapsed(), a->delays.data(), a->length, a->frames.data()});
	}
	Image *sheet = s.sprites[0]->get_parent_image();
	for (auto _ : state) {
		hand_written_frame(s, sheet, clocks);
	}
	state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_Engine_Sprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hand_Written_Clocks_And_Vertex_Cache)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
