/*
 * Loads a TrueType font through SDL2_ttf and caches its glyphs as cells on square render-target
 * sheets of sheet_size pixels. cache_glyphs finds the code points not yet in the glyph map,
 * renders each with load_glyph_image, places it with create_glyph at the next free cell of the
 * current sheet and draws it there with render_glyph, moving to a new sheet once a sheet's cells
 * are used up. Around that work it ends any vertex-cache run the caller has open, then puts back
 * the target image, matrices, projection and run. clear_cache frees the glyphs and sheets and
 * resets the counters, and the destructor calls it before closing the font.
 */
#include "qel/assets/ttf.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "assets/text_codes.h"
#include "qel/core/error.h"
#include "qel/core/libutil.h"
#include "qel/core/utf8.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"
#include "qel/gfx/gfx.h"
#include "qel/gfx/image.h"
#include "qel/gfx/present.h"
#include "qel/gfx/screen.h"
#include "qel/gfx/shader.h"
#include "qel/gfx/vertex_cache.h"

namespace qel {
namespace gfx {

namespace {

// Render targets and glyph images need no depth buffer.
Image *without_depth_buffer(util::Size<int> size, SDL_Surface *surface)
{
	// The flag is global, so it is put back afterwards, also when the constructor throws, and
	// images made elsewhere keep their setting.
	bool saved = Image::create_depth_buffer;
	Image::create_depth_buffer = false;
	Image *image = nullptr;
	try {
		image = surface ? new Image(surface) : new Image(size);
	}
	catch (...) {
		Image::create_depth_buffer = saved;
		throw;
	}
	Image::create_depth_buffer = saved;
	return image;
}

// The stream, its data-layer buffer and a raw read's bytes, after the
// font no longer reads them (the font closed the stream).
void release_file(SDL_RWops *file, unsigned char *raw_data)
{
	if (raw_data) {
		delete[] raw_data;
	}
	else {
		util::free_data(file);
	}
}

} // namespace

TTF::TTF(const std::string &name, int size, int sheet_size, bool raw) : sheet_size(sheet_size)
{
	int file_size = 0;
	SDL_RWops *file = util::open_file("gfx/fonts/" + name, &file_size, raw);
	if (raw) {
		// The bytes themselves: SDL2_ttf reads them through a stream of our own.
		font_data = reinterpret_cast<unsigned char *>(file);
		font_file = SDL_RWFromConstMem(font_data, file_size);
		// No font owns the bytes yet, so they are freed here.
		if (!font_file) {
			delete[] font_data;
			throw util::LoadError("SDL_RWFromConstMem failed");
		}
	}
	else {
		font_file = file;
	}
	// The font owns the stream from here on, even when it fails to open.
	ttf_font = TTF_OpenFontRW(font_file, 1, size);
	if (!ttf_font) {
		release_file(font_file, font_data);
		throw util::LoadError("TTF_OpenFontRW failed");
	}
	TTF_SetFontHinting(ttf_font, TTF_HINTING_NORMAL);
	height = TTF_FontHeight(ttf_font);
	// The cell size depends on the font height, so this test must follow TTF_FontHeight; with zero
	// cells per row, create_glyph would divide by zero. For example, height 20 gives cells 42
	// wide, so a 32-pixel sheet holds none.
	if (cells_per_row() < 1) {
		TTF_CloseFont(ttf_font);
		release_file(font_file, font_data);
		throw util::LoadError("font cell does not fit its glyph sheet: gfx/fonts/" + name);
	}
}

TTF::~TTF()
{
	clear_cache();
	// The font is searched for first, since it may not be listed.
	auto it = std::find(loaded_fonts.begin(), loaded_fonts.end(), this);
	if (it != loaded_fonts.end()) {
		loaded_fonts.erase(it);
	}
	TTF_CloseFont(ttf_font);
	release_file(font_file, font_data);
}

Image *TTF::sheet_at(int n)
{
	// An index past the made sheets gives null, and set_sheet_target then makes the missing ones.
	return n < int(glyph_sheets.size()) ? glyph_sheets[n] : nullptr;
}

int TTF::cells_per_row()
{
	// Each cell is twice the font height wide plus a one-pixel border on each side; e.g. height 16
	// and sheet 512 give cells 34 wide and 15 per row.
	int cell = 2 * height + 2;
	return cell > 0 ? sheet_size / cell : 0;
}

bool TTF::cache_glyphs(const std::string &text)
{
	if (is_d3d_lost()) {
		return false;
	}
	// Mostly everything is cached already.
	int pos = 0, size = int(text.size());
	// A NUL byte ends the text. At the first uncached character pos is moved back to its start, so
	// decoding resumes there.
	while (pos < size && text[pos] != 0) {
		int at = pos;
		if (glyphs.find(util::utf8_char_next(text, pos)) == glyphs.end()) {
			pos = at;
			break;
		}
	}
	if (pos >= size || text[pos] == 0) {
		return true;
	}
	std::vector<uint32_t> cps;
	// Only the tail from the first uncached character is decoded; cached characters within it are
	// skipped below.
	internal::decode_text(text.substr(size_t(pos)), cps);

	// A run the caller has open belongs to its own target: it is drawn
	// there and opened again afterwards.
	Vertex_Cache *cache = Vertex_Cache::instance();
	bool pending = cache->is_started();
	Image *run_image = cache->get_image();
	bool run_repeat = cache->get_repeat();
	if (pending) {
		cache->end();
	}
	Image *target = get_target_image();
	glm::mat4 modelview, proj;
	get_matrices(modelview, proj);

	bool complete = true;
	for (size_t i = 0; i < cps.size(); i++) {
		uint32_t c = cps[i];
		if (glyphs.find(c) != glyphs.end()) {
			continue;
		}
		// Characters without width render nothing: an empty glyph, no cell.
		int w = 0, h = 0;
		if (TTF_SizeUTF8(ttf_font, util::utf8_char_to_string(c).c_str(), &w, &h) == 0 && w == 0) {
			// Sheet -1 places the glyph on no sheet, and it takes no cell.
			glyphs[c] = new Glyph{0, 0, 0, 0, -1};
			continue;
		}
		int per_row = cells_per_row();
		// With 15 per row, the 226th glyph starts the next sheet at cell 0.
		if (sheet_glyph_count >= per_row * per_row) {
			sheet_glyph_count = 0;
			current_sheet++;
		}
		// Switching targets resets the projection: only a new sheet needs it.
		Image *sheet = sheet_at(current_sheet);
		if (!sheet || get_target_image() != sheet) {
			set_sheet_target(current_sheet);
		}
		Image *glyph_image = load_glyph_image(c);
		// The rest of the text stays uncached and the answer is false, so a later call tries those
		// characters again.
		if (!glyph_image) {
			complete = false;
			break;
		}
		render_glyph(create_glyph(c, glyph_image), glyph_image);
		delete glyph_image;
	}

	// The target goes back before the matrices, since switching targets resets the projection.
	set_target_image(target);
	set_matrices(modelview, proj);
	update_projection();
	if (pending) {
		if (run_image) {
			cache->start(run_image, run_repeat);
		}
		else {
			cache->start(run_repeat);
		}
	}
	return complete;
}

void TTF::clear_cache()
{
	for (auto &entry : glyphs) {
		delete entry.second;
	}
	glyphs.clear();
	sheet_glyph_count = 0;
	for (Image *sheet : glyph_sheets) {
		delete sheet;
	}
	glyph_sheets.clear();
	current_sheet = 0;
}

int TTF::get_height()
{
	return height;
}

int TTF::get_sheet_size()
{
	return sheet_size;
}

void TTF::set_smooth(bool smooth)
{
	this->smooth = smooth;
}

void TTF::set_sheet_target(int n)
{
	bool created = false;
	// Every missing sheet up to n is made.
	while (n >= int(glyph_sheets.size())) {
		list_loaded();
		glyph_sheets.push_back(without_depth_buffer({sheet_size, sheet_size}, nullptr));
		created = true;
	}
	// These saved values are what restore_target puts back.
	saved_target = get_target_image();
	get_matrices(saved_modelview, saved_proj);
	saved_shader = quarn::current_shader;
	quarn::current_shader = quarn::default_shader;
	quarn::default_shader->use();
	set_target_image(glyph_sheets[n]);
	// Only a new sheet is cleared; an older one already holds glyphs.
	if (created) {
		clear(quarn::transparent);
	}
}

void TTF::restore_target()
{
	quarn::current_shader = saved_shader;
	if (saved_shader) {
		saved_shader->use();
	}
	set_target_image(saved_target);
	set_matrices(saved_modelview, saved_proj);
	update_projection();
}

Image *TTF::load_glyph_image(unsigned int code_point)
{
	// smooth picks anti-aliased rendering over hard-edged rendering.
	SDL_Surface *surface = smooth ? TTF_RenderGlyph32_Blended(ttf_font, code_point, quarn::white)
		: TTF_RenderGlyph32_Solid(ttf_font, code_point, quarn::white);
	if (!surface) {
		util::errormsg("Error rendering glyph.\n");
		return nullptr;
	}
	// The surface image premultiplies the colours itself.
	Image *image = nullptr;
	// The surface is freed whether or not the image is made.
	try {
		image = without_depth_buffer({surface->w, surface->h}, surface);
	}
	catch (...) {
		SDL_FreeSurface(surface);
		throw;
	}
	SDL_FreeSurface(surface);
	return image;
}

Font::Glyph *TTF::create_glyph(unsigned int code_point, Image *glyph_image)
{
	int per_row = cells_per_row();
	// Cell k lies in column k % per_row and row k / per_row, one pixel inside its border; e.g.
	// height 16, 15 per row, k 17 gives x 69, y 19.
	int k = sheet_glyph_count;
	Glyph *glyph = new Glyph{(k % per_row) * (2 * height + 2) + 1, (k / per_row) * (height + 2) + 1,
		glyph_image->size.w, glyph_image->size.h, current_sheet};
	Glyph *&slot = glyphs[code_point];
	// A glyph already stored for this code point is freed and replaced.
	delete slot;
	slot = glyph;
	sheet_glyph_count++;
	return glyph;
}

void TTF::render_glyph(Glyph *glyph, Image *glyph_image)
{
	glyph_image->start_batch();
	glyph_image->draw({float(glyph->x), float(glyph->y)}, 2);
	glyph_image->end_batch();
}

} // namespace gfx
} // namespace qel
