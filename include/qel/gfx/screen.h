#ifndef QEL_GFX_SCREEN_H
#define QEL_GFX_SCREEN_H

#include <glm/glm.hpp>

#include "qel/core/types.h"

namespace qel {
namespace gfx {

class Image;

// Fits the game's screen into a window of that drawable size: the logical
// screen size, the scale, the offset, the viewport, the scissor and the
// default projection.
void set_screen_size(util::Size<int> size);
// A new game size, fitted into the window at once.
void set_scaled_size(util::Size<int> size);
// The bounds of the aspect ratios the screen grows to; used by the next
// set_screen_size.
void set_min_aspect_ratio(float ratio);
void set_max_aspect_ratio(float ratio);
// The largest whole scale at which the game size fits in three quarters of
// the desktop; 0 for a size without positive sides.
int get_max_comfortable_scale(util::Size<int> size);

// Identity modelview and a y-down orthographic projection of the size.
void set_default_projection(util::Size<int> size, util::Point<int> offset, float scale);
// Binds the current shader and uploads "modelview" and "proj".
void update_projection();
void get_matrices(glm::mat4 &modelview, glm::mat4 &proj);
// The caller then calls update_projection.
void set_matrices(glm::mat4 &modelview, glm::mat4 &proj);

// Null for the back buffer. Switching targets leaves the matrices alone.
Image *get_target_image();
void set_target_image(Image *image);
void set_target_backbuffer();

// Scissoring on with that rectangle of physical pixels, y downwards.
void real_set_scissor(int x, int y, int w, int h);
// The screen's scissor rectangle, as set by set_screen_size.
void get_scissor(int **x, int **y, int **w, int **h);

bool is_fullscreen();
bool is_real_fullscreen();
bool is_fullscreen_window();

} // namespace gfx
} // namespace qel

#endif
