// 100 PNG files of 512 by 512 into OpenGL textures (Mesa through SDL's
// offscreen driver): the engine's file images against libpng's simplified
// API decoding the same files with one glTexImage2D each. Both read by
// plain path, make and delete every texture, and finish the GL work inside
// the timing. The engine premultiplies its pixels and scans their bounds as
// well; the reference does neither.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <png.h>

#include "qel/core/json.h"
#include "qel/core/quarn.h"
#include "drawing_engine.h"
#include "gfx/opengl/gl.h"
#include "qel/gfx/image.h"
#include "qel/gfx/shader.h"
#include "test_support.h"

using namespace qel;

namespace {

const int files = 100;
const int side = 512;

// The window, the context and the files, made once for the whole run.
struct Setup {
	SDL_Window *window = nullptr;
	SDL_GLContext context = nullptr;
	test::Temp_Dir dir;
	std::vector<std::string> paths;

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
		SDL_RWops *empty = SDL_RWFromConstMem("{}", 2);
		quarn::quarn_json = new util::JSON(empty);
		SDL_RWclose(empty);
		gfx::Shader::static_start();
		gfx::Image::static_start();

		// Smooth colour with a little noise and some transparency, as
		// drawn sprites are: the files compress the way real ones do.
		std::vector<unsigned char> pixels(size_t(side) * side * 4);
		uint32_t seed = 1;
		for (int f = 0; f < files; f++) {
			for (int y = 0; y < side; y++) {
				for (int x = 0; x < side; x++) {
					seed = seed * 1664525u + 1013904223u;
					unsigned char *p = &pixels[(size_t(y) * side + x) * 4];
					p[0] = static_cast<unsigned char>(x / 2 + f);
					p[1] = static_cast<unsigned char>(y / 2 + (seed >> 29));
					p[2] = static_cast<unsigned char>((x + y) / 4);
					p[3] = (x / 64 + y / 64) % 3 == 0 ? static_cast<unsigned char>(seed >> 24) : 255;
				}
			}
			paths.push_back(dir / ("image" + std::to_string(f) + ".png"));
			gfx::save_png(paths.back(), pixels.data(), {side, side}, true);
		}
	}

	bool ready() const { return !paths.empty(); }
};

using bench::finish;

Setup &setup()
{
	static Setup s;
	return s;
}

void BM_Engine_Images(benchmark::State &state)
{
	Setup &s = setup();
	if (!s.ready()) {
		state.SkipWithError("no OpenGL context");
		return;
	}
	std::vector<gfx::Image *> images;
	for (auto _ : state) {
		for (const std::string &path : s.paths) {
			images.push_back(new gfx::Image(path, false, true));
		}
		for (gfx::Image *image : images) {
			delete image;
		}
		images.clear();
		finish();
	}
	state.SetItemsProcessed(state.iterations() * files);
}

void BM_Libpng_Simplified_And_glTexImage2D(benchmark::State &state)
{
	Setup &s = setup();
	if (!s.ready()) {
		state.SkipWithError("no OpenGL context");
		return;
	}
	std::vector<GLuint> textures(files);
	std::vector<unsigned char> buffer;
	for (auto _ : state) {
		for (int f = 0; f < files; f++) {
			png_image image = {};
			image.version = PNG_IMAGE_VERSION;
			if (!png_image_begin_read_from_file(&image, s.paths[f].c_str())) {
				state.SkipWithError("libpng could not read a file");
				return;
			}
			image.format = PNG_FORMAT_RGBA;
			buffer.resize(PNG_IMAGE_SIZE(image));
			// A negative stride stores the rows bottom-up, as the engine does.
			png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
			png_image_finish_read(&image, nullptr, buffer.data(), stride, nullptr);

			gfx::glGenTextures_ptr(1, &textures[f]);
			gfx::glBindTexture_ptr(GL_TEXTURE_2D, textures[f]);
			gfx::glTexImage2D_ptr(GL_TEXTURE_2D, 0, GL_RGBA, int(image.width), int(image.height), 0, GL_RGBA,
				GL_UNSIGNED_BYTE, buffer.data());
			gfx::glTexParameteri_ptr(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
			gfx::glTexParameteri_ptr(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
		}
		gfx::glDeleteTextures_ptr(files, textures.data());
		finish();
	}
	state.SetItemsProcessed(state.iterations() * files);
}

BENCHMARK(BM_Engine_Images)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Libpng_Simplified_And_glTexImage2D)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
