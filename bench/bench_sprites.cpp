// 10,000 animated sprites, one logic tick and the choice of the image to
// draw for each per frame: the engine's sprites against a hand-written loop
// that advances the same frame clocks over the same delays and picks the
// same sub-images. Both on real OpenGL images (Mesa through SDL's offscreen
// driver), three animations of 4 to 8 frames, clocks spread over a cycle.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "gfx/opengl/gl.h"
#include "qel/assets/sprite.h"
#include "qel/core/json.h"
#include "qel/core/quarn.h"
#include "qel/gfx/image.h"
#include "qel/gfx/shader.h"
#include "tests/gfx/images_support.h"

using namespace qel;
using gfx::Image;
using gfx::Sprite;

namespace {

const int count = 10000;

std::string frame_list(int frames, int delay)
{
	std::string out = "{\"frames\": [";
	for (int i = 0; i < frames; i++) {
		out += std::string(i ? ", " : "") + "{\"frame\": {\"x\": " + std::to_string(i * 16) +
			", \"y\": 0, \"w\": 16, \"h\": 16}, \"duration\": " + std::to_string(delay + 10 * i) + "}";
	}
	return out + "]}";
}

// The window, the context, the sprite folder and the sprites, made once.
struct Setup {
	SDL_Window *window = nullptr;
	SDL_GLContext context = nullptr;
	std::unique_ptr<test::Served_Data> data;
	std::vector<std::unique_ptr<Sprite>> sprites;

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
		quarn::logic_rate = 60;
		SDL_RWops *empty = SDL_RWFromConstMem("{}", 2);
		quarn::quarn_json = new util::JSON(empty);
		SDL_RWclose(empty);
		gfx::Shader::static_start();
		Image::static_start();
		Sprite::static_start();

		test::Picture sheet = {128, 16, test::Pixels(128 * 16 * 4, 255)};
		std::string tga = test::tga_file(sheet);
		data.reset(new test::Served_Data({{"gfx/sprites/walker/sprite.json", "[walk, run, idle]"},
			{"gfx/sprites/walker/walk.json", frame_list(8, 80)}, {"gfx/sprites/walker/walk.tga", tga},
			{"gfx/sprites/walker/run.json", frame_list(6, 50)}, {"gfx/sprites/walker/run.tga", tga},
			{"gfx/sprites/walker/idle.json", frame_list(4, 200)}, {"gfx/sprites/walker/idle.tga", tga}}));
		const char *names[] = {"walk", "run", "idle"};
		for (int i = 0; i < count; i++) {
			sprites.emplace_back(new Sprite("walker"));
			sprites.back()->set_animation(names[i % 3]);
			// The older sprites tick on, so the clocks spread over 37 ticks.
			if (i % (count / 37) == 0) {
				Sprite::update_all();
			}
		}
	}

	bool ready() const { return !sprites.empty(); }
};

Setup &setup()
{
	static Setup s;
	return s;
}

// What the hand-written loop keeps per sprite: its clock and its
// animation's delays, length and frames.
struct Clock {
	unsigned int elapsed;
	const std::vector<unsigned int> *delays;
	unsigned int length;
	const std::vector<Image *> *frames;
};

void BM_Engine_Sprites(benchmark::State &state)
{
	Setup &s = setup();
	if (!s.ready()) {
		state.SkipWithError("no OpenGL context");
		return;
	}
	for (auto _ : state) {
		Sprite::update_all();
		for (std::unique_ptr<Sprite> &sprite : s.sprites) {
			benchmark::DoNotOptimize(sprite->get_current_image());
		}
	}
	state.SetItemsProcessed(state.iterations() * count);
}

void BM_Hand_Written_Clocks(benchmark::State &state)
{
	Setup &s = setup();
	if (!s.ready()) {
		state.SkipWithError("no OpenGL context");
		return;
	}
	std::vector<Clock> clocks;
	for (std::unique_ptr<Sprite> &sprite : s.sprites) {
		Sprite::Animation *a = sprite->get_animation(sprite->get_animation());
		clocks.push_back({sprite->get_elapsed(), &a->delays, a->length, &a->frames});
	}
	for (auto _ : state) {
		for (Clock &c : clocks) {
			c.elapsed += 16;
		}
		for (Clock &c : clocks) {
			unsigned int t = c.elapsed % c.length;
			size_t frame = 0;
			while (t >= (*c.delays)[frame]) {
				t -= (*c.delays)[frame];
				frame++;
			}
			benchmark::DoNotOptimize((*c.frames)[frame]);
		}
	}
	state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_Engine_Sprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Hand_Written_Clocks)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
