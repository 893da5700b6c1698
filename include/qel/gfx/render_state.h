#ifndef QEL_GFX_RENDER_STATE_H
#define QEL_GFX_RENDER_STATE_H

namespace qel {
namespace gfx {

enum Compare_Func {
	COMPARE_NEVER = 1,
	COMPARE_LESS,
	COMPARE_EQUAL,
	COMPARE_LEQUAL,
	COMPARE_GREATER,
	COMPARE_NOTEQUAL,
	COMPARE_GEQUAL,
	COMPARE_ALWAYS
};

enum Stencil_Op {
	STENCIL_KEEP = 1,
	STENCIL_ZERO,
	STENCIL_REPLACE,
	STENCIL_INCR_SAT,
	STENCIL_DECR_SAT,
	STENCIL_INVERT,
	STENCIL_INCR_WRAP,
	STENCIL_DECR_WRAP
};

// Faces to cull; front faces turn clockwise on screen.
enum Faces {
	FACES_NONE = 0,
	FACES_FRONT,
	FACES_BACK
};

enum Blend_Mode {
	BLEND_ZERO = 0,
	BLEND_ONE,
	BLEND_SRC_COLOR,
	BLEND_INV_SRC_COLOR,
	BLEND_SRC_ALPHA,
	BLEND_INV_SRC_ALPHA
};

// Scissoring in logical pixels (physical ones on a target image drawn with
// other matrices than the screen's); unset_scissor gives the screen's
// rectangle back, or switches scissoring off on such a target.
void set_scissor(int x, int y, int w, int h);
void unset_scissor();

void enable_depth_test(bool on);
void enable_depth_write(bool on);
void set_depth_mode(Compare_Func func);

void enable_stencil(bool on);
// Without two-sided stencil, either setter sets the stencil of all faces.
void enable_two_sided_stencil(bool on);
void set_stencil_mode(Compare_Func func, Stencil_Op fail, Stencil_Op zfail, Stencil_Op pass, int ref, int mask);
void set_stencil_mode_backfaces(Compare_Func func, Stencil_Op fail, Stencil_Op zfail, Stencil_Op pass, int ref,
	int mask);

void set_cull_mode(Faces faces);

void enable_blending(bool on);
bool is_blending_enabled();
void set_blend_mode(Blend_Mode source, Blend_Mode destination);

void enable_colour_write(bool on);

} // namespace gfx
} // namespace qel

#endif
