/*
 * Handles device loss and resizing for the Direct3D back end. It releases the context's current
 * target image, its back-buffer reference and its depth-stencil surface, then rebuilds them once
 * the device has been reset. reset_for_size fills the present parameters for a new size, resets
 * the device and records the outcome in gfx_context.d3d_lost. The usual order is release_surfaces,
 * then reset_for_size, then restore_surfaces.
 */
#include "gfx/d3d9/device.h"

#include "d3d9/d3d9.h"
#include "gfx/context.h"
#include "gfx/d3d9/present.h"
#include "gfx/d3d9/window.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"
#include "qel/gfx/image.h"
#include "qel/gfx/shader.h"

namespace qel {
namespace gfx {
namespace d3d9 {

using internal::gfx_context;

// The target image pointer is cleared before release_target runs, so the context no longer points
// at an image that is being released.
void release_surfaces()
{
	if (gfx_context.target_image) {
		Image *target = gfx_context.target_image;
		gfx_context.target_image = nullptr;
		target->release_target();
	}
	if (gfx_context.render_target) {
		ULONG left = gfx_context.render_target->Release();
		util::verbosemsg("handle_lost_device, render_target->Release=%d\n", int(left));
		gfx_context.render_target = nullptr;
	}
	if (gfx_context.depth_stencil_buffer) {
		ULONG left = gfx_context.depth_stencil_buffer->Release();
		util::verbosemsg("handle_lost_device, depth_stencil_buffer->Release=%d\n", int(left));
		// This counter tracks the back buffer's depth surface and is reported by report_counts.
		internal::d3d_device_depth_count--;
		gfx_context.depth_stencil_buffer = nullptr;
	}
	// Unbinding the depth surface here means the device holds no reference to the surface that was
	// just released.
	quarn::d3d_device->SetDepthStencilSurface(nullptr);
}

void restore_surfaces()
{
	create_depth_stencil_surface();
	set_initial_state();
	// A reference that set_target has already dropped is fetched again; one still held is kept as
	// it is.
	if (!gfx_context.render_target &&
		FAILED(quarn::d3d_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &gfx_context.render_target))) {
		gfx_context.render_target = nullptr;
		util::infomsg("GetBackBuffer failed after resize.\n");
	}
}

bool reset_for_size(int w, int h)
{
	fill_present_parameters(w, h);
	if (FAILED(reset())) {
		util::infomsg("Device couldn't be reset/created!\n");
		gfx_context.d3d_lost = true;
		return false;
	}
	gfx_context.d3d_lost = false;
	return true;
}

void report_counts()
{
	util::debugmsg("d3d_count=%d\n", internal::d3d_count);
	util::debugmsg("d3d_device_count=%d\n", internal::d3d_device_count);
	util::debugmsg("d3d_device_depth_count=%d\n", internal::d3d_device_depth_count);
}

} // namespace d3d9
} // namespace gfx
} // namespace qel
