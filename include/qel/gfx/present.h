#ifndef QEL_GFX_PRESENT_H
#define QEL_GFX_PRESENT_H

#include <SDL2/SDL.h>

namespace qel {
namespace gfx {

// The letterbox bar the black-bars callback is asked to fill.
enum Black_Bar_Type {
	BLACK_BAR_TOP = 0,
	BLACK_BAR_BOTTOM,
	BLACK_BAR_LEFT,
	BLACK_BAR_RIGHT
};

// Clears the current target to the colour; on the back buffer the whole
// window goes black first and the bars are offered to the callback.
void clear(SDL_Color colour);
void clear_depth_buffer(float value);
// Only when a stencil buffer was asked for.
void clear_stencil_buffer(int value);
// Black, depth 1 and stencil 0; depth writes stay on.
void clear_buffers();
// The GUI screen stack, bottom first (only the top one when it is fullscreen).
void draw_guis();
// Presents the frame: screenshot, display-mode change, frame-rate overlay,
// present, shake, frame rate, cursor.
void flip();
// Shakes the picture by up to amount logical pixels for duration milliseconds.
void screen_shake(float amount, Uint32 duration);
void apply_screen_shake();
// One logic tick of tile, sprite and model animation.
void update_animations();
void register_lost_device_callbacks(void (*lost)(), void (*found)());
void get_lost_device_callbacks(void (**lost)(), void (**found)());
// Null switches the callback off.
void register_black_bars_callback(void (*callback)(Black_Bar_Type type, int x, int y, int w, int h));

} // namespace gfx
} // namespace qel

#endif
