// Render states: small read-back cases on real OpenGL, and the states the
// Direct3D stand-in and OpenGL hold after each call against the tables.
#include <climits>

#include "drawing_support.h"
#include "gfx/context.h"
#include "gfx/opengl/gl.h"
#include "qel/gfx/primitives.h"
#include "qel/gfx/render_state.h"
#include "qel/gfx/screen.h"

using namespace qel;
using gfx::Image;

namespace {

// glGetIntegerv is fetched through SDL_GL_GetProcAddress, so this needs a current OpenGL context.
// All four slots start at -1, so a query that writes fewer values cannot overrun, and only the
// first value is returned.
GLint gl_int(GLenum what)
{
	GLint v[4] = {-1, -1, -1, -1};
	reinterpret_cast<decltype(&glGetIntegerv)>(SDL_GL_GetProcAddress("glGetIntegerv"))(what, v);
	return v[0];
}

// Like gl_int but returns all four values, for boxes such as GL_SCISSOR_BOX.
std::vector<GLint> gl_box(GLenum what)
{
	std::vector<GLint> v(4, -1);
	reinterpret_cast<decltype(&glGetIntegerv)>(SDL_GL_GetProcAddress("glGetIntegerv"))(what, v.data());
	return v;
}

bool gl_enabled(GLenum what)
{
	return reinterpret_cast<decltype(&glIsEnabled)>(SDL_GL_GetProcAddress("glIsEnabled"))(what) == GL_TRUE;
}

class RenderState : public Drawing_Test {
protected:
	DWORD state(D3DRENDERSTATETYPE s) { return quarn::d3d_device->render_state(s); }

	// `side` is the fixture's screen side; the scissor test below reads pixel (63,63) as inside,
	// which fits a side of 64.
	void fill_screen(SDL_Color colour) { gfx::draw_filled_rectangle(colour, {0, 0}, {float(side), float(side)}); }

	// Each quad is cached in its own untextured run and drawn at once. Every call is therefore a
	// separate draw, and depth tests compare them in call order.
	void quad_at_z(SDL_Color colour, float z)
	{
		SDL_Color c[4] = {colour, colour, colour, colour};
		cache->start(false);
		cache->cache_z(c, {0, 0}, {0, 0}, {10, 10}, z, {4, 4}, 0);
		cache->end();
	}
};

// Each row pairs an engine compare function with its OpenGL and Direct3D constants; the tests walk
// every row on both back ends.
struct Compare_Row { gfx::Compare_Func func; GLenum gl; DWORD d3d; };
const Compare_Row compare_rows[] = {
	{gfx::COMPARE_NEVER, GL_NEVER, D3DCMP_NEVER}, {gfx::COMPARE_LESS, GL_LESS, D3DCMP_LESS},
	{gfx::COMPARE_EQUAL, GL_EQUAL, D3DCMP_EQUAL}, {gfx::COMPARE_LEQUAL, GL_LEQUAL, D3DCMP_LESSEQUAL},
	{gfx::COMPARE_GREATER, GL_GREATER, D3DCMP_GREATER}, {gfx::COMPARE_NOTEQUAL, GL_NOTEQUAL, D3DCMP_NOTEQUAL},
	{gfx::COMPARE_GEQUAL, GL_GEQUAL, D3DCMP_GREATEREQUAL}, {gfx::COMPARE_ALWAYS, GL_ALWAYS, D3DCMP_ALWAYS},
};

// The saturating engine ops map to GL_INCR/GL_DECR and D3D INCRSAT/DECRSAT. The wrapping ones map
// to GL_*_WRAP and plain D3D INCR/DECR.
struct Stencil_Row { gfx::Stencil_Op op; GLenum gl; DWORD d3d; };
const Stencil_Row stencil_rows[] = {
	{gfx::STENCIL_KEEP, GL_KEEP, D3DSTENCILOP_KEEP}, {gfx::STENCIL_ZERO, GL_ZERO, D3DSTENCILOP_ZERO},
	{gfx::STENCIL_REPLACE, GL_REPLACE, D3DSTENCILOP_REPLACE}, {gfx::STENCIL_INCR_SAT, GL_INCR, D3DSTENCILOP_INCRSAT},
	{gfx::STENCIL_DECR_SAT, GL_DECR, D3DSTENCILOP_DECRSAT}, {gfx::STENCIL_INVERT, GL_INVERT, D3DSTENCILOP_INVERT},
	{gfx::STENCIL_INCR_WRAP, GL_INCR_WRAP, D3DSTENCILOP_INCR}, {gfx::STENCIL_DECR_WRAP, GL_DECR_WRAP, D3DSTENCILOP_DECR},
};

// The test below indexes this table by 5 minus a mode. That holds only while the six modes have
// the values 0 to 5 in row order.
struct Blend_Row { gfx::Blend_Mode mode; GLenum gl; DWORD d3d; };
const Blend_Row blend_rows[] = {
	{gfx::BLEND_ZERO, GL_ZERO, D3DBLEND_ZERO}, {gfx::BLEND_ONE, GL_ONE, D3DBLEND_ONE},
	{gfx::BLEND_SRC_COLOR, GL_SRC_COLOR, D3DBLEND_SRCCOLOR},
	{gfx::BLEND_INV_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, D3DBLEND_INVSRCCOLOR},
	{gfx::BLEND_SRC_ALPHA, GL_SRC_ALPHA, D3DBLEND_SRCALPHA},
	{gfx::BLEND_INV_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, D3DBLEND_INVSRCALPHA},
};

} // namespace

