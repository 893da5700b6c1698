#ifndef QEL_ASSETS_CD_H
#define QEL_ASSETS_CD_H

#include <glm/glm.hpp>

#include "qel/core/types.h"

namespace qel {
namespace gfx {
class Model;
}

// Collision tests: rectangles, segments and posed models.
namespace cd {

// Rectangles by top-left and bottom-right corners; touching counts.
bool box_box(util::Point<float> a_top_left, util::Point<float> a_bottom_right, util::Point<float> b_top_left,
	util::Point<float> b_bottom_right);
// Rectangles by position and size; touching counts.
bool box_box(util::Point<float> a_position, util::Size<float> a_size, util::Point<float> b_position,
	util::Size<float> b_size);
// Whether segments a1-a2 and b1-b2 meet (touching ends count; parallel and
// collinear segments never do), and where, into out unless it is null.
bool line_line(const util::Point<float> *a1, const util::Point<float> *a2, const util::Point<float> *b1,
	const util::Point<float> *b2, util::Point<float> *out);
float dist_point_line(util::Point<float> p, util::Point<float> a, util::Point<float> b);
// Whether the point lies inside the model posed as it is drawn; the mesh
// is expected to be closed.
bool model_point(gfx::Model *model, glm::mat4 matrix, glm::vec3 point);
// Whether the segment a-b meets or lies inside the posed model; hit is
// the first crossing found.
bool model_line_segment(gfx::Model *model, glm::mat4 matrix, glm::vec3 a, glm::vec3 b, glm::vec3 &hit);

} // namespace cd
} // namespace qel

#endif
