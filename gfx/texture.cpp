// Images' textures on the current back end: upload and release, the switch
// of render targets, and reading pixels back.
#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>

#include "gfx/context.h"
#include "gfx/d3d9/texture.h"
#include "gfx/image.h"
#include "gfx/opengl/texture.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"
#include "qel/gfx/image.h"
#include "qel/gfx/screen.h"

namespace qel {
namespace gfx {

// Nothing is uploaded when the active back end already holds a texture for this record. If either
// back end's upload throws, whatever was made is released and the exception is rethrown. With
// dumping_colours set, the RGB of each pixel whose alpha byte is nonzero is printed, stepping 4
// bytes per pixel.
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
			opengl::upload_texture(*this, pixels);
		}
		else {
			d3d9::upload_texture(*this, pixels);
		}
	}
	catch (...) {
		release();
		throw;
	}
}

void Image::Internal::make_on_first_use()
{
	if (!waits_for_first_use) {
		return;
	}
	// The flag is cleared before uploading, so a failed upload is reported once and is not tried
	// again on the next use.
	waits_for_first_use = false;
	try {
		upload(nullptr);
	}
	catch (util::Error &e) {
		// Only util::Error is caught and printed; any other exception passes on to the caller.
		util::errormsg(e.error_message + "\n");
	}
}

void Image::Internal::release()
{
	if (parent) {
		return;
	}
	// For a record without a parent, both back ends' release functions run, whichever back end is
	// active.
	unbind();
	opengl::release_texture(*this);
	d3d9::release_texture(*this);
}

void Image::set_target()
{
	Internal *record = internal_data;
	record->make_on_first_use();
	if (quarn::opengl) {
		opengl::set_target(*record);
	}
	else if (!d3d9::set_target(*record)) {
		return;
	}
	// y grows downwards, as on the screen.
	glm::mat4 modelview(1.0f);
	// For a 320 by 200 target, x runs from 0 to 320 left to right and y from 0 to 200 top to
	// bottom.
	glm::mat4 proj = glm::ortho(0.0f, float(record->size.w), float(record->size.h), 0.0f, -1.0f, 1.0f);
	set_matrices(modelview, proj);
	update_projection();
}

void Image::release_target()
{
	if (quarn::opengl) {
		opengl::release_target();
	}
	else {
		d3d9::release_target(*this);
	}
	set_screen_size(quarn::real_screen_size);
}

unsigned char *Image::read_texture(Image *image)
{
	Internal *record = image->internal_data;
	record->make_on_first_use();
	// The buffer is zero-filled and image_bytes(size) long; the caller owns it and frees it with
	// delete[].
	unsigned char *buffer = new unsigned char[internal::image_bytes(record->size)]();
	if (quarn::opengl) {
		opengl::read_texture(*record, buffer);
	}
	else {
		d3d9::read_texture(*record, buffer);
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
	// Width and height are written before this check, so a caller learns the size even when
	// nullptr comes back.
	if (w < 0 || h < 0 || size_t(w) * size_t(h) > max_image_pixels) {
		return nullptr;
	}
	return quarn::opengl ? opengl::read_backbuffer(x, y, w, h) : d3d9::read_backbuffer(x, y, w, h);
}

} // namespace gfx
} // namespace qel
