/*
 * Draws triangles from a caller's vertex array and sets the texture addressing of sampler 0 on the
 * Direct3D device; both return at once while the device is lost.
 */
#include "gfx/d3d9/vertex_cache.h"

#include "d3d9/d3d9.h"
#include "gfx/context.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"

namespace qel {
namespace gfx {
namespace d3d9 {

void draw_triangles(float *vertices, int count)
{
	if (internal::gfx_context.d3d_lost) {
		return;
	}
	// The stride is 12 floats, or 48 bytes, and count / 3 is the triangle count: 9 vertices give 3
	// triangles, and 10 also give 3.
	if (FAILED(quarn::d3d_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(count / 3), vertices,
			UINT(12 * sizeof(float))))) {
		util::infomsg("DrawPrimitiveUP failed.\n");
	}
}

void set_wrapping(bool wrap)
{
	if (internal::gfx_context.d3d_lost) {
		return;
	}
	DWORD mode = wrap ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
	quarn::d3d_device->SetSamplerState(0, D3DSAMP_ADDRESSU, mode);
	quarn::d3d_device->SetSamplerState(0, D3DSAMP_ADDRESSV, mode);
}

} // namespace d3d9
} // namespace gfx
} // namespace qel
