// Placeholder until frame drawing and presentation are built: enough for the
// black frame that opens every window. The whole target is cleared, and the
// frame is presented.
#include "qel/gfx/present.h"

#include "gfx/d3d9/present.h"
#include "gfx/opengl/present.h"
#include "qel/core/quarn.h"

namespace qel {
namespace gfx {

void clear(SDL_Color colour)
{
	if (quarn::opengl) {
		opengl::clear(colour);
	}
	else {
		d3d9::clear(colour);
	}
}

void flip()
{
	if (quarn::opengl) {
		opengl::flip();
	}
	else {
		d3d9::flip();
	}
}

} // namespace gfx
} // namespace qel
