#ifndef QEL_UI_DEVSETTINGS_TEXT_H
#define QEL_UI_DEVSETTINGS_TEXT_H

#include <string>

#include <SDL2/SDL.h>

namespace qel {
namespace gui {
namespace internal {

// What a row shows of a text in the engine font within width pixels: the
// whole text, or its longest prefix that fits with "..." behind.
std::string clamp_text(const std::string &text, int width);
// What the selected row shows elapsed milliseconds into its scrolling
// cycle; shift is how much further right it is drawn.
std::string scroll_text(const std::string &text, int width, Uint32 elapsed, int *shift);

} // namespace internal
} // namespace gui
} // namespace qel

#endif
