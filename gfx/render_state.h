#ifndef QEL_GFX_RENDER_STATE_PRIVATE_H
#define QEL_GFX_RENDER_STATE_PRIVATE_H

#include "qel/gfx/render_state.h"

namespace qel {
namespace gfx {

// The faces a stencil setting is for.
enum class Stencil_Faces { ALL, FRONT, BACK };

// One stencil setting, its values checked against the tables.
struct Stencil_Mode {
	Compare_Func func;
	Stencil_Op fail, zfail, pass;
	int ref, mask;
};

} // namespace gfx
} // namespace qel

#endif
