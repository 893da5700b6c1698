// TrueType fonts served from an archive in the test's home, on both back
// ends' engines as the test needs.
#include <SDL2/SDL_ttf.h>

#include "gfx/context.h"
#include "qel/assets/ttf.h"
#include "qel/core/error.h"
#include "qel/core/utf8.h"
#include "qel/gfx/screen.h"
#include "qel/gfx/shader.h"
#include "tests/assets/font_support.h"
#include "tests/assets/font_test_support.h"

using qel::gfx::Font;
using qel::gfx::Image;
using qel::gfx::TTF;

namespace {

// Fonts are read by name from the archive served in the test's home.
class TTFTest : public Drawing_Test {
protected:
	// The extra members go into the same archive as the engine font.
	void start_with_fonts(const char *back_end, std::vector<test::Zok_Member> extra = {})
	{
		test::serve_engine_font(home.path(), extra);
		start_on(back_end);
	}

	// Deletes the fonts before the engine ends.
	void TearDown() override
	{
		fonts.clear();
		Drawing_Test::TearDown();
	}

	// The fixture owns each font, so TearDown deletes it before the engine stops.
	TTF *font(int size, int sheet_size, bool raw = false)
	{
		fonts.emplace_back(new TTF("font.ttf", size, sheet_size, raw));
		return fonts.back().get();
	}

	std::vector<std::unique_ptr<TTF>> fonts;
};

} // namespace

TEST_F(TTFTest, TheEngineFontIsTrueType)
{
	start_with_fonts("+opengl");
	EXPECT_NE(dynamic_cast<TTF *>(qel::quarn::font), nullptr);
}

TEST_F(TTFTest, GlyphCellsFollowTheFontHeightAndSheetsOverflow)
{
	start_with_fonts("+opengl");
	TTF *f = font(14, 1024);
	int h = f->get_height();
	ASSERT_EQ(h, TTF_FontHeight(f->ttf_font));
	// Three cells a row, nine a sheet.
	f->sheet_size = 3 * (2 * h + 2) + 1;
	ASSERT_TRUE(f->cache_glyphs("abcdefghij"));
	ASSERT_EQ(f->glyph_sheets.size(), 2u);
	struct Cell {
		char c;
		int x, y, sheet;
	};
	// For example, 'b' is one cell right, at x 1 + (2h + 2); 'd' starts the second row, at y 1 +
	// (h + 2).
	for (const Cell &cell : {Cell{'a', 1, 1, 0}, Cell{'b', 2 * h + 3, 1, 0}, Cell{'d', 1, h + 3, 0},
		Cell{'i', 2 * (2 * h + 2) + 1, 2 * (h + 2) + 1, 0}, Cell{'j', 1, 1, 1}}) {
		const Font::Glyph *g = f->glyphs.at(static_cast<unsigned char>(cell.c));
		EXPECT_EQ(g->x, cell.x) << cell.c;
		EXPECT_EQ(g->y, cell.y) << cell.c;
		EXPECT_EQ(g->sheet, cell.sheet) << cell.c;
		EXPECT_EQ(g->h, h) << cell.c;
	}
	EXPECT_EQ(f->glyph_sheets[0]->size.w, f->sheet_size);
	// Sheet 1 is current and holds only 'j'.
	EXPECT_EQ(f->current_sheet, 1);
	EXPECT_EQ(f->sheet_glyph_count, 1);
	// The font is listed once in loaded_fonts.
	EXPECT_EQ(std::count(Font::loaded_fonts.begin(), Font::loaded_fonts.end(), f), 1);
}

