#ifndef QEL_ASSETS_CD_INTERNAL_H
#define QEL_ASSETS_CD_INTERNAL_H

#include <glm/glm.hpp>

namespace qel {
namespace cd {

// The ray from origin along direction meets the triangle c0 c1 c2 (either
// face, edges included, not at the origin itself); hit gets the point.
bool ray_collides(glm::vec3 origin, glm::vec3 direction, glm::vec3 c0, glm::vec3 c1, glm::vec3 c2, glm::vec3 &hit);

} // namespace cd
} // namespace qel

#endif
