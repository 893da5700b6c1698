// Textures, framebuffers and reading back under OpenGL.
#include "gfx/opengl/texture.h"

#include <algorithm>

#include "gfx/opengl/gl.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/gfx/shader.h"

namespace qel {
namespace gfx {

// Framebuffer last bound by set_target, 0 meaning the window. upload_texture rebinds it after
// building a target, and release_texture resets it when that framebuffer is deleted.
GLuint bound_fbo = 0;

namespace opengl {

namespace {

// Transparent black over the whole of the bound framebuffer, whatever the
// scissor and the colour writes are; both are put back.
void clear_framebuffer()
{
	GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
	// Reads the current colour write mask so it can be restored after the forced full-colour
	// clear.
	glGetBooleanv_ptr(GL_COLOR_WRITEMASK, mask);
	GLboolean scissor = glIsEnabled_ptr(GL_SCISSOR_TEST);
	glDisable_ptr(GL_SCISSOR_TEST);
	glColorMask_ptr(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
	glClearColor_ptr(0.0f, 0.0f, 0.0f, 0.0f);
	glClear_ptr(GL_COLOR_BUFFER_BIT);
	glColorMask_ptr(mask[0], mask[1], mask[2], mask[3]);
	if (scissor) {
		glEnable_ptr(GL_SCISSOR_TEST);
	}
}

} // namespace

// The texture name goes into the record before anything can throw, so release_texture can still
// free what was made. Binding on unit 0 disturbs the shader's texture, which the last line puts
// back.
void upload_texture(Image::Internal &record, const unsigned char *pixels)
{
	GLuint texture = 0;
	glGenTextures_ptr(1, &texture);
	// glGenTextures leaves 0 when no name was made.
	if (texture == 0) {
		throw util::GLError("glGenTextures failed");
	}
	record.opengl_texture = texture;
	glActiveTexture_ptr(GL_TEXTURE0);
	glBindTexture_ptr(GL_TEXTURE_2D, texture);
	// With null pixels the storage is left undefined; render targets get it cleared below.
	glTexImage2D_ptr(GL_TEXTURE_2D, 0, GL_RGBA, record.size.w, record.size.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
	GLint filter = quarn::linear_filtering ? GL_LINEAR : GL_NEAREST;
	glTexParameteri_ptr(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
	glTexParameteri_ptr(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
	glTexParameteri_ptr(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTexParameteri_ptr(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

	if (record.is_target) {
		// A render target gets a framebuffer with the texture as its colour attachment.
		glGenFramebuffers_ptr(1, &record.fbo);
		glBindFramebuffer_ptr(GL_FRAMEBUFFER, record.fbo);
		glFramebufferTexture2D_ptr(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
		if (record.with_depth_buffer) {
			glGenRenderbuffers_ptr(1, &record.depth_renderbuffer);
			glBindRenderbuffer_ptr(GL_RENDERBUFFER, record.depth_renderbuffer);
			// With stencil, one combined depth-stencil buffer is attached to both points;
			// otherwise it is 16-bit depth only.
			glRenderbufferStorage_ptr(GL_RENDERBUFFER,
				record.with_stencil_buffer ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT16, record.size.w, record.size.h);
			glFramebufferRenderbuffer_ptr(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, record.depth_renderbuffer);
			if (record.with_stencil_buffer) {
				glFramebufferRenderbuffer_ptr(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
					record.depth_renderbuffer);
			}
		}
		GLenum status = glCheckFramebufferStatus_ptr(GL_FRAMEBUFFER);
		// Only a complete framebuffer can be cleared, and only empty targets need it, since given
		// pixels are kept.
		if (status == GL_FRAMEBUFFER_COMPLETE && !pixels) {
			clear_framebuffer();
		}
		// Drawing must not go on into a framebuffer that is about to go.
		glBindFramebuffer_ptr(GL_FRAMEBUFFER, bound_fbo);
		// The record keeps its names when this throws, so release_texture can delete them.
		if (status != GL_FRAMEBUFFER_COMPLETE) {
			throw util::GLError("Incomplete framebuffer!");
		}
	}
	Shader::rebind_opengl_texture0();
}

void release_texture(Image::Internal &record)
{
	// A record with nothing allocated is left untouched, so a second call does nothing.
	if (record.opengl_texture == 0 && record.fbo == 0 && record.depth_renderbuffer == 0) {
		return;
	}
	// Keeps upload_texture from rebinding a framebuffer name that is about to be deleted.
	if (record.fbo != 0 && bound_fbo == record.fbo) {
		bound_fbo = 0;
	}
	if (record.depth_renderbuffer != 0) {
		// The renderbuffer and framebuffer go before the texture attached to them; each name is
		// zeroed so it is not deleted twice.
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

void set_target(Image::Internal &record)
{
	// Drawing goes to the record's framebuffer over the whole image. The scissor is turned off
	// because it was set for the screen.
	bound_fbo = record.fbo;
	glBindFramebuffer_ptr(GL_FRAMEBUFFER, bound_fbo);
	glViewport_ptr(0, 0, record.size.w, record.size.h);
	glDisable_ptr(GL_SCISSOR_TEST);
}

void release_target()
{
	// Only the binding returns to the window; its viewport is left for the caller to reset.
	bound_fbo = 0;
	glBindFramebuffer_ptr(GL_FRAMEBUFFER, 0);
}

void read_texture(const Image::Internal &record, unsigned char *buffer)
{
	if (record.opengl_texture == 0) {
		return;
	}
	glActiveTexture_ptr(GL_TEXTURE0);
	glBindTexture_ptr(GL_TEXTURE_2D, record.opengl_texture);
	// buffer must hold w×h×4 bytes; a record without a texture leaves it unwritten.
	glGetTexImage_ptr(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
	Shader::rebind_opengl_texture0();
}

unsigned char *read_backbuffer(int x, int y, int w, int h)
{
	size_t row = size_t(w) * 4;
	unsigned char *buffer = new unsigned char[row * size_t(h)];
	glReadPixels_ptr(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
	// glReadPixels returns the bottom row first, and swapping rows from both ends flips it. For
	// h=4 rows 0↔3 and 1↔2 swap, and an odd middle row stays. The caller must delete[] the result.
	for (int top = 0, bottom = h - 1; top < bottom; top++, bottom--) {
		std::swap_ranges(buffer + size_t(top) * row, buffer + size_t(top + 1) * row, buffer + size_t(bottom) * row);
	}
	return buffer;
}

} // namespace opengl
} // namespace gfx
} // namespace qel
