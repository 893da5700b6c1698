#ifndef QEL_GFX_IMAGE_H
#define QEL_GFX_IMAGE_H

#include <SDL2/SDL_opengl.h>

#include "qel/core/types.h"

class IDirect3DTexture9;

namespace qel {
namespace gfx {

// Placeholder until images are built: the members that the rendering
// core's start-up and the shaders call; an image holds no texture.
class Image {
public:
	struct Internal {
		GLuint opengl_texture = 0;
		IDirect3DTexture9 *video_texture = nullptr;
	};

	// A render target of that size.
	explicit Image(util::Size<int> size);
	virtual ~Image();

	Image *get_root();
	GLuint get_opengl_texture();

	static void static_start();
	// Number of image files still loaded; each is logged.
	static int get_unfreed_count();

	// New render targets get a depth buffer.
	static bool create_depth_buffer;

	util::Size<int> size;
	Internal *internal_data;
};

} // namespace gfx
} // namespace qel

#endif
