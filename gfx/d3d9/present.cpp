#include "gfx/d3d9/present.h"

#include "gfx/context.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"

namespace qel {
namespace gfx {
namespace d3d9 {

using internal::d3d_in_scene;
using internal::gfx_context;

void clear(SDL_Color colour)
{
	quarn::d3d_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(colour.a, colour.r, colour.g, colour.b),
		0.0f, 0);
}

void flip()
{
	if (gfx_context.d3d_lost) {
		return;
	}
	end_scene();
	if (quarn::d3d_device->Present(nullptr, nullptr, gfx_context.hwnd, nullptr) == D3DERR_DEVICELOST) {
		util::infomsg("D3D device lost.\n");
		gfx_context.d3d_lost = true;
	}
	else {
		begin_scene();
	}
}

void begin_scene()
{
	if (!d3d_in_scene && SUCCEEDED(quarn::d3d_device->BeginScene())) {
		d3d_in_scene = true;
	}
}

void end_scene()
{
	if (d3d_in_scene) {
		quarn::d3d_device->EndScene();
		d3d_in_scene = false;
	}
}

HRESULT reset()
{
	end_scene();
	return quarn::d3d_device->Reset(&internal::d3d_pp);
}

} // namespace d3d9
} // namespace gfx
} // namespace qel
