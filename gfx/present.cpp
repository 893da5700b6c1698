// Placeholder until frame drawing and presentation are built: enough for the
// black frame that opens every window. The whole target is cleared, and the
// frame is presented; on Direct3D a loss is noted and the next scene begun.
#include "qel/gfx/present.h"

#include "qel/core/quarn.h"
#include "qel/core/util.h"
#include "qel/gfx/gfx.h"
#include "qel/gfx/gl.h"

namespace qel {
namespace gfx {

using internal::gfx_context;

void clear(SDL_Color colour)
{
	if (quarn::opengl) {
		glClearColor_ptr(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
		glClear_ptr(GL_COLOR_BUFFER_BIT);
	}
	else {
		quarn::d3d_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(colour.a, colour.r, colour.g, colour.b),
			0.0f, 0);
	}
}

void flip()
{
	if (quarn::opengl) {
		SDL_GL_SwapWindow(gfx_context.window);
		return;
	}
	if (gfx_context.d3d_lost) {
		return;
	}
	internal::d3d_end_scene();
	if (quarn::d3d_device->Present(nullptr, nullptr, gfx_context.hwnd, nullptr) == D3DERR_DEVICELOST) {
		util::infomsg("D3D device lost.\n");
		gfx_context.d3d_lost = true;
	}
	else {
		internal::d3d_begin_scene();
	}
}

} // namespace gfx
} // namespace qel
