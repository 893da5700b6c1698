// The back-end side of images: textures, framebuffers and Direct3D
// surfaces, render-target switches and reading pixels back.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>

#include "d3d9/d3d9.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"
#include "qel/gfx/gfx.h"
#include "qel/gfx/gl.h"
#include "qel/gfx/image.h"
#include "qel/gfx/screen.h"
#include "qel/gfx/shader.h"

namespace qel {
namespace gfx {

GLuint bound_fbo = 0;
IDirect3DSurface9 *bound_depth_buffer = nullptr;
bool depth_buffer_bound = false;

namespace {

using internal::gfx_context;

// Copies rows of pixels, exchanging the first and third byte of each (the
// engine's red, green, blue, alpha against Direct3D's blue, green, red,
// alpha). With reverse the first row goes last; opaque makes every alpha 255.
void copy_swapped(const unsigned char *from, size_t from_pitch, unsigned char *to, size_t to_pitch,
	size_t width, size_t rows, bool reverse, bool opaque)
{
	for (size_t y = 0; y < rows; y++) {
		const unsigned char *s = from + y * from_pitch;
		unsigned char *d = to + (reverse ? rows - 1 - y : y) * to_pitch;
		for (size_t x = 0; x < width; x++, s += 4, d += 4) {
			d[0] = s[2];
			d[1] = s[1];
			d[2] = s[0];
			d[3] = opaque ? 255 : s[3];
		}
	}
}

void upload_opengl(Image::Internal &record, const unsigned char *pixels)
{
	GLuint texture = 0;
	glGenTextures_ptr(1, &texture);
	if (texture == 0) {
		throw util::GLError("glGenTextures failed");
	}
	record.opengl_texture = texture;
	glActiveTexture_ptr(GL_TEXTURE0);
	glBindTexture_ptr(GL_TEXTURE_2D, texture);
	glTexImage2D_ptr(GL_TEXTURE_2D, 0, GL_RGBA, record.size.w, record.size.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
	GLint filter = quarn::linear_filtering ? GL_LINEAR : GL_NEAREST;
	glTexParameteri_ptr(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
	glTexParameteri_ptr(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
	glTexParameteri_ptr(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTexParameteri_ptr(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

	if (record.is_target) {
		glGenFramebuffers_ptr(1, &record.fbo);
		glBindFramebuffer_ptr(GL_FRAMEBUFFER, record.fbo);
		glFramebufferTexture2D_ptr(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
		if (record.with_depth_buffer) {
			glGenRenderbuffers_ptr(1, &record.depth_renderbuffer);
			glBindRenderbuffer_ptr(GL_RENDERBUFFER, record.depth_renderbuffer);
			glRenderbufferStorage_ptr(GL_RENDERBUFFER,
				record.with_stencil_buffer ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16, record.size.w, record.size.h);
			glFramebufferRenderbuffer_ptr(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, record.depth_renderbuffer);
			if (record.with_stencil_buffer) {
				glFramebufferRenderbuffer_ptr(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
					record.depth_renderbuffer);
			}
		}
		GLenum status = glCheckFramebufferStatus_ptr(GL_FRAMEBUFFER);
		// Drawing must not go on into a framebuffer that is about to go.
		glBindFramebuffer_ptr(GL_FRAMEBUFFER, bound_fbo);
		if (status != GL_FRAMEBUFFER_COMPLETE) {
			throw util::GLError("Incomplete framebuffer!");
		}
	}
	Shader::rebind_opengl_texture0();
}

void upload_d3d_texture(Image::Internal &record, const unsigned char *pixels)
{
	int w = record.size.w, h = record.size.h;
	HRESULT result = quarn::d3d_device->CreateTexture(UINT(w), UINT(h), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
		&record.video_texture, nullptr);
	if (FAILED(result)) {
		record.video_texture = nullptr;
		util::errormsg("CreateTexture failed for video texture (%dx%d, %d).\n", w, h, int(result));
		return;
	}
	Image::d3d_video_texture_count++;
	if (!pixels) {
		return;
	}
	D3DLOCKED_RECT locked;
	if (FAILED(record.video_texture->LockRect(0, &locked, nullptr, 0))) {
		util::errormsg("Unable to lock video texture.\n");
		return;
	}
	copy_swapped(pixels, size_t(w) * 4, static_cast<unsigned char *>(locked.pBits), size_t(locked.Pitch),
		size_t(w), size_t(h), false, false);
	record.video_texture->UnlockRect(0);
}

// Render targets are drawn with their top row first in the device's memory,
// so the stored rows go in reversed: read back, they come out as OpenGL
// gives them.
void upload_d3d_target(Image::Internal &record, const unsigned char *pixels)
{
	IDirect3DDevice9 *device = quarn::d3d_device;
	int w = record.size.w, h = record.size.h;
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
	if (FAILED(result)) {
		record.system_texture = nullptr;
		util::errormsg("CreateTexture failed for system texture (%dx%d, %d).\n", w, h, int(result));
	}
	else {
		Image::d3d_system_texture_count++;
	}

	D3DLOCKED_RECT locked;
	if (pixels && record.system_texture) {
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
	util::Size<int> depth = (w >= screen.w && h >= screen.h) ? record.size : screen;
	if (FAILED(device->CreateDepthStencilSurface(UINT(depth.w), UINT(depth.h),
			record.with_stencil_buffer ? D3DFMT_D24S8 : D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, 1,
			&record.depth_stencil_buffer, nullptr))) {
		record.depth_stencil_buffer = nullptr;
		throw util::Error("CreateDepthStencilSurface failed");
	}
	Image::d3d_depth_buffer_count++;
	device->SetDepthStencilSurface(record.depth_stencil_buffer);
	device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
	// What is put back is what is bound from now on.
	IDirect3DSurface9 *previous = depth_buffer_bound ? bound_depth_buffer : gfx_context.depth_stencil_buffer;
	device->SetDepthStencilSurface(previous);
	bound_depth_buffer = previous;
	depth_buffer_bound = true;
}

void release_opengl(Image::Internal &record)
{
	if (record.fbo != 0 && bound_fbo == record.fbo) {
		bound_fbo = 0;
	}
	if (record.depth_renderbuffer != 0) {
		glDeleteRenderbuffers_ptr(1, &record.depth_renderbuffer);
		record.depth_renderbuffer = 0;
	}
	if (record.fbo != 0) {
		glDeleteFramebuffers_ptr(1, &record.fbo);
		record.fbo = 0;
	}
	if (record.opengl_texture != 0) {
		// A later rebind of unit 0 would bring a deleted name back to life.
		if (Shader::opengl_texture0 == record.opengl_texture) {
			Shader::opengl_texture0 = 0;
		}
		glDeleteTextures_ptr(1, &record.opengl_texture);
		record.opengl_texture = 0;
	}
}

void release_d3d(Image::Internal &record)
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

} // namespace

void Image::Internal::upload(unsigned char *pixels)
{
	size_t bytes = internal::image_bytes(size);
	if (Image::dumping_colours && pixels) {
		for (size_t i = 0; i < bytes; i += 4) {
			if (pixels[i + 3] != 0) {
				printf("rgb: %d %d %d\n", pixels[i], pixels[i + 1], pixels[i + 2]);
			}
		}
	}
	if (quarn::opengl ? opengl_texture != 0 : video_texture != nullptr) {
		return;
	}
	try {
		if (quarn::opengl) {
			upload_opengl(*this, pixels);
		}
		else if (is_target) {
			upload_d3d_target(*this, pixels);
		}
		else {
			upload_d3d_texture(*this, pixels);
		}
	}
	catch (...) {
		release();
		throw;
	}
}

void Image::Internal::release()
{
	if (parent) {
		return;
	}
	unbind();
	if (opengl_texture != 0 || fbo != 0 || depth_renderbuffer != 0) {
		release_opengl(*this);
	}
	release_d3d(*this);
}

void Image::set_target()
{
	Internal *record = internal_data;
	if (quarn::opengl) {
		bound_fbo = record->fbo;
		glBindFramebuffer_ptr(GL_FRAMEBUFFER, bound_fbo);
		glViewport_ptr(0, 0, record->size.w, record->size.h);
		glDisable_ptr(GL_SCISSOR_TEST);
	}
	else {
		IDirect3DDevice9 *device = quarn::d3d_device;
		if (gfx_context.render_target) {
			ULONG left = gfx_context.render_target->Release();
			util::verbosemsg("device render_target->Release=%d\n", int(left));
			gfx_context.render_target = nullptr;
		}
		if (!record->video_texture || FAILED(record->video_texture->GetSurfaceLevel(0, &record->render_target))) {
			record->render_target = nullptr;
			util::infomsg("Image::set_target: Unable to get texture surface level\n");
			return;
		}
		d3d_surface_level_count++;
		if (FAILED(device->SetRenderTarget(0, record->render_target))) {
			util::infomsg("Image::set_target: Unable to set render target to texture surface\n");
			ULONG left = record->render_target->Release();
			util::verbosemsg("Image::set_target (failure), render_target->Release=%d\n", int(left));
			d3d_surface_level_count--;
			record->render_target = nullptr;
			return;
		}
		device->SetDepthStencilSurface(record->depth_stencil_buffer);
		bound_depth_buffer = record->depth_stencil_buffer;
		depth_buffer_bound = true;
		D3DVIEWPORT9 viewport = {0, 0, DWORD(record->size.w), DWORD(record->size.h), 0.0f, 1.0f};
		device->SetViewport(&viewport);
		device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
	}
	// y grows downwards, as on the screen.
	glm::mat4 modelview(1.0f);
	glm::mat4 proj = glm::ortho(0.0f, float(record->size.w), float(record->size.h), 0.0f, -1.0f, 1.0f);
	set_matrices(modelview, proj);
	update_projection();
}

void Image::release_target()
{
	if (quarn::opengl) {
		bound_fbo = 0;
		glBindFramebuffer_ptr(GL_FRAMEBUFFER, 0);
	}
	else {
		IDirect3DDevice9 *device = quarn::d3d_device;
		Internal *record = internal_data;
		if (record && record->render_target) {
			ULONG left = record->render_target->Release();
			util::verbosemsg("release_target (%p), render_target->Release=%d\n", static_cast<void *>(this), int(left));
			d3d_surface_level_count--;
			record->render_target = nullptr;
		}
		if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &gfx_context.render_target))) {
			gfx_context.render_target = nullptr;
			util::infomsg("GetBackBuffer failed.\n");
		}
		if (FAILED(device->SetRenderTarget(0, gfx_context.render_target))) {
			util::infomsg("Image::release_target: Unable to set render target to backbuffer.\n");
		}
		if (gfx_context.depth_stencil_buffer) {
			device->SetDepthStencilSurface(gfx_context.depth_stencil_buffer);
			bound_depth_buffer = gfx_context.depth_stencil_buffer;
			depth_buffer_bound = true;
		}
	}
	set_screen_size(quarn::real_screen_size);
}

unsigned char *Image::read_texture(Image *image)
{
	Internal *record = image->internal_data;
	size_t bytes = internal::image_bytes(record->size);
	unsigned char *buffer = new unsigned char[bytes]();
	int w = record->size.w, h = record->size.h;
	if (quarn::opengl) {
		if (record->opengl_texture != 0) {
			glActiveTexture_ptr(GL_TEXTURE0);
			glBindTexture_ptr(GL_TEXTURE_2D, record->opengl_texture);
			glGetTexImage_ptr(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
			Shader::rebind_opengl_texture0();
		}
		return buffer;
	}
	if (!record->system_texture || !record->video_texture) {
		return buffer;
	}
	IDirect3DSurface9 *system = nullptr, *video = nullptr;
	if (SUCCEEDED(record->system_texture->GetSurfaceLevel(0, &system)) &&
		SUCCEEDED(record->video_texture->GetSurfaceLevel(0, &video)) &&
		SUCCEEDED(quarn::d3d_device->GetRenderTargetData(video, system))) {
		D3DLOCKED_RECT locked;
		if (SUCCEEDED(system->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
			copy_swapped(static_cast<const unsigned char *>(locked.pBits), size_t(locked.Pitch), buffer, size_t(w) * 4,
				size_t(w), size_t(h), true, false);
			system->UnlockRect();
		}
	}
	if (video) {
		video->Release();
	}
	if (system) {
		system->Release();
	}
	return buffer;
}

unsigned char *Image::read_backbuffer(bool whole_window, int *width, int *height)
{
	int x = 0, y = 0;
	int w = quarn::real_screen_size.w, h = quarn::real_screen_size.h;
	if (!whole_window) {
		x = quarn::screen_offset.x;
		y = quarn::screen_offset.y;
		w = int(quarn::screen_size.w * quarn::scale);
		h = int(quarn::screen_size.h * quarn::scale);
	}
	if (width) {
		*width = w;
	}
	if (height) {
		*height = h;
	}
	if (w < 0 || h < 0 || size_t(w) * size_t(h) > max_image_pixels) {
		return nullptr;
	}
	size_t row = size_t(w) * 4;

	if (quarn::opengl) {
		unsigned char *buffer = new unsigned char[row * size_t(h)];
		glReadPixels_ptr(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
		for (int top = 0, bottom = h - 1; top < bottom; top++, bottom--) {
			std::swap_ranges(buffer + size_t(top) * row, buffer + size_t(top + 1) * row, buffer + size_t(bottom) * row);
		}
		return buffer;
	}

	// The back buffer itself does not lock: it is copied into system memory.
	IDirect3DDevice9 *device = quarn::d3d_device;
	IDirect3DSurface9 *back = nullptr, *copy_level = nullptr;
	IDirect3DTexture9 *copy = nullptr;
	unsigned char *buffer = nullptr;
	D3DSURFACE_DESC desc;
	if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) && SUCCEEDED(back->GetDesc(&desc)) &&
		SUCCEEDED(device->CreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
		SUCCEEDED(copy->GetSurfaceLevel(0, &copy_level)) &&
		SUCCEEDED(device->GetRenderTargetData(back, copy_level))) {
		D3DLOCKED_RECT locked;
		if (SUCCEEDED(copy_level->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
			buffer = new unsigned char[row * size_t(h)]();
			// Only the part of the rectangle that lies on the surface.
			int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
			int64_t x1 = std::min<int64_t>(int64_t(x) + w, desc.Width);
			int64_t y1 = std::min<int64_t>(int64_t(y) + h, desc.Height);
			if (x0 < x1 && y0 < y1) {
				const unsigned char *from = static_cast<const unsigned char *>(locked.pBits) +
					size_t(y0) * size_t(locked.Pitch) + size_t(x0) * 4;
				copy_swapped(from, size_t(locked.Pitch), buffer + size_t(y0 - y) * row + size_t(x0 - x) * 4, row,
					size_t(x1 - x0), size_t(y1 - y0), false, true);
			}
			copy_level->UnlockRect();
		}
	}
	if (copy_level) {
		copy_level->Release();
	}
	if (copy) {
		copy->Release();
	}
	if (back) {
		back->Release();
	}
	return buffer;
}

} // namespace gfx
} // namespace qel
