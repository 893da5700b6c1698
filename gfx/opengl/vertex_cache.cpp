#include "gfx/opengl/vertex_cache.h"

#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "qel/core/quarn.h"
#include "gfx/opengl/gl.h"
#include "qel/gfx/shader.h"

namespace qel {
namespace gfx {
namespace opengl {

namespace {

// Mesa copies the client arrays of every draw and shades them into buffers
// of several megabytes that it frees again. With glibc's default thresholds
// those come from fresh mappings, or the heap's top is given back and grown
// again, so each large draw pays a page fault per 4 KB written: the freed
// memory is kept for the next draw instead.
void keep_freed_driver_memory()
{
#ifdef __GLIBC__
	static bool done = false;
	if (!done) {
		done = true;
		mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
		mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
	}
#endif
}

} // namespace

void draw_triangles(float *vertices, int count)
{
	keep_freed_driver_memory();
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
