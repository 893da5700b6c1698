#ifndef QEL_GFX_PRIMITIVES_H
#define QEL_GFX_PRIMITIVES_H

#include <SDL2/SDL.h>

#include "qel/core/types.h"

namespace qel {
namespace gfx {

// Untextured shapes in the current projection's units, angles in radians.
// Outside a group each shape is one draw call; between
// draw_primitives_start and draw_primitives_end they share one.
void draw_primitives_start();
void draw_primitives_end();

void draw_line(SDL_Color colour, util::Point<float> a, util::Point<float> b, float thickness);
// An outline with mitred corners.
void draw_triangle(SDL_Color colour, util::Point<float> a, util::Point<float> b, util::Point<float> c,
	float thickness);
void draw_filled_triangle(SDL_Color *colours, util::Point<float> a, util::Point<float> b, util::Point<float> c);
void draw_filled_triangle(SDL_Color colour, util::Point<float> a, util::Point<float> b, util::Point<float> c);
// z as given.
void draw_triangle_3d(SDL_Color *colours, util::Vec3D<float> a, util::Vec3D<float> b, util::Vec3D<float> c);
void draw_triangle_3d(SDL_Color colour, util::Vec3D<float> a, util::Vec3D<float> b, util::Vec3D<float> c);
// The border lies inside the rectangle.
void draw_rectangle(SDL_Color colour, util::Point<float> position, util::Size<float> size, float thickness);
// Colours: top-left, top-right, bottom-right, bottom-left.
void draw_filled_rectangle(SDL_Color *colours, util::Point<float> position, util::Size<float> size);
void draw_filled_rectangle(SDL_Color colour, util::Point<float> position, util::Size<float> size);
// sections -1: by the size; the ring lies inside the radii.
void draw_ellipse(SDL_Color colour, util::Point<float> centre, float rx, float ry, float thickness,
	int sections = -1, float start_angle = 0.0f);
void draw_filled_ellipse(SDL_Color colour, util::Point<float> centre, float rx, float ry, int sections = -1,
	float start_angle = 0.0f);
void draw_circle(SDL_Color colour, util::Point<float> centre, float r, float thickness, int sections = -1,
	float start_angle = 0.0f);
void draw_filled_circle(SDL_Color colour, util::Point<float> centre, float r, int sections = -1,
	float start_angle = 0.0f);

void static_start_primitives();

} // namespace gfx
} // namespace qel

#endif
