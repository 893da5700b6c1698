// 1,000 lines of 80 cached glyphs a frame through the font beside the same
// quads drawn as sub-images of the glyph sheet through the vertex cache,
// one batch a line in both; and what caching 1,000 new glyphs costs beside
// SDL2_ttf rendering them alone. Real OpenGL through Mesa and SDL's
// offscreen driver; each frame ends with glFinish.
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL_ttf.h>
#include <benchmark/benchmark.h>

#include "gfx/opengl/gl.h"
#include "qel/assets/ttf.h"
#include "drawing_engine.h"
#include "qel/core/quarn.h"
#include "qel/core/utf8.h"
#include "qel/gfx/image.h"
#include "test_support.h"
#include "zok_writer.h"

using namespace qel;

namespace {

const int lines = 1000;
const int columns = 80;
const int new_glyphs = 1000;

// Built once through setup(); up turns true only after everything is made, so a failed engine
// start leaves it false and every benchmark skips.
struct Setup {
	test::Temp_Dir home;
	std::unique_ptr<gfx::TTF> font;
	std::vector<std::string> text;
	// Per line, the sub-image of each glyph and its pen position.
	std::vector<std::unique_ptr<gfx::Image>> cuts;
	// The Image pointers point into cuts, which owns them.
	std::vector<std::vector<std::pair<gfx::Image *, float>>> laid_out;
	std::string fresh; // code points the font has not cached
	bool up = false;

	Setup()
	{
		test::enter_home(home);
		// The font is packed into the home folder's data.zok, which TTF then reads by the name
		// bench.ttf.
		test::write_file(home / "data.zok", test::make_zok({{"gfx/fonts/bench.ttf",
			test::read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")}}));
		if (!bench::start_drawing_engine("bench-text")) {
			return;
		}
		font.reset(new gfx::TTF("bench.ttf", 12, 512, false));
		std::string all;
		// The 95 printable ASCII characters.
		for (char c = 32; c < 127; c++) {
			all += c;
		}
		font->cache_glyphs(all);
		gfx::Image *sheet = font->glyph_sheets[0];
		std::map<char, gfx::Image *> cut_of;
		for (char c : all) {
			const gfx::Font::Glyph *g = font->glyphs.at(static_cast<unsigned char>(c));
			// Every cut is taken from sheet 0, at the glyph's x, y, w and h.
			cuts.emplace_back(new gfx::Image(sheet, {g->x, g->y}, {g->w, g->h}));
			cut_of[c] = cuts.back().get();
		}
		for (int l = 0; l < lines; l++) {
			std::string line;
			std::vector<std::pair<gfx::Image *, float>> placed;
			float pen = 0;
			for (int i = 0; i < columns; i++) {
				char c = all[size_t((l * 7 + i * 13) % int(all.size()))];
				line += c;
				placed.push_back({cut_of[c], pen});
				// The pen advances by the glyph's w and nothing else.
				pen += float(font->glyphs.at(static_cast<unsigned char>(c))->w);
			}
			text.push_back(line);
			laid_out.push_back(placed);
		}
		// Code points 0x100 up to 0x4E7, UTF-8 encoded, none of them among the ASCII already
		// cached.
		for (unsigned int c = 0x100; c < 0x100 + new_glyphs; c++) {
			fresh += util::utf8_char_to_string(c);
		}
		up = true;
	}
};

using bench::finish;

Setup &setup()
{
	static Setup s;
	return s;
}

void BM_Font_Draw(benchmark::State &state)
{
	Setup &s = setup();
	if (!s.up) {
		state.SkipWithError("no OpenGL video");
		return;
	}
	for (auto _ : state) {
		for (int l = 0; l < lines; l++) {
			s.font->draw(quarn::white, s.text[size_t(l)], {0.0f, float(l % 340)});
		}
		finish();
	}
	state.SetItemsProcessed(state.iterations() * lines * columns);
}

void BM_Sub_Images_Same_Quads(benchmark::State &state)
{
	Setup &s = setup();
	if (!s.up) {
		state.SkipWithError("no OpenGL video");
		return;
	}
	gfx::Image *sheet = s.font->glyph_sheets[0];
	for (auto _ : state) {
		for (int l = 0; l < lines; l++) {
			// Lines wrap every 340 pixels, and the quads sit one pixel above BM_Font_Draw's y.
			float y = float(l % 340) - 1;
			sheet->start_batch();
			for (auto &placed : s.laid_out[size_t(l)]) {
				placed.first->draw_tinted(quarn::white, {placed.second, y});
			}
			sheet->end_batch();
		}
		finish();
	}
	state.SetItemsProcessed(state.iterations() * lines * columns);
}

void BM_Cache_1000_New_Glyphs(benchmark::State &state)
{
	Setup &s = setup();
	if (!s.up) {
		state.SkipWithError("no OpenGL video");
		return;
	}
	// A separate font, so that clearing its cache leaves the shared one untouched.
	gfx::TTF font("bench.ttf", 12, 512, false);
	for (auto _ : state) {
		font.cache_glyphs(s.fresh);
		finish();
		// Clearing happens outside the timing, so every timed call caches all 1,000 glyphs from
		// nothing.
		state.PauseTiming();
		font.clear_cache();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * new_glyphs);
}

void BM_SDL_ttf_Render_1000_Glyphs(benchmark::State &state)
{
	Setup &s = setup();
	if (!s.up) {
		state.SkipWithError("no OpenGL video");
		return;
	}
	for (auto _ : state) {
		for (unsigned int c = 0x100; c < 0x100 + new_glyphs; c++) {
			// Each surface is freed at once, so only the rendering itself is measured.
			SDL_FreeSurface(TTF_RenderGlyph32_Blended(s.font->ttf_font, c, quarn::white));
		}
	}
	state.SetItemsProcessed(state.iterations() * new_glyphs);
}

} // namespace

BENCHMARK(BM_Font_Draw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sub_Images_Same_Quads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Cache_1000_New_Glyphs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SDL_ttf_Render_1000_Glyphs)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
