#ifndef QEL_GFX_IMAGE_H
#define QEL_GFX_IMAGE_H

namespace qel {
namespace gfx {

class Image {
public:
	// Number of image files still loaded; each is logged.
	static int get_unfreed_count();
};

} // namespace gfx
} // namespace qel

#endif
