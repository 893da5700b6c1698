#ifndef QEL_GFX_OPENGL_TEXTURE_H
#define QEL_GFX_OPENGL_TEXTURE_H

#include "qel/gfx/image.h"

// Textures, framebuffers and reading back under OpenGL.
namespace qel {
namespace gfx {
namespace opengl {

// The record's texture, and for a render target its framebuffer and depth
// storage; throws util::GLError.
void upload_texture(Image::Internal &record, const unsigned char *pixels);
// Whatever of them the record holds.
void release_texture(Image::Internal &record);
void set_target(Image::Internal &record);
void release_target();
// The texture's pixels into a buffer of its size.
void read_texture(const Image::Internal &record, unsigned char *buffer);
// A new[] buffer of the rectangle of the bound framebuffer, top row first.
unsigned char *read_backbuffer(int x, int y, int w, int h);

} // namespace opengl
} // namespace gfx
} // namespace qel

#endif
