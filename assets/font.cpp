// Placeholder until fonts are built: a font draws nothing.
#include "qel/assets/font.h"

namespace qel {
namespace gfx {

Font::~Font()
{
}

int Font::get_text_width(const std::string &, bool, bool)
{
	return 0;
}

int Font::get_height()
{
	return 0;
}

SDL_Color Font::draw(SDL_Color colour, const std::string &, util::Point<float>, bool, bool, bool, bool)
{
	return colour;
}

void Font::static_start()
{
}

void Font::release_all()
{
}

} // namespace gfx
} // namespace qel
