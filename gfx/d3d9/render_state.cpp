// The engine's render states by Direct3D's tables.
#include "gfx/d3d9/render_state.h"

#include "d3d9/d3d9.h"
#include "qel/core/quarn.h"

namespace qel {
namespace gfx {
namespace d3d9 {

namespace {

// By the enumerations' values; compare functions and stencil operations start at 1.
const DWORD compare_funcs[] = {D3DCMP_NEVER, D3DCMP_LESS, D3DCMP_EQUAL, D3DCMP_LESSEQUAL, D3DCMP_GREATER,
	D3DCMP_NOTEQUAL, D3DCMP_GREATEREQUAL, D3DCMP_ALWAYS};
// These entries are indexed by value minus one, just as compare_funcs is.
const DWORD stencil_ops[] = {D3DSTENCILOP_KEEP, D3DSTENCILOP_ZERO, D3DSTENCILOP_REPLACE, D3DSTENCILOP_INCRSAT,
	D3DSTENCILOP_DECRSAT, D3DSTENCILOP_INVERT, D3DSTENCILOP_INCR, D3DSTENCILOP_DECR};
// Blend_Mode values index this table directly, from zero.
const DWORD blend_modes[] = {D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR,
	D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
// Faces values index this table directly: 0 turns culling off.
const DWORD cull_modes[] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};

// A bool passed to set becomes the DWORD 0 or 1 that the device's enable states expect.
void set(D3DRENDERSTATETYPE state, DWORD value)
{
	quarn::d3d_device->SetRenderState(state, value);
}

} // namespace

void enable_depth_test(bool on)
{
	set(D3DRS_ZENABLE, on);
}

void enable_depth_write(bool on)
{
	set(D3DRS_ZWRITEENABLE, on);
}

// For example, the first Compare_Func value, 1, reads entry 0, which is D3DCMP_NEVER.
void set_depth_mode(Compare_Func func)
{
	set(D3DRS_ZFUNC, compare_funcs[func - 1]);
}

void enable_stencil(bool on)
{
	set(D3DRS_STENCILENABLE, on);
}

void enable_two_sided_stencil(bool on)
{
	set(D3DRS_TWOSIDEDSTENCILMODE, on);
}

void set_stencil_mode(Stencil_Faces faces, const Stencil_Mode &m)
{
	// Back faces use the CCW_ states. The reference and mask written below have no per-face
	// variant, so every call sets them for both faces.
	bool back = faces == Stencil_Faces::BACK;
	set(back ? D3DRS_CCW_STENCILFUNC : D3DRS_STENCILFUNC, compare_funcs[m.func - 1]);
	set(back ? D3DRS_CCW_STENCILFAIL : D3DRS_STENCILFAIL, stencil_ops[m.fail - 1]);
	set(back ? D3DRS_CCW_STENCILZFAIL : D3DRS_STENCILZFAIL, stencil_ops[m.zfail - 1]);
	set(back ? D3DRS_CCW_STENCILPASS : D3DRS_STENCILPASS, stencil_ops[m.pass - 1]);
	set(D3DRS_STENCILREF, DWORD(m.ref));
	set(D3DRS_STENCILMASK, DWORD(m.mask));
}

void set_cull_mode(Faces faces)
{
	set(D3DRS_CULLMODE, cull_modes[faces]);
}

void enable_blending(bool on)
{
	set(D3DRS_ALPHABLENDENABLE, on);
}

// The source and destination factors are set independently; blending still has to be enabled
// separately.
void set_blend_mode(Blend_Mode source, Blend_Mode destination)
{
	set(D3DRS_SRCBLEND, blend_modes[source]);
	set(D3DRS_DESTBLEND, blend_modes[destination]);
}

// 15 sets the red, green, blue and alpha write bits of D3DRS_COLORWRITEENABLE; 0 turns off all
// colour writes.
void enable_colour_write(bool on)
{
	set(D3DRS_COLORWRITEENABLE, on ? 15 : 0);
}

} // namespace d3d9
} // namespace gfx
} // namespace qel
