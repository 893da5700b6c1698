// Textures, surfaces and reading back on the Direct3D device.
#include "gfx/d3d9/texture.h"

#include <algorithm>
#include <cstdint>

#include "gfx/context.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"

namespace qel {
namespace gfx {

// The depth surface this file last bound or restored, shared by set_target, release_target,
// release_texture and upload_target.
IDirect3DSurface9 *bound_depth_buffer = nullptr;
// Once set, bound_depth_buffer is the depth surface to restore, even when it is null. Until then,
// upload_target restores the back buffer's own depth surface.
bool depth_buffer_bound = false;

namespace d3d9 {

using internal::gfx_context;

namespace {

// Copies rows of pixels, exchanging the first and third byte of each (the
// engine's red, green, blue, alpha against Direct3D's blue, green, red,
// alpha). With reverse the first row goes last; opaque makes every alpha 255.
void copy_swapped(const unsigned char *from, size_t from_pitch, unsigned char *to, size_t to_pitch,
	size_t width, size_t rows, bool reverse, bool opaque)
{
	for (size_t y = 0; y < rows; y++) {
		const unsigned char *s = from + y * from_pitch;
		// With reverse, source row y goes to destination row rows - 1 - y: for 3 rows, row 0 goes
		// to row 2.
		unsigned char *d = to + (reverse ? rows - 1 - y : y) * to_pitch;
		// Each pixel is exactly 4 bytes. Only width pixels are copied per row, so extra pitch
		// padding is neither read nor written.
		for (size_t x = 0; x < width; x++, s += 4, d += 4) {
			d[0] = s[2];
			d[1] = s[1];
			d[2] = s[0];
			d[3] = opaque ? 255 : s[3];
		}
	}
}

void upload_managed(Image::Internal &record, const unsigned char *pixels)
{
	int w = record.size.w, h = record.size.h;
	// This is a single mip level in the managed pool. On failure the error is logged and the
	// record keeps a null texture; no exception is thrown.
	HRESULT result = quarn::d3d_device->CreateTexture(UINT(w), UINT(h), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
		&record.video_texture, nullptr);
	if (FAILED(result)) {
		record.video_texture = nullptr;
		util::errormsg("CreateTexture failed for video texture (%dx%d, %d).\n", w, h, int(result));
		return;
	}
	Image::d3d_video_texture_count++;
	// With no pixels, the texture is created but its contents are not filled.
	if (!pixels) {
		return;
	}
	D3DLOCKED_RECT locked;
	if (FAILED(record.video_texture->LockRect(0, &locked, nullptr, 0))) {
		util::errormsg("Unable to lock video texture.\n");
		return;
	}
	// The source pitch is the packed w * 4 bytes; the destination uses the driver's pitch, which
	// can be wider.
	copy_swapped(pixels, size_t(w) * 4, static_cast<unsigned char *>(locked.pBits), size_t(locked.Pitch),
		size_t(w), size_t(h), false, false);
	record.video_texture->UnlockRect(0);
}

// Render targets are drawn with their top row first in the device's memory,
// so the stored rows go in reversed: read back, they come out as OpenGL
// gives them.
void upload_target(Image::Internal &record, const unsigned char *pixels)
{
	IDirect3DDevice9 *device = quarn::d3d_device;
	int w = record.size.w, h = record.size.h;
	// A render target lives in the default pool; the system-memory texture below is its staging
	// copy for uploads and for read_texture.
	HRESULT result = device->CreateTexture(UINT(w), UINT(h), 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
		D3DPOOL_DEFAULT, &record.video_texture, nullptr);
	if (FAILED(result)) {
		record.video_texture = nullptr;
		util::errormsg("CreateTexture failed for video texture (%dx%d, %d).\n", w, h, int(result));
		return;
	}
	Image::d3d_video_texture_count++;
	result = device->CreateTexture(UINT(w), UINT(h), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
		&record.system_texture, nullptr);
	// Missing the system copy is not fatal, but then pixels cannot be uploaded and read_texture
	// returns nothing.
	if (FAILED(result)) {
		record.system_texture = nullptr;
		util::errormsg("CreateTexture failed for system texture (%dx%d, %d).\n", w, h, int(result));
	}
	else {
		Image::d3d_system_texture_count++;
	}

	D3DLOCKED_RECT locked;
	if (!pixels) {
		// Cleared where it lives: no system copy is filled just to upload zeros.
		IDirect3DSurface9 *level = nullptr;
		if (SUCCEEDED(record.video_texture->GetSurfaceLevel(0, &level))) {
			device->ColorFill(level, nullptr, D3DCOLOR_ARGB(0, 0, 0, 0));
			level->Release();
		}
	}
	else if (record.system_texture) {
		// The system copy is filled first; UpdateTexture then moves it to the video texture.
		if (FAILED(record.system_texture->LockRect(0, &locked, nullptr, 0))) {
			util::errormsg("Unable to lock system texture.\n");
		}
		else {
			copy_swapped(pixels, size_t(w) * 4, static_cast<unsigned char *>(locked.pBits), size_t(locked.Pitch),
				size_t(w), size_t(h), true, false);
			record.system_texture->UnlockRect(0);
			if (FAILED(device->UpdateTexture(record.system_texture, record.video_texture))) {
				util::errormsg("UpdateTexture failed.\n");
			}
		}
	}

	if (!record.with_depth_buffer) {
		return;
	}
	util::Size<int> screen = quarn::real_screen_size;
	// The depth surface is at least screen-sized. For example, a 1024x768 target on a 1280x720
	// screen gets a 1280x720 depth surface, and a 1920x1080 target gets its own size.
	util::Size<int> depth = (w >= screen.w && h >= screen.h) ? record.size : screen;
	if (FAILED(device->CreateDepthStencilSurface(UINT(depth.w), UINT(depth.h),
			record.with_stencil_buffer ? D3DFMT_D24S8 : D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, 1,
			&record.depth_stencil_buffer, nullptr))) {
		record.depth_stencil_buffer = nullptr;
		throw util::Error("CreateDepthStencilSurface failed");
	}
	Image::d3d_depth_buffer_count++;
	// Clear acts on the bound depth surface, so the new surface is bound just long enough to clear
	// it to 1.0.
	device->SetDepthStencilSurface(record.depth_stencil_buffer);
	device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
	// What is put back is what is bound from now on.
	IDirect3DSurface9 *previous = depth_buffer_bound ? bound_depth_buffer : gfx_context.depth_stencil_buffer;
	device->SetDepthStencilSurface(previous);
	bound_depth_buffer = previous;
	depth_buffer_bound = true;
}

} // namespace

void upload_texture(Image::Internal &record, const unsigned char *pixels)
{
	if (record.is_target) {
		upload_target(record, pixels);
	}
	else {
		upload_managed(record, pixels);
	}
}

void release_texture(Image::Internal &record)
{
	if (record.video_texture) {
		ULONG left = record.video_texture->Release();
		util::verbosemsg("Internal::release (%p), video_texture->Release=%d\n", static_cast<void *>(&record), int(left));
		Image::d3d_video_texture_count--;
		record.video_texture = nullptr;
	}
	if (record.system_texture) {
		ULONG left = record.system_texture->Release();
		util::verbosemsg("Internal::release (%p), system_texture->Release=%d\n", static_cast<void *>(&record), int(left));
		Image::d3d_system_texture_count--;
		record.system_texture = nullptr;
	}
	if (record.depth_stencil_buffer) {
		// A depth surface that is currently bound is unbound before it is released.
		bool bound = record.depth_stencil_buffer == bound_depth_buffer;
		if (bound) {
			quarn::d3d_device->SetDepthStencilSurface(nullptr);
		}
		ULONG left = record.depth_stencil_buffer->Release();
		util::verbosemsg("Internal::release(%p), depth_stencil_buffer->Release=%d\n", static_cast<void *>(&record),
			int(left));
		Image::d3d_depth_buffer_count--;
		record.depth_stencil_buffer = nullptr;
		if (bound) {
			// After this, null is recorded as bound, so a later upload_target restores no depth
			// surface rather than the back buffer's.
			depth_buffer_bound = true;
			bound_depth_buffer = nullptr;
		}
	}
	if (record.render_target) {
		ULONG left = record.render_target->Release();
		util::verbosemsg("Image::Internal::release (%p), render_target->release=%d\n", static_cast<void *>(&record),
			int(left));
		Image::d3d_surface_level_count--;
		record.render_target = nullptr;
	}
}

bool set_target(Image::Internal &record)
{
	IDirect3DDevice9 *device = quarn::d3d_device;
	// The context gives up its back-buffer reference; release_target fetches it again.
	if (gfx_context.render_target) {
		ULONG left = gfx_context.render_target->Release();
		util::verbosemsg("device render_target->Release=%d\n", int(left));
		gfx_context.render_target = nullptr;
	}
	// GetSurfaceLevel adds a reference. d3d_surface_level_count tracks it until release_target or
	// release_texture drops it.
	if (!record.video_texture || FAILED(record.video_texture->GetSurfaceLevel(0, &record.render_target))) {
		record.render_target = nullptr;
		util::infomsg("Image::set_target: Unable to get texture surface level\n");
		return false;
	}
	Image::d3d_surface_level_count++;
	if (FAILED(device->SetRenderTarget(0, record.render_target))) {
		util::infomsg("Image::set_target: Unable to set render target to texture surface\n");
		ULONG left = record.render_target->Release();
		util::verbosemsg("Image::set_target (failure), render_target->Release=%d\n", int(left));
		Image::d3d_surface_level_count--;
		record.render_target = nullptr;
		return false;
	}
	// A target without its own depth surface binds null, so drawing into it has no depth test
	// against the back buffer's surface.
	device->SetDepthStencilSurface(record.depth_stencil_buffer);
	bound_depth_buffer = record.depth_stencil_buffer;
	depth_buffer_bound = true;
	// The viewport covers the whole target and the scissor is turned off; callers set them again
	// as needed.
	D3DVIEWPORT9 viewport = {0, 0, DWORD(record.size.w), DWORD(record.size.h), 0.0f, 1.0f};
	device->SetViewport(&viewport);
	device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
	return true;
}

void release_target(Image &image)
{
	IDirect3DDevice9 *device = quarn::d3d_device;
	Image::Internal *record = image.internal_data;
	if (record && record->render_target) {
		ULONG left = record->render_target->Release();
		util::verbosemsg("release_target (%p), render_target->Release=%d\n", static_cast<void *>(&image), int(left));
		Image::d3d_surface_level_count--;
		record->render_target = nullptr;
	}
	if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &gfx_context.render_target))) {
		gfx_context.render_target = nullptr;
		util::infomsg("GetBackBuffer failed.\n");
	}
	if (FAILED(device->SetRenderTarget(0, gfx_context.render_target))) {
		util::infomsg("Image::release_target: Unable to set render target to backbuffer.\n");
	}
	// Without a back-buffer depth surface, the target's depth binding and bound_depth_buffer are
	// left as they were.
	if (gfx_context.depth_stencil_buffer) {
		device->SetDepthStencilSurface(gfx_context.depth_stencil_buffer);
		bound_depth_buffer = gfx_context.depth_stencil_buffer;
		depth_buffer_bound = true;
	}
}

