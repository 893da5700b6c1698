// Placeholder until images are built: none is ever loaded, and an image
// holds no texture.
#include "qel/gfx/image.h"

namespace qel {
namespace gfx {

bool Image::create_depth_buffer = false;

Image::Image(util::Size<int> size) : size(size), internal_data(new Internal())
{
}

Image::~Image()
{
	delete internal_data;
}

Image *Image::get_root()
{
	return this;
}

GLuint Image::get_opengl_texture()
{
	return internal_data->opengl_texture;
}

void Image::static_start()
{
}

int Image::get_unfreed_count()
{
	return 0;
}

} // namespace gfx
} // namespace qel