TEST_F(RenderState, EveryCallSetsTheTablesValuesOnBothBackEnds)
{
	for (const char *back_end : {"+opengl", "-opengl"}) {
		start_with_buffers(back_end);
		bool gl = quarn::opengl;
		for (const Compare_Row &r : compare_rows) {
			gfx::set_depth_mode(r.func);
			if (gl) {
				EXPECT_EQ(gl_int(GL_DEPTH_FUNC), GLint(r.gl)) << r.func;
			}
			else {
				EXPECT_EQ(state(D3DRS_ZFUNC), r.d3d) << r.func;
			}
		}
		// Neither 0 nor 9 names a row, so the state must still be the last row's ALWAYS.
		gfx::set_depth_mode(gfx::Compare_Func(0));
		gfx::set_depth_mode(gfx::Compare_Func(9));
		EXPECT_EQ(gl ? DWORD(gl_int(GL_DEPTH_FUNC)) : state(D3DRS_ZFUNC), gl ? DWORD(GL_ALWAYS) : DWORD(D3DCMP_ALWAYS))
			<< "values outside the table are not applied";

		for (int i = 0; i < 8; i++) {
			// Rotating by one and two rows puts every op into each of the three slots across the 8
			// passes. The ref runs from 1 to 8.
			const Stencil_Row &a = stencil_rows[i], &b = stencil_rows[(i + 1) % 8], &c = stencil_rows[(i + 2) % 8];
			const Compare_Row &f = compare_rows[i];
			gfx::set_stencil_mode(f.func, a.op, b.op, c.op, i + 1, 0x0f);
			if (gl) {
				EXPECT_EQ(gl_int(GL_STENCIL_FUNC), GLint(f.gl)) << i;
				EXPECT_EQ(gl_int(GL_STENCIL_FAIL), GLint(a.gl)) << i;
				EXPECT_EQ(gl_int(GL_STENCIL_PASS_DEPTH_FAIL), GLint(b.gl)) << i;
				EXPECT_EQ(gl_int(GL_STENCIL_PASS_DEPTH_PASS), GLint(c.gl)) << i;
				EXPECT_EQ(gl_int(GL_STENCIL_REF), i + 1);
				EXPECT_EQ(gl_int(GL_STENCIL_VALUE_MASK), 0x0f);
			}
			else {
				EXPECT_EQ(state(D3DRS_STENCILFUNC), f.d3d) << i;
				EXPECT_EQ(state(D3DRS_STENCILFAIL), a.d3d) << i;
				EXPECT_EQ(state(D3DRS_STENCILZFAIL), b.d3d) << i;
				EXPECT_EQ(state(D3DRS_STENCILPASS), c.d3d) << i;
				EXPECT_EQ(state(D3DRS_STENCILREF), DWORD(i + 1));
				EXPECT_EQ(state(D3DRS_STENCILMASK), 0x0fu);
			}
			// The back-face call rotates the ops again (c, a, b) and uses ref i+2 with mask 0x3f.
			gfx::set_stencil_mode_backfaces(f.func, c.op, a.op, b.op, i + 2, 0x3f);
			if (gl) {
				// Without two-sided stencil the back faces' setter sets all faces.
				EXPECT_EQ(gl_int(GL_STENCIL_FAIL), GLint(c.gl)) << i;
				EXPECT_EQ(gl_int(GL_STENCIL_BACK_FAIL), GLint(c.gl)) << i;
				EXPECT_EQ(gl_int(GL_STENCIL_BACK_REF), i + 2);
			}
			else {
				// Direct3D keeps the back faces in its CCW states, so the front fail op stays a.
				// The single reference value is shared, so STENCILREF becomes i+2.
				EXPECT_EQ(state(D3DRS_CCW_STENCILFUNC), f.d3d) << i;
				EXPECT_EQ(state(D3DRS_CCW_STENCILFAIL), c.d3d) << i;
				EXPECT_EQ(state(D3DRS_CCW_STENCILZFAIL), a.d3d) << i;
				EXPECT_EQ(state(D3DRS_CCW_STENCILPASS), b.d3d) << i;
				EXPECT_EQ(state(D3DRS_STENCILFAIL), a.d3d) << "front faces kept";
				EXPECT_EQ(state(D3DRS_STENCILREF), DWORD(i + 2));
			}
		}

		// Two-sided: each setter its own faces.
		gfx::enable_two_sided_stencil(true);
		EXPECT_TRUE(gfx::internal::two_sided_stencil);
		gfx::set_stencil_mode(gfx::COMPARE_EQUAL, gfx::STENCIL_KEEP, gfx::STENCIL_KEEP, gfx::STENCIL_ZERO, 1, 0xff);
		gfx::set_stencil_mode_backfaces(gfx::COMPARE_NEVER, gfx::STENCIL_INVERT, gfx::STENCIL_KEEP, gfx::STENCIL_KEEP, 2,
			0xff);
		if (gl) {
			EXPECT_EQ(gl_int(GL_STENCIL_FUNC), GLint(GL_EQUAL));
			EXPECT_EQ(gl_int(GL_STENCIL_PASS_DEPTH_PASS), GLint(GL_ZERO));
			EXPECT_EQ(gl_int(GL_STENCIL_BACK_FUNC), GLint(GL_NEVER));
			EXPECT_EQ(gl_int(GL_STENCIL_BACK_FAIL), GLint(GL_INVERT));
		}
		else {
			EXPECT_EQ(state(D3DRS_TWOSIDEDSTENCILMODE), 1u);
			EXPECT_EQ(state(D3DRS_STENCILFUNC), DWORD(D3DCMP_EQUAL));
			EXPECT_EQ(state(D3DRS_CCW_STENCILFUNC), DWORD(D3DCMP_NEVER));
		}
		gfx::enable_two_sided_stencil(false);
		EXPECT_EQ(gl ? 0u : state(D3DRS_TWOSIDEDSTENCILMODE), 0u);

		// Indexed by the Faces value, so FACES_NONE maps to D3DCULL_NONE, FACES_FRONT to
		// D3DCULL_CW and FACES_BACK to D3DCULL_CCW. Visiting NONE between the others checks that
		// GL_CULL_FACE is switched off and back on.
		const DWORD cull[3] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};
		for (gfx::Faces faces : {gfx::FACES_FRONT, gfx::FACES_NONE, gfx::FACES_BACK}) {
			gfx::set_cull_mode(faces);
			if (gl) {
				EXPECT_EQ(gl_enabled(GL_CULL_FACE), faces != gfx::FACES_NONE) << faces;
				if (faces != gfx::FACES_NONE) {
					EXPECT_EQ(gl_int(GL_CULL_FACE_MODE), GLint(faces == gfx::FACES_FRONT ? GL_FRONT : GL_BACK));
				}
			}
			else {
				EXPECT_EQ(state(D3DRS_CULLMODE), cull[faces]) << faces;
			}
		}

		for (const Blend_Row &s : blend_rows) {
			// Pairs each source mode with its mirror row: ZERO with INV_SRC_ALPHA, ONE with
			// SRC_ALPHA, and so on.
			const Blend_Row &d = blend_rows[5 - s.mode];
			gfx::set_blend_mode(s.mode, d.mode);
			if (gl) {
				EXPECT_EQ(gl_int(GL_BLEND_SRC), GLint(s.gl)) << s.mode;
				EXPECT_EQ(gl_int(GL_BLEND_DST), GLint(d.gl)) << s.mode;
			}
			else {
				EXPECT_EQ(state(D3DRS_SRCBLEND), s.d3d) << s.mode;
				EXPECT_EQ(state(D3DRS_DESTBLEND), d.d3d) << s.mode;
			}
		}

		for (bool on : {true, false}) {
			gfx::enable_depth_test(on);
			gfx::enable_depth_write(on);
			gfx::enable_stencil(on);
			gfx::enable_blending(on);
			gfx::enable_colour_write(on);
			EXPECT_EQ(gfx::internal::depth_write_enabled, on);
			EXPECT_EQ(gfx::is_blending_enabled(), on);
			if (gl) {
				EXPECT_EQ(gl_enabled(GL_DEPTH_TEST), on);
				EXPECT_EQ(gl_int(GL_DEPTH_WRITEMASK), on ? 1 : 0);
				EXPECT_EQ(gl_enabled(GL_STENCIL_TEST), on);
				EXPECT_EQ(gl_enabled(GL_BLEND), on);
				// GL_COLOR_WRITEMASK returns four booleans; gl_int keeps the red one. On Direct3D,
				// 15 sets all four channel bits.
				EXPECT_EQ(gl_int(GL_COLOR_WRITEMASK), on ? 1 : 0);
			}
			else {
				EXPECT_EQ(state(D3DRS_ZENABLE), DWORD(on));
				EXPECT_EQ(state(D3DRS_ZWRITEENABLE), DWORD(on));
				EXPECT_EQ(state(D3DRS_STENCILENABLE), DWORD(on));
				EXPECT_EQ(state(D3DRS_ALPHABLENDENABLE), DWORD(on));
				EXPECT_EQ(state(D3DRS_COLORWRITEENABLE), on ? 15u : 0u);
			}
		}
		// glGetError_ptr is null on Direct3D, so GL_NO_ERROR stands in there and the check passes.
		EXPECT_EQ(gfx::glGetError_ptr ? gfx::glGetError_ptr() : GLenum(GL_NO_ERROR), GLenum(GL_NO_ERROR));
		stop();
	}
}

