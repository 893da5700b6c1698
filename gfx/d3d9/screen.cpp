/*
 * Maps screen rectangles and projections onto the Direct3D device. The viewport and scissor are
 * applied directly on quarn::d3d_device. The projection matrix is adjusted by a correction matrix
 * before the device uses it.
 */
#include "gfx/d3d9/screen.h"

#include "d3d9/d3d9.h"
#include "gfx/screen.h"
#include "qel/core/quarn.h"

namespace qel {
namespace gfx {
namespace d3d9 {

void set_viewport(int x, int y, int w, int h)
{
	// The depth range is always set to 0..1.
	D3DVIEWPORT9 viewport = {DWORD(x), DWORD(y), DWORD(w), DWORD(h), 0.0f, 1.0f};
	quarn::d3d_device->SetViewport(&viewport);
}

void set_scissor(int x, int y, int w, int h)
{
	quarn::d3d_device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
	// The right and bottom edges are summed in 64 bits, so the addition itself cannot overflow
	// before internal::clamped is applied.
	RECT rect = {x, y, internal::clamped(int64_t(x) + w), internal::clamped(int64_t(y) + h)};
	quarn::d3d_device->SetScissorRect(&rect);
}

void disable_scissor()
{
	quarn::d3d_device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
}

glm::mat4 corrected_projection(const glm::mat4 &proj, int target_w, int target_h)
{
	glm::mat4 correction(1.0f);
	// glm is column-major, so column 3 is the translation. For target_w 800, x is moved by
	// -0.000625 times clip w.
	correction[3][0] = -0.5f / float(target_w);
	correction[3][1] = 0.5f / float(target_h);
	// Together with [3][2], this makes z become 0.5 z + 0.25 w.
	correction[2][2] = 0.5f;
	correction[3][2] = 0.25f;
	return correction * proj;
}

} // namespace d3d9
} // namespace gfx
} // namespace qel
