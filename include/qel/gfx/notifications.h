#ifndef QEL_GFX_NOTIFICATIONS_H
#define QEL_GFX_NOTIFICATIONS_H

#include <string>

#include <SDL2/SDL.h>

#include "qel/core/types.h"

namespace qel {
namespace gfx {

class Image;

// Short texts shown one at a time in the top-right corner; a text's time
// runs from when it reaches the front.
void add_notification(const std::string &text);
// The front text, drawn and retired when its time is over; once per frame.
void draw_notifications();
std::string get_current_notification();
void cancel_current_notification();
void cancel_all_notifications();

// The text with the repeating per-letter slide.
void fancy_draw(SDL_Color colour, const std::string &text, util::Point<int> position);
void reset_fancy_draw();

// The image cut into a 3 by 3 grid, its corners kept and the rest stretched.
void draw_9patch_tinted(SDL_Color colour, Image *image, util::Point<float> position, util::Size<int> size);
void draw_9patch(Image *image, util::Point<int> position, util::Size<int> size);

} // namespace gfx
} // namespace qel

#endif