TEST_F(TTFTest, CachingAgainRendersNothingAndClearingStartsOver)
{
	start_with_fonts("-opengl");
	TTF *f = font(12, 256);
	ASSERT_TRUE(f->cache_glyphs("ab"));
	const Font::Glyph *a = f->glyphs.at('a');
	size_t before = draws();
	// Glyphs already cached are not drawn again, keep their pointers and take no new cells.
	EXPECT_TRUE(f->cache_glyphs("ba"));
	EXPECT_EQ(draws(), before);
	EXPECT_EQ(f->glyphs.at('a'), a);
	EXPECT_EQ(f->sheet_glyph_count, 2);

	// Release empties the glyphs and sheets, and drawing caches again from the first cell, at x 1.
	Font::release_all();
	EXPECT_TRUE(f->glyphs.empty());
	EXPECT_TRUE(f->glyph_sheets.empty());
	f->draw({255, 255, 255, 255}, "b", {0, 0});
	EXPECT_EQ(f->glyphs.size(), 1u);
	EXPECT_EQ(f->glyph_sheets.size(), 1u);
	EXPECT_EQ(f->glyphs.at('b')->x, 1);
}

TEST_F(TTFTest, WhileTheDeviceIsLostNothingIsCachedOrLogged)
{
	start_with_fonts("-opengl");
	TTF *f = font(12, 256);
	// While d3d_lost is set, caching fails, widths are 0 and draw returns the colour it was given,
	// here with red 1.
	qel::gfx::internal::gfx_context.d3d_lost = true;
	qel::quarn::error_level = 3;
	test::Stdout_Capture capture;
	EXPECT_FALSE(f->cache_glyphs("ab"));
	EXPECT_EQ(f->get_text_width("ab", false, false), 0);
	EXPECT_EQ(f->draw({1, 2, 3, 4}, "ab", {0, 0}).r, 1);
	EXPECT_EQ(capture.stop(), "");
	qel::gfx::internal::gfx_context.d3d_lost = false;
	EXPECT_TRUE(f->glyphs.empty());
	EXPECT_TRUE(f->glyph_sheets.empty());
}

TEST_F(TTFTest, CachingKeepsTargetAndMatricesAndLeavesTheDefaultShader)
{
	start_with_fonts("+opengl");
	TTF *f = font(12, 256);
	Image *target = images.emplace_back(new Image(qel::util::Size<int>{16, 16})).get();
	qel::gfx::set_target_image(target);
	// Caching draws glyphs to a sheet, and afterwards this target and these matrices must be back.
	glm::mat4 modelview(2.0f), proj(3.0f);
	qel::gfx::set_matrices(modelview, proj);
	qel::gfx::update_projection();
	qel::quarn::current_shader = qel::quarn::model_shader;
	ASSERT_TRUE(f->cache_glyphs("xyz"));
	glm::mat4 mv_after, proj_after;
	qel::gfx::get_matrices(mv_after, proj_after);
	EXPECT_EQ(qel::gfx::get_target_image(), target);
	EXPECT_EQ(mv_after, modelview);
	EXPECT_EQ(proj_after, proj);
	// The shader is left as default_shader, not the model_shader set before.
	EXPECT_EQ(qel::quarn::current_shader, qel::quarn::default_shader);
	qel::gfx::set_target_backbuffer();
}

TEST_F(TTFTest, APendingRunIsDrawnToItsOwnTargetAndOpenedAgain)
{
	start_with_fonts("-opengl");
	TTF *f = font(12, 256);
	Image *image = four_colours();
	image->draw({0, 0});
	IDirect3DSurface9 *back_buffer = qel::quarn::d3d_device->draws().back().render_target;
	// A batch on the image is open with a quad pending when get_text_width caches 'q'.
	image->start_batch(true);
	image->draw({0, 0});
	size_t before = draws();
	EXPECT_GT(f->get_text_width("q", false, false), 0);
	// The batch is open again afterwards on the same image with repeat on.
	EXPECT_TRUE(cache->is_started());
	EXPECT_EQ(cache->get_image(), image);
	EXPECT_TRUE(cache->get_repeat());
	image->end_batch();
	const std::vector<d3d9::Draw> &all = qel::quarn::d3d_device->draws();
	ASSERT_GT(all.size(), before);
	// The pending quad went to the back buffer, before the glyph's draw.
	EXPECT_EQ(all[before].textures.at(0), image->internal_data->video_texture);
	EXPECT_EQ(all[before].render_target, back_buffer);
	// The pending quad went out before the glyph, drawn to the back buffer; the glyph's draw used
	// another target.
	EXPECT_NE(all[before + 1].render_target, back_buffer);
}

