#ifndef QEL_ASSETS_SPRITE_H
#define QEL_ASSETS_SPRITE_H

namespace qel {
namespace gfx {

class Sprite {
public:
	static void static_start();
	// One logic tick of every sprite's animation.
	static void update_all();
};

} // namespace gfx
} // namespace qel

#endif
