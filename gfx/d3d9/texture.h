#ifndef QEL_GFX_D3D9_TEXTURE_H
#define QEL_GFX_D3D9_TEXTURE_H

#include "qel/gfx/image.h"

// Textures, surfaces and reading back on the Direct3D device.
namespace qel {
namespace gfx {
namespace d3d9 {

// A managed texture, or for a render target a default-pool texture with a
// system-memory copy and its depth surface; throws when the depth surface
// cannot be made.
void upload_texture(Image::Internal &record, const unsigned char *pixels);
// Whatever of them the record holds.
void release_texture(Image::Internal &record);
// False when the texture's surface cannot become the render target.
bool set_target(Image::Internal &record);
// Back to the back buffer and its depth surface.
void release_target(Image &image);
// A render target's pixels into a buffer of its size, rows as OpenGL gives them.
void read_texture(const Image::Internal &record, unsigned char *buffer);
// A new[] buffer of the rectangle of the back buffer, top row first, or null.
unsigned char *read_backbuffer(int x, int y, int w, int h);
// What a release of every file texture leaves: managed textures survive a
// reset, and render targets are made again by their owners.
bool keeps_texture(const Image::Internal &record, bool full);
// Whether a file texture is read and uploaded again after a release.
bool reloads_texture(const Image::Internal &record, bool full);
// The counters of the textures and surfaces made for images.
void audit_textures();

} // namespace d3d9
} // namespace gfx
} // namespace qel

#endif