TEST_F(TTFTest, ZeroWidthCharactersAreEmptyGlyphs)
{
	start_with_fonts("+opengl");
	TTF *f = font(12, 256);
	qel::quarn::error_level = 3;
	test::Stdout_Capture capture;
	// Three zero-width code points, the ones checked below, between 'a' and 'b'.
	std::string text = "a\xe2\x80\x8b\xef\xbb\xbf\xc2\xad" "b";
	EXPECT_TRUE(f->cache_glyphs(text));
	for (unsigned int c : {0x200Bu, 0xFEFFu, 0xADu}) {
		ASSERT_EQ(f->glyphs.count(c), 1u) << c;
		EXPECT_EQ(f->glyphs.at(c)->w, 0) << c;
	}
	// Only 'a' and 'b' take cells on the sheet.
	EXPECT_EQ(f->sheet_glyph_count, 2);
	EXPECT_EQ(f->get_text_width(text, false, false), f->get_text_width("ab", false, false));
	f->draw({255, 255, 255, 255}, text, {0, 0});
	// Drawing twice, once with every glyph cached, must print nothing.
	f->draw({255, 255, 255, 255}, text, {0, 0});
	EXPECT_EQ(capture.stop(), "");
}

TEST_F(TTFTest, CodePointsAboveTheBasicPlaneHaveTheirOwnGlyph)
{
	start_with_fonts("+opengl");
	TTF *f = font(12, 256);
	// Measures a glyph straight through SDL_ttf, or 0 if it renders nothing.
	auto rendered_width = [f](unsigned int c) {
		SDL_Surface *s = TTF_RenderGlyph32_Blended(f->ttf_font, c, qel::quarn::white);
		int w = s ? s->w : 0;
		SDL_FreeSurface(s);
		return w;
	};
	// One whose width differs from the glyph of its lower 16 bits, so a
	// glyph of the truncated code point would show.
	unsigned int astral = 0;
	int width = 0;
	// Scans 0x10000 to 0x1FFFF for a provided glyph whose width differs from that of c & 0xFFFF.
	for (unsigned int c = 0x10000; c < 0x20000 && !astral; c++) {
		if (TTF_GlyphIsProvided32(f->ttf_font, c)) {
			int w = rendered_width(c);
			if (w > 0 && w != rendered_width(c & 0xFFFF)) {
				astral = c;
				width = w;
			}
		}
	}
	ASSERT_NE(astral, 0u);
	ASSERT_TRUE(f->cache_glyphs(qel::util::utf8_char_to_string(astral)));
	EXPECT_EQ(f->glyphs.at(astral)->w, width);
	// The glyph is stored under the full code point only.
	EXPECT_EQ(f->glyphs.count(astral & 0xFFFF), 0u);
}

TEST_F(TTFTest, ARawReadFontReadsFromItsOwnStream)
{
	start_with_fonts("+opengl");
	// A raw font keeps its own copy of the file's bytes in font_data.
	TTF *f = font(12, 256, true);
	EXPECT_NE(f->font_data, nullptr);
	EXPECT_GT(f->get_text_width("ab", false, false), 0);
}

TEST_F(TTFTest, RefusedFonts)
{
	// 100 bytes of 'x' are served as a font that SDL_ttf cannot open.
	start_with_fonts("+opengl", {{"gfx/fonts/junk.ttf", std::string(100, 'x')}});
	try {
		TTF junk("junk.ttf", 12, 256, false);
		ADD_FAILURE();
	}
	catch (qel::util::LoadError &e) {
		EXPECT_EQ(e.error_message, "Load error: TTF_OpenFontRW failed");
	}
	// A 200-point font is refused with a 256-pixel sheet, and a missing file is a not-found error.
	EXPECT_THROW(TTF("font.ttf", 200, 256, false), qel::util::LoadError);
	EXPECT_THROW(TTF("none.ttf", 12, 256, false), qel::util::FileNotFoundError);
}
