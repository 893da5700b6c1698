// Render states: the engine's enumerations through each back end's tables,
// and the scissor rectangle in logical pixels.
#include "qel/gfx/render_state.h"

#include "gfx/context.h"
#include "gfx/d3d9/render_state.h"
#include "gfx/opengl/render_state.h"
#include "gfx/render_state.h"
#include "gfx/screen.h"
#include "qel/core/quarn.h"
#include "qel/gfx/screen.h"

namespace qel {
namespace gfx {

namespace {

// Values outside the tables are not applied.
bool valid(Compare_Func func)
{
	// Compared as integers: only values from COMPARE_NEVER through COMPARE_ALWAYS pass.
	return func >= COMPARE_NEVER && func <= COMPARE_ALWAYS;
}

bool valid(Stencil_Op op)
{
	return op >= STENCIL_KEEP && op <= STENCIL_DECR_WRAP;
}

bool valid(Blend_Mode mode)
{
	return mode >= BLEND_ZERO && mode <= BLEND_INV_SRC_ALPHA;
}

bool valid(const Stencil_Mode &m)
{
	// All four operations must pass; ref and mask are not checked.
	return valid(m.func) && valid(m.fail) && valid(m.zfail) && valid(m.pass);
}

// The back buffer, the work image, or a target drawn with the screen's own matrices.
bool in_screen_space()
{
	const GFX_Context &context = internal::gfx_context;
	// In screen space the scissor is given in logical pixels and is mapped onto the window. Other
	// targets take it unchanged.
	return !context.target_image || context.target_image == context.work_image ||
		(internal::modelview == internal::default_modelview && internal::proj == internal::default_proj);
}

} // namespace

void set_scissor(int x, int y, int w, int h)
{
	float factor = 1.0f;
	int ox = 0, oy = 0;
	// In screen space the rectangle is scaled by quarn::scale and shifted by the screen's scissor
	// origin. With scale 2 and origin (40,0), x=10 and w=100 become x=60 and w=200.
	if (in_screen_space()) {
		int *sx, *sy, *sw, *sh;
		get_scissor(&sx, &sy, &sw, &sh);
		ox = *sx;
		oy = *sy;
		factor = quarn::scale;
	}
	// Scaled, a rectangle near the int limit leaves the int range.
	real_set_scissor(internal::truncated(float(x) * factor + float(ox)),
		internal::truncated(float(y) * factor + float(oy)), internal::truncated(float(w) * factor),
		internal::truncated(float(h) * factor));
}

void unset_scissor()
{
	// In screen space it goes back to the screen's own rectangle; on other targets scissoring is
	// turned off.
	if (in_screen_space()) {
		int *x, *y, *w, *h;
		get_scissor(&x, &y, &w, &h);
		real_set_scissor(*x, *y, *w, *h);
	}
	else {
		internal::disable_scissor();
	}
}

void enable_depth_test(bool on)
{
	if (quarn::opengl) {
		opengl::enable_depth_test(on);
	}
	else {
		d3d9::enable_depth_test(on);
	}
}

void enable_depth_write(bool on)
{
	// The flag is kept before the back end call; blending keeps its own flag the same way, and
	// is_blending_enabled reads that one.
	internal::depth_write_enabled = on;
	if (quarn::opengl) {
		opengl::enable_depth_write(on);
	}
	else {
		d3d9::enable_depth_write(on);
	}
}

void set_depth_mode(Compare_Func func)
{
	if (!valid(func)) {
		return;
	}
	if (quarn::opengl) {
		opengl::set_depth_mode(func);
	}
	else {
		d3d9::set_depth_mode(func);
	}
}

void enable_stencil(bool on)
{
	if (quarn::opengl) {
		opengl::enable_stencil(on);
	}
	else {
		d3d9::enable_stencil(on);
	}
}

void enable_two_sided_stencil(bool on)
{
	internal::two_sided_stencil = on;
	// OpenGL has no switch: the stencil setters choose their calls by the flag.
	if (!quarn::opengl) {
		d3d9::enable_two_sided_stencil(on);
	}
}

void set_stencil_mode(Compare_Func func, Stencil_Op fail, Stencil_Op zfail, Stencil_Op pass, int ref, int mask)
{
	Stencil_Mode mode = {func, fail, zfail, pass, ref, mask};
	if (!valid(mode)) {
		return;
	}
	if (quarn::opengl) {
		// With two-sided stencil off, the front setting goes to all faces on OpenGL. Direct3D
		// always takes FRONT, since its two-sided switch is set separately.
		opengl::set_stencil_mode(internal::two_sided_stencil ? Stencil_Faces::FRONT : Stencil_Faces::ALL, mode);
	}
	else {
		d3d9::set_stencil_mode(Stencil_Faces::FRONT, mode);
	}
}

void set_stencil_mode_backfaces(Compare_Func func, Stencil_Op fail, Stencil_Op zfail, Stencil_Op pass, int ref,
	int mask)
{
	Stencil_Mode mode = {func, fail, zfail, pass, ref, mask};
	if (!valid(mode)) {
		return;
	}
	if (quarn::opengl) {
		// With two-sided stencil off on OpenGL, this back-face call also replaces the front
		// setting, because it applies to ALL faces.
		opengl::set_stencil_mode(internal::two_sided_stencil ? Stencil_Faces::BACK : Stencil_Faces::ALL, mode);
	}
	else {
		d3d9::set_stencil_mode(Stencil_Faces::BACK, mode);
	}
}

void set_cull_mode(Faces faces)
{
	// Values outside FACES_NONE..FACES_BACK are ignored.
	if (faces < FACES_NONE || faces > FACES_BACK) {
		return;
	}
	if (quarn::opengl) {
		opengl::set_cull_mode(faces);
	}
	else {
		d3d9::set_cull_mode(faces);
	}
}

void enable_blending(bool on)
{
	internal::blending_enabled = on;
	if (quarn::opengl) {
		opengl::enable_blending(on);
	}
	else {
		d3d9::enable_blending(on);
	}
}

bool is_blending_enabled()
{
	return internal::blending_enabled;
}

void set_blend_mode(Blend_Mode source, Blend_Mode destination)
{
	// If either factor is out of range, neither is applied.
	if (!valid(source) || !valid(destination)) {
		return;
	}
	if (quarn::opengl) {
		opengl::set_blend_mode(source, destination);
	}
	else {
		d3d9::set_blend_mode(source, destination);
	}
}

void enable_colour_write(bool on)
{
	if (quarn::opengl) {
		opengl::enable_colour_write(on);
	}
	else {
		d3d9::enable_colour_write(on);
	}
}

} // namespace gfx
} // namespace qel