void read_texture(const Image::Internal &record, unsigned char *buffer)
{
	int w = record.size.w, h = record.size.h;
	// A target created without its system copy, or any non-target image, leaves buffer untouched.
	if (!record.system_texture || !record.video_texture) {
		return;
	}
	IDirect3DSurface9 *system = nullptr, *video = nullptr;
	if (SUCCEEDED(record.system_texture->GetSurfaceLevel(0, &system)) &&
		SUCCEEDED(record.video_texture->GetSurfaceLevel(0, &video)) &&
		SUCCEEDED(quarn::d3d_device->GetRenderTargetData(video, system))) {
		D3DLOCKED_RECT locked;
		if (SUCCEEDED(system->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
			// The rows are reversed again, undoing upload_target's reversal. buffer must hold w *
			// h * 4 bytes.
			copy_swapped(static_cast<const unsigned char *>(locked.pBits), size_t(locked.Pitch), buffer, size_t(w) * 4,
				size_t(w), size_t(h), true, false);
			system->UnlockRect();
		}
	}
	// Whichever surface references were obtained are released, whether or not the copy succeeded.
	if (video) {
		video->Release();
	}
	if (system) {
		system->Release();
	}
}

namespace {

// A multisampled surface cannot be read: it is resolved into a plain render
// target first. Nothing to do (and true) for a plain one.
bool resolve(IDirect3DSurface9 *surface, const D3DSURFACE_DESC &desc, IDirect3DTexture9 *&texture,
	IDirect3DSurface9 *&level)
{
	// For a plain surface, texture and level stay null, and the caller reads the surface directly.
	if (desc.MultiSampleType == D3DMULTISAMPLE_NONE) {
		return true;
	}
	IDirect3DDevice9 *device = quarn::d3d_device;
	return SUCCEEDED(device->CreateTexture(desc.Width, desc.Height, 1, D3DUSAGE_RENDERTARGET, desc.Format,
			   D3DPOOL_DEFAULT, &texture, nullptr)) &&
		SUCCEEDED(texture->GetSurfaceLevel(0, &level)) &&
		SUCCEEDED(device->StretchRect(surface, nullptr, level, nullptr, D3DTEXF_NONE));
}

} // namespace

// Returns a new[] buffer of w * h pixels that the caller owns, or null if any step fails. Alpha is
// forced to 255.
unsigned char *read_backbuffer(int x, int y, int w, int h)
{
	size_t row = size_t(w) * 4;
	// The back buffer itself does not lock: it is copied into system memory.
	IDirect3DDevice9 *device = quarn::d3d_device;
	IDirect3DSurface9 *back = nullptr, *copy_level = nullptr, *resolved_level = nullptr;
	IDirect3DTexture9 *copy = nullptr, *resolved = nullptr;
	unsigned char *buffer = nullptr;
	D3DSURFACE_DESC desc;
	if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) && SUCCEEDED(back->GetDesc(&desc)) &&
		resolve(back, desc, resolved, resolved_level) &&
		SUCCEEDED(device->CreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
		SUCCEEDED(copy->GetSurfaceLevel(0, &copy_level)) &&
		SUCCEEDED(device->GetRenderTargetData(resolved_level ? resolved_level : back, copy_level))) {
		D3DLOCKED_RECT locked;
		if (SUCCEEDED(copy_level->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
			// The buffer is zero-filled, so the parts of the rectangle that lie off the surface
			// stay zero.
			buffer = new unsigned char[row * size_t(h)]();
			// Only the part of the rectangle that lies on the surface.
			int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
			int64_t x1 = std::min<int64_t>(int64_t(x) + w, desc.Width);
			int64_t y1 = std::min<int64_t>(int64_t(y) + h, desc.Height);
			// For example, x = -10, w = 100 on an 80-pixel-wide surface gives x0 = 0 and x1 = 80.
			// Those 80 pixels land 10 pixels (40 bytes) into each output row.
			if (x0 < x1 && y0 < y1) {
				const unsigned char *from = static_cast<const unsigned char *>(locked.pBits) +
					size_t(y0) * size_t(locked.Pitch) + size_t(x0) * 4;
				copy_swapped(from, size_t(locked.Pitch), buffer + size_t(y0 - y) * row + size_t(x0 - x) * 4, row,
					size_t(x1 - x0), size_t(y1 - y0), false, true);
			}
			copy_level->UnlockRect();
		}
	}
	// References are released in the reverse order of acquisition; null ones are skipped.
	if (copy_level) {
		copy_level->Release();
	}
	if (copy) {
		copy->Release();
	}
	if (resolved_level) {
		resolved_level->Release();
	}
	if (resolved) {
		resolved->Release();
	}
	if (back) {
		back->Release();
	}
	return buffer;
}

bool keeps_texture(const Image::Internal &record, bool full)
{
	// A full reset keeps only the render targets; any other reset keeps every texture.
	return !full || record.is_target;
}

bool reloads_texture(const Image::Internal &record, bool full)
{
	// This is the exact opposite of keeps_texture: only non-target textures are reloaded, and only
	// on a full reset.
	return full && !record.is_target;
}

void audit_textures()
{
	util::debugmsg("d3d_depth_buffer_count=%d\n", Image::d3d_depth_buffer_count);
	util::debugmsg("d3d_video_texture_count=%d\n", Image::d3d_video_texture_count);
	util::debugmsg("d3d_system_texture_count=%d\n", Image::d3d_system_texture_count);
	util::debugmsg("d3d_surface_level_count=%d\n", Image::d3d_surface_level_count);
}

} // namespace d3d9
} // namespace gfx
} // namespace qel
