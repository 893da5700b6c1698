#ifndef QEL_ASSETS_PIXEL_FONT_H
#define QEL_ASSETS_PIXEL_FONT_H

#include <string>

#include "qel/assets/font.h"

namespace qel {
namespace gfx {

// A bitmap font: the folder "gfx/fonts/<name>/" with "font.tga" (glyphs on
// a grid), "info.ini" ("size=") and "glyphs.utf8" (the code points in grid
// order). Everything is loaded and measured at construction.
class Pixel_Font : public Font {
public:
	// Throws util::LoadError when the size and image leave no whole cell.
	explicit Pixel_Font(const std::string &name);
	~Pixel_Font() override;

	bool cache_glyphs(const std::string &text) override;
	void clear_cache() override;
	int get_height() override;
};

} // namespace gfx
} // namespace qel

#endif
