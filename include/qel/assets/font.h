#ifndef QEL_ASSETS_FONT_H
#define QEL_ASSETS_FONT_H

namespace qel {
namespace gfx {

// The abstract font.
class Font {
public:
	virtual ~Font();
	static void static_start();
	// Every font gives up its glyph sheets (device loss).
	static void release_all();
};

} // namespace gfx
} // namespace qel

#endif
