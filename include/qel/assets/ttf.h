#ifndef QEL_ASSETS_TTF_H
#define QEL_ASSETS_TTF_H

#include <string>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <glm/glm.hpp>

#include "qel/assets/font.h"

namespace qel {
namespace gfx {

class Image;
class Shader;

// A TrueType font under "gfx/fonts/": glyphs rendered in white on first use
// onto square render-target sheets of sheet_size, on a fixed grid.
class TTF : public Font {
public:
	// Throws util::LoadError when the font cannot be opened, or when its
	// cell does not fit a sheet.
	TTF(const std::string &name, int size, int sheet_size, bool raw);
	~TTF() override;

	bool cache_glyphs(const std::string &text) override;
	void clear_cache() override;
	int get_height() override;

	int get_sheet_size();
	// For glyphs rendered from now on.
	void set_smooth(bool smooth);
	// Creates the missing sheets up to n and draws into sheet n.
	void set_sheet_target(int n);
	void restore_target();
	// The rendered glyph, or null.
	Image *load_glyph_image(unsigned int code_point);
	Glyph *create_glyph(unsigned int code_point, Image *glyph_image);
	void render_glyph(Glyph *glyph, Image *glyph_image);

	TTF_Font *ttf_font = nullptr;
	int sheet_glyph_count = 0;
	int sheet_size;
	glm::mat4 saved_modelview = glm::mat4(1.0f), saved_proj = glm::mat4(1.0f);
	Shader *saved_shader = nullptr;
	Image *saved_target = nullptr;
	SDL_RWops *font_file = nullptr;
	int current_sheet = 0;
	bool smooth = true;
	// The whole file when it was read raw; font_file reads from it.
	unsigned char *font_data = nullptr;

private:
	// Glyphs a row (and rows a sheet).
	int cells_per_row();
	// Null past the last sheet.
	Image *sheet_at(int n);
};

} // namespace gfx
} // namespace qel

#endif
