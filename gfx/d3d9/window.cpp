// The Direct3D device behind the window: present parameters, creation,
// initial state and the back buffer's depth surface.
#include "gfx/d3d9/window.h"

#include <utility>

#include "gfx/context.h"
#include "gfx/d3d9/present.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"

namespace qel {
namespace gfx {
namespace d3d9 {

using internal::d3d;
using internal::d3d_pp;
using internal::gfx_context;

D3DMULTISAMPLE_TYPE multisample_type()
{
	// Only counts from 2 to 16 pass, because those D3DMULTISAMPLE_TYPE values equal the sample
	// count; a value of 1 would mean the non-maskable type, so it gives none.
	if (quarn::multisampling && quarn::aa_samples >= 2 && quarn::aa_samples <= 16) {
		return static_cast<D3DMULTISAMPLE_TYPE>(quarn::aa_samples);
	}
	return D3DMULTISAMPLE_NONE;
}

void create_device(util::Size<int> &drawable)
{
	// Fullscreen keeps the caller's size, while windowed mode writes the window's actual size into
	// drawable so that the back buffer matches it.
	if (!gfx_context.fullscreen) {
		SDL_GetWindowSize(gfx_context.window, &drawable.w, &drawable.h);
	}
	fill_present_parameters(drawable.w, drawable.h);
	gfx_context.d3d_lost = false;
	const DWORD behaviours[] = {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_MIXED_VERTEXPROCESSING,
		D3DCREATE_SOFTWARE_VERTEXPROCESSING};
	HRESULT result = D3DERR_NOTAVAILABLE;
	// Hardware vertex processing is tried first, then mixed, then software; the first success ends
	// the loop, and if all three fail, result holds the last failure.
	for (DWORD behaviour : behaviours) {
		result = d3d->CreateDevice(static_cast<UINT>(quarn::adapter), D3DDEVTYPE_HAL, gfx_context.hwnd, behaviour,
			&d3d_pp, &quarn::d3d_device);
		if (SUCCEEDED(result)) {
			break;
		}
	}
	if (FAILED(result)) {
		quarn::d3d_device = nullptr;
		throw util::Error("Unable to create D3D device");
	}
	// This counter is decremented again in release_device.
	internal::d3d_device_count++;
	// The new device shows a black frame at once, instead of leaving the back buffer's contents
	// undefined.
	clear(quarn::black);
	flip();
}

void release_device()
{
	if (!quarn::d3d_device) {
		return;
	}
	// The back buffer's surfaces hold the device.
	if (gfx_context.render_target) {
		gfx_context.render_target->Release();
		gfx_context.render_target = nullptr;
	}
	if (gfx_context.depth_stencil_buffer) {
		gfx_context.depth_stencil_buffer->Release();
		gfx_context.depth_stencil_buffer = nullptr;
		// Only the depth surface is counted, matching the increment in
		// create_depth_stencil_surface; the render target surface has no counter.
		internal::d3d_device_depth_count--;
	}
	// Release returns the references that remain, and the log shows them; the pointer is cleared
	// whatever that number is.
	ULONG left = quarn::d3d_device->Release();
	util::verbosemsg("d3d_device->Release=%d\n", static_cast<int>(left));
	quarn::d3d_device = nullptr;
	internal::d3d_in_scene = false;
	internal::d3d_device_count--;
}

void fill_present_parameters(int w, int h)
{
	bool windowed = !gfx_context.fullscreen;
	// Value-initialising zeroes every field set below, so EnableAutoDepthStencil stays false and
	// the depth surface comes from create_depth_stencil_surface.
	d3d_pp = D3DPRESENT_PARAMETERS();
	d3d_pp.BackBufferWidth = static_cast<UINT>(w);
	d3d_pp.BackBufferHeight = static_cast<UINT>(h);
	// Windowed mode takes the desktop's format through D3DFMT_UNKNOWN; fullscreen needs an
	// explicit format, which a matching mode below may replace.
	d3d_pp.BackBufferFormat = windowed ? D3DFMT_UNKNOWN : D3DFMT_X8R8G8B8;
	d3d_pp.BackBufferCount = 1;
	d3d_pp.MultiSampleType = multisample_type();
	d3d_pp.MultiSampleQuality = 0;
	d3d_pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
	d3d_pp.hDeviceWindow = gfx_context.hwnd;
	d3d_pp.Windowed = windowed;
	d3d_pp.PresentationInterval = internal::vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
	if (windowed) {
		return;
	}
	// The fastest mode of exactly this size.
	quarn::refresh_rate = 0;
	UINT adapter = static_cast<UINT>(quarn::adapter);
	UINT count = d3d->GetAdapterModeCount(adapter, D3DFMT_X8R8G8B8);
	for (UINT i = 0; i < count; i++) {
		D3DDISPLAYMODE mode;
		if (FAILED(d3d->EnumAdapterModes(adapter, D3DFMT_X8R8G8B8, i, &mode))) {
			continue;
		}
		// With 1920x1080 modes at 60 and 144 Hz, the loop keeps 144 and that mode's format; when
		// no mode matches, the rate stays 0, the Direct3D default rate.
		if (mode.Width == d3d_pp.BackBufferWidth && mode.Height == d3d_pp.BackBufferHeight &&
			static_cast<int>(mode.RefreshRate) > quarn::refresh_rate) {
			quarn::refresh_rate = static_cast<int>(mode.RefreshRate);
			d3d_pp.BackBufferFormat = mode.Format;
		}
	}
	d3d_pp.FullScreen_RefreshRateInHz = static_cast<UINT>(quarn::refresh_rate);
}

void set_initial_state()
{
	IDirect3DDevice9 *device = quarn::d3d_device;
	begin_scene();
	device->SetRenderState(D3DRS_LIGHTING, 0);
	device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
	// ONE with INVSRCALPHA blends premultiplied alpha: the result is src + dst * (1 - src.a).
	device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
	device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
	device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
	// Depth testing and depth writes start off, but LESSEQUAL is already set as the compare for
	// when they are turned on.
	device->SetRenderState(D3DRS_ZENABLE, 0);
	device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
	device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
	device->SetRenderState(D3DRS_STENCILENABLE, 0);

	DWORD filter = quarn::linear_filtering ? D3DTEXF_LINEAR : D3DTEXF_POINT;
	const std::pair<D3DSAMPLERSTATETYPE, DWORD> samplers[] = {
		{D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
		{D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
		{D3DSAMP_MINFILTER, filter},
		{D3DSAMP_MAGFILTER, filter},
	};
	for (const auto &state : samplers) {
		// A sampler state that fails is only logged, and the loop goes on to the rest.
		if (FAILED(device->SetSamplerState(0, state.first, state.second))) {
			util::infomsg("SetSamplerState failed.\n");
		}
	}
	// Position, normal, and two texture coordinate sets: two floats, then the
	// vertex colour as four.
	device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE4(1));
}

void create_depth_stencil_surface()
{
	// When no depth buffer is wanted, the pointer is cleared and the counter is left alone.
	if (!internal::create_depth_buffer) {
		gfx_context.depth_stencil_buffer = nullptr;
		return;
	}
	// An existing surface is kept, so repeated calls make at most one.
	if (gfx_context.depth_stencil_buffer) {
		return;
	}
	util::Size<int> size = quarn::depth_buffer_size;
	// A negative configured side means the screen's real size: {-1, -1} on a 1280x720 screen gives
	// 1280x720.
	if (size.w < 0 || size.h < 0) {
		size = quarn::real_screen_size;
	}
	D3DFORMAT format = internal::create_stencil_buffer ? D3DFMT_D24S8 : D3DFMT_D24X8;
	// The multisample type must match the back buffer's, so it comes from multisample_type(); the
	// quality is 0, and 1 asks for discarding.
	if (FAILED(quarn::d3d_device->CreateDepthStencilSurface(static_cast<UINT>(size.w), static_cast<UINT>(size.h),
			format, multisample_type(), 0, 1, &gfx_context.depth_stencil_buffer, nullptr))) {
		gfx_context.depth_stencil_buffer = nullptr;
		throw util::Error("CreateDepthStencilSurface failed");
	}
	internal::d3d_device_depth_count++;
	quarn::d3d_device->SetDepthStencilSurface(gfx_context.depth_stencil_buffer);
}

} // namespace d3d9
} // namespace gfx
} // namespace qel
