#ifndef QEL_ASSETS_PIXEL_FONT_H
#define QEL_ASSETS_PIXEL_FONT_H

#include <string>

#include "qel/assets/font.h"

namespace qel {
namespace gfx {

// A bitmap font: a folder under "gfx/fonts/".
class Pixel_Font : public Font {
public:
	explicit Pixel_Font(const std::string &name);
};

} // namespace gfx
} // namespace qel

#endif
