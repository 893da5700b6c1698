/*
 * Handles the frame cycle on the Direct3D device. d3d_in_scene pairs BeginScene and EndScene
 * calls. flip ends the scene, presents and begins the next one; when Present reports a lost device
 * it sets gfx_context.d3d_lost. After that, each flip calls recover instead of presenting, until
 * TestCooperativeLevel lets the device be reset or reports that it is usable again.
 */
#include "gfx/d3d9/present.h"

#include "gfx/context.h"
#include "gfx/d3d9/window.h"
#include "gfx/device.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"

namespace qel {
namespace gfx {
namespace d3d9 {

using internal::d3d_in_scene;
using internal::gfx_context;

namespace {

void recover()
{
	util::infomsg("D3D device is lost.\n");
	HRESULT level = quarn::d3d_device->TestCooperativeLevel();
	// The device can be reset now: the lost chain runs first, then the device is reset at the real
	// screen size.
	if (level == D3DERR_DEVICENOTRESET) {
		internal::handle_lost_device(true, true);
		fill_present_parameters(quarn::real_screen_size.w, quarn::real_screen_size.h);
		if (SUCCEEDED(reset())) {
			gfx_context.d3d_lost = false;
			internal::handle_found_device(true, true);
		}
		else {
			util::infomsg("Device couldn't be reset!\n");
		}
	}
	else if (level == D3D_OK && internal::handled_lost) {
		// The device came back by itself: only what was released is rebuilt.
		gfx_context.d3d_lost = false;
		internal::handle_found_device(true, true);
	}
	else {
		// Here the device is still lost (d3d_lost stays set, so the next flip tries again), or it
		// is usable and nothing was released.
		if (level == D3D_OK) {
			gfx_context.d3d_lost = false;
		}
		begin_scene();
	}
}

} // namespace

void clear(SDL_Color colour)
{
	// Only the target flag is passed, so the depth and stencil arguments are ignored;
	// D3DCOLOR_ARGB puts alpha first.
	quarn::d3d_device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(colour.a, colour.r, colour.g, colour.b),
		0.0f, 0);
}

void clear_depth(float value)
{
	quarn::d3d_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, value, 0);
}

void clear_stencil(int value)
{
	quarn::d3d_device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 0.0f, DWORD(value));
}

void flip()
{
	if (gfx_context.d3d_lost) {
		// While the device is lost, no frame is presented; that flip only tries to recover.
		recover();
		return;
	}
	end_scene();
	// Other Present failures still begin the next scene; only device loss stops it.
	if (quarn::d3d_device->Present(nullptr, nullptr, gfx_context.hwnd, nullptr) == D3DERR_DEVICELOST) {
		util::infomsg("D3D device lost.\n");
		gfx_context.d3d_lost = true;
	}
	else {
		begin_scene();
	}
}

void restore_depth_stencil_surface()
{
	if (gfx_context.depth_stencil_buffer) {
		quarn::d3d_device->SetDepthStencilSurface(gfx_context.depth_stencil_buffer);
	}
}

void begin_scene()
{
	// The flag is set only when BeginScene succeeds, so after a failure end_scene does nothing.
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
