// The engine's render states by OpenGL's tables.
#include "gfx/opengl/render_state.h"

#include "gfx/opengl/gl.h"

namespace qel {
namespace gfx {
namespace opengl {

namespace {

// By the enumerations' values; compare functions and stencil operations start at 1.
const GLenum compare_funcs[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum stencil_ops[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
// Indexed by the Blend_Mode value with no offset, unlike the two tables above, so its order must
// follow that enumeration from 0.
const GLenum blend_modes[] = {
	GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};

void enable(GLenum capability, bool on)
{
	if (on) {
		glEnable_ptr(capability);
	}
	else {
		glDisable_ptr(capability);
	}
}

} // namespace

void enable_depth_test(bool on)
{
	enable(GL_DEPTH_TEST, on);
}

void enable_depth_write(bool on)
{
	glDepthMask_ptr(on ? GL_TRUE : GL_FALSE);
}

void set_depth_mode(Compare_Func func)
{
	// func must be 1 to 8: a func of 4 reads compare_funcs[3], which is GL_LEQUAL.
	glDepthFunc_ptr(compare_funcs[func - 1]);
}

void enable_stencil(bool on)
{
	enable(GL_STENCIL_TEST, on);
}

void set_stencil_mode(Stencil_Faces faces, const Stencil_Mode &m)
{
	GLenum func = compare_funcs[m.func - 1];
	GLenum fail = stencil_ops[m.fail - 1], zfail = stencil_ops[m.zfail - 1], pass = stencil_ops[m.pass - 1];
	// ALL uses the plain calls, which set front and back at once; the mask is passed as GLuint.
	if (faces == Stencil_Faces::ALL) {
		glStencilFunc_ptr(func, m.ref, GLuint(m.mask));
		glStencilOp_ptr(fail, zfail, pass);
		return;
	}
	// Any value other than ALL and FRONT sets the back face.
	GLenum face = faces == Stencil_Faces::FRONT ? GL_FRONT : GL_BACK;
	glStencilFuncSeparate_ptr(face, func, m.ref, GLuint(m.mask));
	glStencilOpSeparate_ptr(face, fail, zfail, pass);
}

void set_cull_mode(Faces faces)
{
	// FACES_NONE turns culling off and leaves the culled face as it was.
	enable(GL_CULL_FACE, faces != FACES_NONE);
	if (faces != FACES_NONE) {
		glCullFace_ptr(faces == FACES_FRONT ? GL_FRONT : GL_BACK);
	}
}

void enable_blending(bool on)
{
	enable(GL_BLEND, on);
}

void set_blend_mode(Blend_Mode source, Blend_Mode destination)
{
	glBlendFunc_ptr(blend_modes[source], blend_modes[destination]);
}

void enable_colour_write(bool on)
{
	GLboolean b = on ? GL_TRUE : GL_FALSE;
	// Alpha is masked along with the colour channels, so writes to all four turn on or off
	// together.
	glColorMask_ptr(b, b, b, b);
}

} // namespace opengl
} // namespace gfx
} // namespace qel
