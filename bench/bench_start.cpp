// The engine's start and end as the extraction tool makes them (the static
// phase, a hidden 100 by 100 window with its OpenGL context, the built-in
// shaders and the first black frame, then everything torn down) beside a
// bare program that only initialises SDL's video, opens one hidden window
// with an OpenGL context and quits. Goal: the engine within 1.5 times the
// bare program. The engine asks for four samples a pixel by default, so
// each side is also run with the other's multisampling.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <SDL2/SDL.h>

#include "qel/core/quarn.h"

using namespace qel;

namespace {

void bare(benchmark::State &state, int samples)
{
	for (auto _ : state) {
		if (SDL_Init(SDL_INIT_VIDEO) != 0) {
			state.SkipWithError(SDL_GetError());
			break;
		}
		if (samples > 0) {
			SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
			SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
		}
		SDL_Window *window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 100, 100,
			SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
		SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
		if (!context) {
			state.SkipWithError(SDL_GetError());
			break;
		}
		SDL_GL_DeleteContext(context);
		SDL_DestroyWindow(window);
		SDL_Quit();
	}
}

void BM_bare_sdl_window(benchmark::State &state)
{
	bare(state, 0);
}

// Like for like with the engine's default: four samples a pixel.
void BM_bare_sdl_window_4_samples(benchmark::State &state)
{
	bare(state, 4);
}

void engine(benchmark::State &state, const std::vector<std::string> &args)
{
	quarn::set_arguments(args);
	for (auto _ : state) {
		quarn::static_start_all(0);
		quarn::hide_window = true;
		quarn::log_tags = false;
		quarn::error_level = 0;
		quarn::start_all(100, 100, false, 100, 100);
		quarn::end_all();
		quarn::static_end_all();
	}
}

void BM_engine(benchmark::State &state)
{
	engine(state, {"bench_start"});
}

// The same without the four-sample buffers that the engine asks for by default.
void BM_engine_without_multisampling(benchmark::State &state)
{
	engine(state, {"bench_start", "-multisampling"});
}

// And without the audio device, whose thread the dummy driver ends only at
// its next wake-up.
void BM_engine_without_multisampling_muted(benchmark::State &state)
{
	engine(state, {"bench_start", "-multisampling", "+mute"});
}

} // namespace

int main(int argc, char **argv)
{
	setenv("SDL_VIDEODRIVER", "offscreen", 0);
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	// A folder of its own: the engine looks for its archive where it runs.
	char folder[] = "/tmp/bench_start.XXXXXX";
	if (!mkdtemp(folder) || chdir(folder) != 0) {
		perror("bench_start");
		return 1;
	}
	benchmark::Initialize(&argc, argv);
	for (auto *b : {
		benchmark::RegisterBenchmark("bare_sdl_window", BM_bare_sdl_window),
		benchmark::RegisterBenchmark("bare_sdl_window_4_samples", BM_bare_sdl_window_4_samples),
		benchmark::RegisterBenchmark("engine", BM_engine),
		benchmark::RegisterBenchmark("engine_without_multisampling", BM_engine_without_multisampling),
		benchmark::RegisterBenchmark("engine_without_multisampling_muted", BM_engine_without_multisampling_muted),
	}) {
		b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
	}
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	rmdir(folder);
	return 0;
}
