#ifndef QEL_ASSETS_TTF_H
#define QEL_ASSETS_TTF_H

#include <string>

#include "qel/assets/font.h"

namespace qel {
namespace gfx {

// A TrueType font under "gfx/fonts/" with square glyph sheets of sheet_size.
class TTF : public Font {
public:
	TTF(const std::string &name, int size, int sheet_size, bool raw);
};

} // namespace gfx
} // namespace qel

#endif
