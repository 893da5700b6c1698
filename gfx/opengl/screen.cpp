// OpenGL counts window rows upwards.
#include "gfx/opengl/screen.h"

#include "gfx/opengl/gl.h"
#include "gfx/screen.h"

namespace qel {
namespace gfx {
namespace opengl {

void set_viewport(int x, int y, int w, int h, int target_h)
{
	glViewport_ptr(x, target_h - (y + h), w, h);
}

void set_scissor(int x, int y, int w, int h, int target_h)
{
	glEnable_ptr(GL_SCISSOR_TEST);
	glScissor_ptr(x, internal::clamped(int64_t(target_h) - h - y), w, h);
}

void disable_scissor()
{
	glDisable_ptr(GL_SCISSOR_TEST);
}

} // namespace opengl
} // namespace gfx
} // namespace qel
