#include "gfx/opengl/vertex_cache.h"

#include "qel/core/quarn.h"
#include "gfx/opengl/gl.h"
#include "qel/gfx/shader.h"

namespace qel {
namespace gfx {
namespace opengl {

void draw_triangles(float *vertices, int count)
{
	quarn::current_shader->set_opengl_attributes(vertices, vertices + 3, vertices + 6, vertices + 8);
	glDrawArrays_ptr(GL_TRIANGLES, 0, count);
}

void set_wrapping(bool wrap)
{
	GLint mode = wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
	glActiveTexture_ptr(GL_TEXTURE0);
	glTexParameteri_ptr(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
	glTexParameteri_ptr(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
}

} // namespace opengl
} // namespace gfx
} // namespace qel
