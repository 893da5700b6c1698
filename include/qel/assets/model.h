#ifndef QEL_ASSETS_MODEL_H
#define QEL_ASSETS_MODEL_H

namespace qel {
namespace gfx {

class Model {
public:
	static void static_start();
	// One logic tick of every model's animation.
	static void update_all();
};

} // namespace gfx
} // namespace qel

#endif