TEST_F(RenderState, ScissorInLogicalPixelsAndOnTargets)
{
	for (const char *back_end : {"+opengl", "-opengl"}) {
		start_on(back_end);
		bool gl = quarn::opengl;
		if (gl) {
			gfx::clear(quarn::black);
			gfx::set_scissor(10, 10, 5, 5);
			fill_screen(quarn::white);
			read_back();
			// Pixels 10 to 14 in both directions are filled and the ring around them is not.
			EXPECT_EQ(area(9, 9, 7, 7), ".......|.WWWWW.|.WWWWW.|.WWWWW.|.WWWWW.|.WWWWW.|.......");
			gfx::unset_scissor();
			fill_screen(quarn::white);
			read_back();
			EXPECT_EQ(area(0, 0, 2, 2), "WW|WW");
			EXPECT_EQ(at(63, 63), test::white);
		}
		else {
			gfx::set_scissor(1, 2, 3, 4);
			const RECT &r = quarn::d3d_device->scissor_rect();
			// Direct3D takes right and bottom as x+w and y+h: 1+3 = 4 and 2+4 = 6.
			EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{1, 2, 4, 6}));
			EXPECT_EQ(state(D3DRS_SCISSORTESTENABLE), 1u);
		}

		// A target drawn with its own matrices: physical pixels, and unset switches scissoring off.
		Image target(util::Size<int>{32, 32});
		gfx::set_target_image(&target);
		gfx::set_scissor(1, 2, 3, 4);
		if (gl) {
			// OpenGL measures y from the bottom of the 32-pixel target: 32-4-2 = 26.
			EXPECT_EQ(gl_box(GL_SCISSOR_BOX), (std::vector<GLint>{1, 32 - 4 - 2, 3, 4}));
		}
		gfx::unset_scissor();
		// Unsetting while a target's own matrices are in use turns scissoring off entirely.
		EXPECT_FALSE(gl ? gl_enabled(GL_SCISSOR_TEST) : state(D3DRS_SCISSORTESTENABLE) != 0);
		// With the screen's matrices it is screen space again.
		gfx::set_default_projection(quarn::screen_size, quarn::screen_offset, quarn::scale);
		gfx::unset_scissor();
		// With the screen's projection set again, unsetting scissors back to the screen and leaves
		// the test enabled.
		EXPECT_TRUE(gl ? gl_enabled(GL_SCISSOR_TEST) : state(D3DRS_SCISSORTESTENABLE) != 0);
		gfx::set_target_backbuffer();
		target.release();

		// At scale 2 with the screen at (319, 0) in a 1080-pixel-high window.
		if (gl) {
			gfx::internal::scaled_w = 640;
			gfx::internal::scaled_h = 360;
			quarn::real_screen_size = {2560, 1080};
			gfx::set_screen_size(quarn::real_screen_size);
			// scale is overwritten after set_screen_size, so the box uses 2. The result is x 319,
			// w and h 10*2 = 20, and y 1080-0-20 = 1060.
			quarn::scale = 2.0f;
			gfx::set_scissor(0, 0, 10, 10);
			EXPECT_EQ(gl_box(GL_SCISSOR_BOX), (std::vector<GLint>{319, 1060, 20, 20}));
		}
		stop();
	}
}

