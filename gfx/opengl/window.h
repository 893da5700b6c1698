#ifndef QEL_GFX_OPENGL_WINDOW_H
#define QEL_GFX_OPENGL_WINDOW_H

#include "qel/core/types.h"

// The OpenGL context behind the window.
namespace qel {
namespace gfx {
namespace opengl {

// The context on the new window with every entry point looked up, its
// first black frame and the initial state; drawable ends as the drawable
// size. Throws when there is no context or an entry point is missing.
void create_context(util::Size<int> &drawable);
// The context goes with its entry points, when there is one.
void destroy_context();

} // namespace opengl
} // namespace gfx
} // namespace qel

#endif
