// Placeholder until screen scaling is built: the game screen is the whole
// drawable at scale 1, and the projection goes up unchanged.
#include "qel/gfx/screen.h"

#include "qel/core/quarn.h"
#include "qel/gfx/gfx.h"
#include "qel/gfx/gl.h"
#include "qel/gfx/shader.h"

namespace qel {
namespace gfx {

void set_screen_size(util::Size<int> size)
{
	quarn::screen_size = size;
	quarn::screen_offset = {0, 0};
	quarn::scale = 1.0f;
	if (size.w <= 0 || size.h <= 0) {
		return;
	}
	if (quarn::opengl) {
		glViewport_ptr(0, 0, size.w, size.h);
		return;
	}
	D3DVIEWPORT9 viewport = {0, 0, DWORD(size.w), DWORD(size.h), 0.0f, 1.0f};
	quarn::d3d_device->SetViewport(&viewport);
}

void update_projection()
{
	if (!quarn::current_shader) {
		return;
	}
	quarn::current_shader->use();
	quarn::current_shader->set_matrix("modelview", internal::modelview);
	quarn::current_shader->set_matrix("proj", internal::proj);
}

} // namespace gfx
} // namespace qel