// Rectangles whose scaled values, or the back ends' sums of them, leave the
// int range: each ends at the nearest int.
struct Far_Scissor { int x, y, w, h; std::vector<GLint> gl_box; std::vector<LONG> rect; };
// Row 1: y = 64-INT_MAX-0. Row 2: 64-INT_MAX-INT_MAX ends at INT_MIN, and right INT_MAX+INT_MAX
// ends at INT_MAX. Row 3: y = 64-10-INT_MIN ends at INT_MAX, while INT_MIN+10 still fits.
const Far_Scissor far_scissors[] = {
	{0, 0, INT_MAX, INT_MAX, {0, 64 - INT_MAX, INT_MAX, INT_MAX}, {0, 0, INT_MAX, INT_MAX}},
	{INT_MAX, INT_MAX, INT_MAX, INT_MAX, {INT_MAX, INT_MIN, INT_MAX, INT_MAX}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}},
	{INT_MIN, INT_MIN, 10, 10, {INT_MIN, INT_MAX, 10, 10}, {INT_MIN, INT_MIN, INT_MIN + 10, INT_MIN + 10}},
};

TEST_F(RenderState, ScissorsNearTheIntLimitEndAtTheNearestInt)
{
	for (const char *back_end : {"+opengl", "-opengl"}) {
		start_on(back_end);
		for (const Far_Scissor &c : far_scissors) {
			gfx::set_scissor(c.x, c.y, c.w, c.h);
			if (quarn::opengl) {
				EXPECT_EQ(gl_box(GL_SCISSOR_BOX), c.gl_box) << c.x << ", " << c.y;
				EXPECT_EQ(gfx::glGetError_ptr(), GLenum(GL_NO_ERROR)) << c.x << ", " << c.y;
			}
			else {
				const RECT &r = quarn::d3d_device->scissor_rect();
				EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), c.rect) << c.x << ", " << c.y;
			}
		}
		gfx::unset_scissor();
		stop();
	}
}

TEST_F(RenderState, DepthStencilCullingAndBlendingByReadBack)
{
	start_with_buffers("+opengl");
	gfx::clear(quarn::black);
	SDL_Color red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255};

	// Depth: z grows towards the viewer.
	gfx::enable_depth_write(true);
	gfx::glClear_ptr(GL_DEPTH_BUFFER_BIT);
	gfx::enable_depth_test(true);
	gfx::set_depth_mode(gfx::COMPARE_LESS);
	quad_at_z(red, 0.0f);
	quad_at_z(green, 0.5f);
	quad_at_z(blue, -0.5f);
	read_back();
	// Green at 0.5 passes LESS over red at 0. Blue at -0.5 is farther and fails.
	EXPECT_EQ(area(10, 10, 4, 1), "GGGG") << "the far quad fails";
	gfx::set_depth_mode(gfx::COMPARE_ALWAYS);
	quad_at_z(blue, -0.5f);
	read_back();
	EXPECT_EQ(area(10, 10, 4, 1), "BBBB");
	gfx::enable_depth_test(false);
	gfx::enable_depth_write(false);

	// Stencil: a mask written with colour writes off, then drawn through.
	gfx::clear(quarn::black);
	// The stencil is cleared to 0. REPLACE with ref 1 then writes 1 only under the 3 by 3
	// rectangle, and EQUAL 1 later draws only there.
	gfx::glClearStencil_ptr(0);
	gfx::glClear_ptr(GL_STENCIL_BUFFER_BIT);
	gfx::enable_stencil(true);
	gfx::enable_colour_write(false);
	gfx::set_stencil_mode(gfx::COMPARE_ALWAYS, gfx::STENCIL_KEEP, gfx::STENCIL_KEEP, gfx::STENCIL_REPLACE, 1, 0xff);
	gfx::draw_filled_rectangle(quarn::white, {20, 20}, {3, 3});
	read_back();
	EXPECT_EQ(area(20, 20, 3, 3), "...|...|...") << "colour writes off";
	gfx::enable_colour_write(true);
	gfx::set_stencil_mode(gfx::COMPARE_EQUAL, gfx::STENCIL_KEEP, gfx::STENCIL_KEEP, gfx::STENCIL_KEEP, 1, 0xff);
	fill_screen(quarn::white);
	read_back();
	EXPECT_EQ(area(19, 19, 5, 5), ".....|.WWW.|.WWW.|.WWW.|.....");
	gfx::enable_stencil(false);

	// Culling: quads turn clockwise, so culling front faces hides them.
	gfx::clear(quarn::black);
	gfx::set_cull_mode(gfx::FACES_FRONT);
	gfx::draw_filled_rectangle(quarn::white, {0, 0}, {4, 4});
	// The edges (0,8) and (8,0) give the cross product 0*0-8*8 = -64. The triangle turns
	// counter-clockwise, so it survives front-face culling and is culled under FACES_BACK.
	gfx::draw_filled_triangle(quarn::white, {10, 0}, {10, 8}, {18, 0});
	read_back();
	EXPECT_EQ(at(1, 1), test::black);
	EXPECT_EQ(at(11, 1), test::white) << "counter-clockwise";
	gfx::set_cull_mode(gfx::FACES_NONE);
	gfx::draw_filled_rectangle(quarn::white, {0, 0}, {4, 4});
	read_back();
	EXPECT_EQ(at(1, 1), test::white);
	gfx::clear(quarn::black);
	gfx::set_cull_mode(gfx::FACES_BACK);
	gfx::draw_filled_triangle(quarn::white, {10, 0}, {10, 8}, {18, 0});
	read_back();
	EXPECT_EQ(at(11, 1), test::black);

	// Blending over white: off, the engine's premultiplied mode, and a mode that keeps the target.
	gfx::clear(quarn::white);
	SDL_Color half = {128, 0, 0, 128};
	gfx::enable_blending(false);
	gfx::draw_filled_rectangle(half, {0, 0}, {2, 2});
	gfx::enable_blending(true);
	gfx::set_blend_mode(gfx::BLEND_ONE, gfx::BLEND_INV_SRC_ALPHA);
	gfx::draw_filled_rectangle(half, {4, 0}, {2, 2});
	gfx::set_blend_mode(gfx::BLEND_ZERO, gfx::BLEND_ONE);
	gfx::draw_filled_rectangle(half, {8, 0}, {2, 2});
	gfx::set_blend_mode(gfx::BLEND_ONE, gfx::BLEND_INV_SRC_ALPHA);
	read_back();
	// With blending off the colour is written as is: r 128, g 0.
	EXPECT_EQ(at(0, 0).r, 128);
	EXPECT_EQ(at(0, 0).g, 0);
	// ONE, INV_SRC_ALPHA over white gives r = 128 + 255*(127/255) = 255 and g = 0 + 127 = 127.
	EXPECT_NEAR(at(4, 0).r, 255, 1);
	EXPECT_NEAR(at(4, 0).g, 127, 1);
	// ZERO, ONE keeps the target, so the pixel stays white.
	EXPECT_EQ(at(8, 0), test::white);
}
