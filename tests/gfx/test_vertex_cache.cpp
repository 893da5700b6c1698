// The vertex cache on both back ends: growth, texture coordinates, runs and
// their flushes, recorded on the Direct3D stand-in.
#include <climits>
#include <cmath>
#include <vector>

#include "engine_fixture.h"
#include "gfx/opengl/gl.h"
#include "qel/core/error.h"
#include "qel/gfx/image.h"
#include "qel/gfx/vertex_cache.h"

using namespace qel;
using gfx::Image;
using gfx::Vertex_Cache;
using gfx::internal::gfx_context;

namespace {

// Four opaque white corner colours, one per quad corner, for calls whose colour the test does not
// check.
SDL_Color white4[4] = {{255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};

// Starts the engine on a chosen back end and holds the cache singleton; images made by pixel_image
// belong to the fixture and are destroyed in TearDown.
class Cache : public Engine_Test {
protected:
	void start_on(const char *back_end)
	{
		args({back_end, "-multisampling"});
		start();
		// Fetched only after start(): stop() sets Vertex_Cache::v to null, as the last test shows,
		// so a pointer kept from an earlier start would point at a destroyed cache.
		vc = Vertex_Cache::instance();
	}

	// A pixel image of that size; its pixels live as long as the test.
	Image *pixel_image(int w, int h)
	{
		// Four bytes per pixel, all 255; a 4 by 2 image takes 32 bytes. When pixels grows, each
		// inner vector is moved, and a moved vector keeps its buffer, so data() pointers given to
		// earlier images stay valid.
		pixels.emplace_back(size_t(w) * h * 4, 255);
		images.emplace_back(new Image(pixels.back().data(), util::Size<int>{w, h}, false));
		return images.back().get();
	}

	void TearDown() override
	{
		// The images are destroyed before the engine's own teardown runs, not after it.
		images.clear();
		Engine_Test::TearDown();
	}

	// Draw calls recorded by the Direct3D device; only the -opengl tests use this count.
	size_t draws() { return quarn::d3d_device->draws().size(); }

	// Vertex n's texture coordinates.
	std::vector<float> uv(int n) { return {vc->get_vertices()[n * 12 + 6], vc->get_vertices()[n * 12 + 7]}; }

	Vertex_Cache *vc = nullptr;
	std::vector<std::vector<unsigned char>> pixels;
	std::vector<std::unique_ptr<Image>> images;
};

// The expected values such as (1 + e) / 4 are computed in float, so they are compared within 1e-6
// rather than exactly.
void expect_uv(const std::vector<float> &got, float u, float v, const std::string &where)
{
	EXPECT_NEAR(got[0], u, 1e-6f) << where;
	EXPECT_NEAR(got[1], v, 1e-6f) << where;
}

} // namespace

TEST_F(Cache, GrowsInStepsOf1024AndKeepsItsArrayWhenASizeCannotBeHad)
{
	start_on("+opengl");
	EXPECT_EQ(vc->get_capacity(), 0);
	vc->cache(white4, {0, 0}, {0, 0}, {0, 0}, {1, 1}, 0);
	// The first quad takes the empty cache from 0 to one step of 1024 and adds 6 vertices.
	EXPECT_EQ(vc->get_capacity(), 1024);
	EXPECT_EQ(vc->get_vertex_count(), 6);
	// The size asked for counts beyond the pending vertices: 6 + 1018 = 1024 still fits, and 6 +
	// 1019 = 1025 needs a second step.
	vc->maybe_resize_cache(1018);
	EXPECT_EQ(vc->get_capacity(), 1024) << "1018 more fit";
	vc->maybe_resize_cache(1019);
	EXPECT_EQ(vc->get_capacity(), 2048);

	// A full cache asked for 3000 grows by 3072.
	Vertex_Cache::destroy();
	vc = Vertex_Cache::instance();
	// From an empty cache, 2049 rounds up to three steps, 3072.
	vc->maybe_resize_cache(2049);
	ASSERT_EQ(vc->get_capacity(), 3072);
	std::vector<float> positions = {0, 0, 0, 1, 0, 0, 1, 1, 0};
	std::vector<int> indices;
	// The same triangle 1024 times gives 3072 vertices, which fills the capacity exactly.
	for (int i = 0; i < 1024; i++) {
		indices.insert(indices.end(), {0, 1, 2});
	}
	vc->cache_3d(quarn::white, positions.data(), indices.data(), nullptr, nullptr, nullptr, 1024);
	ASSERT_EQ(vc->get_vertex_count(), 3072);
	ASSERT_EQ(vc->get_capacity(), 3072);
	vc->maybe_resize_cache(3000);
	// 3072 + 3000 = 6072, which rounds up to 6144, the next multiple of 1024.
	EXPECT_EQ(vc->get_capacity(), 6144);

	const float *before = vc->get_vertices();
	try {
		vc->maybe_resize_cache(INT_MAX);
		FAIL() << "no error";
	}
	catch (util::MemoryError &e) {
		EXPECT_EQ(e.error_message, "Memory error: out of memory in maybe_resize_cache");
	}
	EXPECT_EQ(vc->get_vertices(), before);
	// Vertex 1 starts at float 12, and its x comes from positions[3], which is 1. This shows the
	// old contents survived the failed growth.
	EXPECT_EQ(vc->get_vertices()[12], 1.0f) << "the second vertex's x is intact";
	EXPECT_EQ(vc->get_vertex_count(), 3072);
	EXPECT_EQ(vc->get_capacity(), 6144);
	vc->reset();
}

namespace {

// AXIS uses the destination-size cache call, FREE the four-corner one, and ROTATED cache_z with
// integer source values.
enum Form { AXIS, FREE, ROTATED };

// One texture-coordinate expectation. The source rectangle is in pixels, and the destination size
// is used only by AXIS. The flags select the horizontal flip (1), the vertical flip (2) or both
// (3).
struct UV_Case {
	const char *name;
	Form form;
	bool repeat;
	float sx, sy, sw, sh;
	float dw, dh;
	int flags;
	// Before the v inversion; the flags applied.
	float ul, ur, vt, vb;
};

// The inset kept inside each edge. Axis quads inset by e pixels: with sx 1 and sw 2 on a width of
// 4, u runs from (1 + e) / 4 to (3 - e) / 4. Free and rotated quads inset by e in texture units,
// for example 0.25 + e.
const float e = 0.00001f;

// A 4 by 2 image.
const UV_Case uv_cases[] = {
	{"axis", AXIS, false, 1, 0, 2, 2, 2, 2, 0, (1 + e) / 4, (3 - e) / 4, e / 2, (2 - e) / 2},
	{"axis flags 1", AXIS, false, 1, 0, 2, 2, 2, 2, 1, (3 - e) / 4, (1 + e) / 4, e / 2, (2 - e) / 2},
	{"axis flags 3", AXIS, false, 1, 0, 2, 2, 2, 2, 3, (3 - e) / 4, (1 + e) / 4, (2 - e) / 2, e / 2},
	{"axis clamped", AXIS, false, -1, 0, 6, 3, 6, 3, 0, 0, 1, e / 2, 1},
	{"free", FREE, false, 1, 0, 2, 2, 0, 0, 0, 0.25f + e, 0.75f - e, e, 1 - e},
	{"free flags 2", FREE, false, 1, 0, 2, 2, 0, 0, 2, 0.25f + e, 0.75f - e, 1 - e, e},
	{"free clamped", FREE, false, -1, 0, 6, 2, 0, 0, 0, 0, 1, e, 1 - e},
	{"rotated, never clamped", ROTATED, false, -1, 0, 4, 2, 0, 0, 0, -0.25f + e, 0.75f - e, e, 1 - e},
	{"rotated flags 1", ROTATED, false, 0, 0, 4, 2, 0, 0, 1, 1 - e, e, e, 1 - e},
	{"repeat, flags ignored", AXIS, true, 0, 0, 4, 2, 8, 3, 3, e, 2 - e, e, 1.5f - e},
	{"repeat, empty source", AXIS, true, 1, 0, 0, 0, 8, 3, 0, 0.25f + e, 0.25f + e, e, e},
};

} // namespace

TEST_F(Cache, TextureCoordinatesByFormFlagsAndTarget)
{
	for (const char *back_end : {"+opengl", "-opengl"}) {
		start_on(back_end);
		Image *file_like = pixel_image(4, 2);
		Image target(util::Size<int>{4, 2});
		// The same table is checked against a plain image and a render target, and v is inverted
		// for the target when it is flipped.
		for (Image *image : {file_like, &target}) {
			// Rows bottom-up, and every OpenGL texture: v turns over.
			bool inverted = quarn::opengl || image->flipped;
			for (const UV_Case &c : uv_cases) {
				std::string where = std::string(back_end) + (image == &target ? " target " : " ") + c.name;
				vc->start(image, c.repeat);
				if (c.form == AXIS) {
					vc->cache(white4, {c.sx, c.sy}, {c.sw, c.sh}, {0, 0}, {c.dw, c.dh}, c.flags);
				}
				else if (c.form == FREE) {
					vc->cache(white4, {c.sx, c.sy}, {c.sw, c.sh}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, c.flags);
				}
				else {
					// Arguments in order: centre, source position, source size, destination, angle
					// 0, scales 1 and 1, z 0, flags.
					vc->cache_z(white4, {0, 0}, {int(c.sx), int(c.sy)}, {int(c.sw), int(c.sh)}, {0, 0}, 0.0f, 1.0f,
						1.0f, 0.0f, c.flags);
				}
				// Each quad is two triangles, so six vertices, in the order top-left, top-right,
				// bottom-right, top-left, bottom-right, bottom-left, as the checks below follow.
				ASSERT_EQ(vc->get_vertex_count(), 6) << where;
				// The expected values are written before the v inversion. For example, "axis"
				// gives vt = e / 2, which an inverted texture reads as 1 - e / 2.
				float vt = inverted ? 1 - c.vt : c.vt, vb = inverted ? 1 - c.vb : c.vb;
				expect_uv(uv(0), c.ul, vt, where + " top-left");
				expect_uv(uv(1), c.ur, vt, where + " top-right");
				expect_uv(uv(2), c.ur, vb, where + " bottom-right");
				expect_uv(uv(3), c.ul, vt, where + " top-left again");
				expect_uv(uv(4), c.ur, vb, where + " bottom-right again");
				expect_uv(uv(5), c.ul, vb, where + " bottom-left");
				vc->reset();
			}
		}
		// The target and this pass's images are released before stop(), because the next pass
		// starts a new engine.
		target.release();
		images.clear();
		stop();
	}
}

TEST_F(Cache, QuadsAreTwoClockwiseTrianglesAndUntexturedOnesCarryZeros)
{
	start_on("+opengl");
	// z_add is added to every z written: top z 1 becomes 1.5, and bottom z 2 becomes 2.5.
	quarn::z_add = 0.5f;
	SDL_Color corners[4] = {{1, 0, 0, 255}, {2, 0, 0, 255}, {3, 0, 0, 255}, {4, 0, 0, 255}};
	vc->start(false);
	// An untextured quad at (10, 20), 30 wide and 40 tall. Its corners are (10, 20), (40, 20),
	// (40, 60) and (10, 60), and they take the colours in top-left, top-right, bottom-right,
	// bottom-left order.
	vc->cache_z_range(corners, {0, 0}, {0, 0}, {10, 20}, 1.0f, 2.0f, {30, 40}, 0);
	const float *p = vc->get_vertices();
	const float expected[6][4] = {{10, 20, 1.5f, 1}, {40, 20, 1.5f, 2}, {40, 60, 2.5f, 3}, {10, 20, 1.5f, 1},
		{40, 60, 2.5f, 3}, {10, 60, 2.5f, 4}};
	for (int n = 0; n < 6; n++, p += 12) {
		EXPECT_EQ(p[0], expected[n][0]) << n;
		EXPECT_EQ(p[1], expected[n][1]) << n;
		EXPECT_FLOAT_EQ(p[2], expected[n][2]) << n;
		// Floats 3 to 7 are zero for untextured vertices, including u and v at 6 and 7.
		for (int k = 3; k < 8; k++) {
			EXPECT_EQ(p[k], 0.0f) << "vertex " << n << " float " << k;
		}
		// Float 8 is the red channel scaled to 0 to 1, so corner red 3 becomes 3 / 255. Float 11,
		// the alpha, is 255 / 255 = 1.
		EXPECT_FLOAT_EQ(p[8], expected[n][3] / 255.0f);
		EXPECT_EQ(p[11], 1.0f);
	}
	// Rotated quads need an image.
	vc->cache(white4, {0, 0}, {0, 0}, {4, 4}, {0, 0}, 1.0f, 1.0f, 0);
	// The count is unchanged, so the rotated call above added nothing while no image was bound.
	EXPECT_EQ(vc->get_vertex_count(), 6);

	// A quarter turn about the centre, scaled by 2.
	Image *image = pixel_image(4, 2);
	vc->start(image);
	// The top-left corner is (-2, -1) from the centre. Scaled by 2 it becomes (-4, -2), and a
	// quarter turn maps it to (2, -4), which gives (102, 96) at the destination. The top-right
	// corner, (2, -1), becomes (102, 104) the same way.
	vc->cache_z(white4, {2, 1}, {0, 0}, {4, 2}, {100, 100}, float(M_PI / 2), 2.0f, 2.0f, 1.0f, 0);
	p = vc->get_vertices();
	EXPECT_NEAR(p[0], 102, 1e-4);
	EXPECT_NEAR(p[1], 96, 1e-4);
	EXPECT_FLOAT_EQ(p[2], 1.5f);
	EXPECT_NEAR(p[12], 102, 1e-4) << "top-right";
	EXPECT_NEAR(p[13], 104, 1e-4);
	vc->reset();
	quarn::z_add = 0.0f;
}

TEST_F(Cache, RunsFlushOnAnotherSheetOrRepeatAndSwitchShaders)
{
	start_on("-opengl");
	Image *sheet = pixel_image(8, 8);
	Image *other = pixel_image(8, 8);
	// Two 4 by 4 sub-images of the same 8 by 8 sheet.
	Image a(sheet, {0, 0}, {4, 4});
	Image b(sheet, {4, 0}, {4, 4});
	size_t before = draws();

	vc->start(&a);
	EXPECT_EQ(vc->get_image(), sheet) << "the root is bound";
	vc->cache(white4, {0, 0}, {4, 4}, {0, 0}, {4, 4}, 0);
	vc->start(&b);
	EXPECT_EQ(draws(), before) << "same sheet";
	vc->cache(white4, {4, 0}, {4, 4}, {0, 0}, {4, 4}, 0);
	vc->start(other);
	ASSERT_EQ(draws(), before + 1);
	const d3d9::Draw &d = quarn::d3d_device->draws().back();
	// Two quads of two triangles each; the stride is 12 floats of 4 bytes.
	EXPECT_EQ(d.primitives, 4u);
	EXPECT_EQ(d.stride, 48u);
	EXPECT_EQ(d.textures.at(0), sheet->internal_data->video_texture);
	EXPECT_EQ(quarn::current_shader, quarn::default_shader) << "back from the textured shader";

	// The same image with another repeat flushes too.
	vc->cache(white4, {0, 0}, {8, 8}, {0, 0}, {8, 8}, 0);
	// The image is the same, but with repeat on it still counts as a new run, so the pending quad
	// is drawn first.
	vc->start(other, true);
	EXPECT_EQ(draws(), before + 2);
	// A destination of 16 over an 8 pixel source makes the texture wrap.
	vc->cache(white4, {0, 0}, {8, 8}, {0, 0}, {16, 16}, 0);
	vc->end();
	ASSERT_EQ(draws(), before + 3);
	const d3d9::Draw &wrapped = quarn::d3d_device->draws().back();
	EXPECT_EQ(wrapped.sampler_states.at(0).at(D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_WRAP));
	EXPECT_EQ(wrapped.sampler_states.at(0).at(D3DSAMP_ADDRESSV), DWORD(D3DTADDRESS_WRAP));
	// Wrap is set only for the repeated run's draw; the device is back to clamp afterwards.
	EXPECT_EQ(quarn::d3d_device->sampler_state(0, D3DSAMP_ADDRESSU), DWORD(D3DTADDRESS_CLAMP)) << "only that flush";
	EXPECT_EQ(quarn::d3d_device->sampler_state(0, D3DSAMP_ADDRESSV), DWORD(D3DTADDRESS_CLAMP));
	EXPECT_FALSE(vc->is_started());
	// end() also clears the repeat flag for the next run.
	EXPECT_FALSE(vc->get_repeat());

	// Untextured vertices pending stay across start(false).
	vc->start(false);
	SDL_Color c[3] = {quarn::white, quarn::white, quarn::white};
	vc->cache(c, {0, 0}, {1, 0}, {1, 1});
	// A second untextured start neither draws nor drops the pending triangle.
	vc->start(false);
	EXPECT_EQ(vc->get_vertex_count(), 3);
	vc->end();
	EXPECT_EQ(draws(), before + 4);

	// Nothing pending: a game's shader stays current.
	quarn::current_shader = quarn::model_shader;
	// A run with nothing pending draws nothing and leaves the current shader alone.
	vc->start(sheet);
	vc->end();
	EXPECT_EQ(quarn::current_shader, quarn::model_shader);
	quarn::current_shader = quarn::default_shader;
	// Restores the shader state that later tests expect.
	quarn::default_shader->use();

	// A lost device draws nothing; the run is still cleared.
	gfx_context.d3d_lost = true;
	vc->start(sheet);
	vc->cache(white4, {0, 0}, {4, 4}, {0, 0}, {4, 4}, 0);
	vc->end();
	gfx_context.d3d_lost = false;
	EXPECT_EQ(draws(), before + 4);
	// Even though nothing is drawn, the pending vertices are dropped and the run is closed.
	EXPECT_EQ(vc->get_vertex_count(), 0);
	EXPECT_FALSE(vc->is_started());
}

TEST_F(Cache, ImmediateArraysDrawAfterThePendingRunWhichStaysOpen)
{
	start_on("-opengl");
	Image *sheet = pixel_image(8, 8);
	// Three ready-made vertices whose x values are 7, 8 and 9 and whose alpha is 1.
	float mine[3 * 12] = {};
	for (int n = 0; n < 3; n++) {
		mine[n * 12] = float(n + 7);
		mine[n * 12 + 11] = 1.0f;
	}
	size_t before = draws();

	// Not started: nothing drawn, nothing changed.
	vc->cache(white4, {0, 0}, {4, 4}, {0, 0}, {4, 4}, 0);
	// With no run started, the immediate call draws nothing and leaves the six pending vertices in
	// place.
	vc->cache_3d_immediate(mine, 1);
	EXPECT_EQ(draws(), before);
	EXPECT_EQ(vc->get_vertex_count(), 6);
	vc->reset();

	vc->start(sheet);
	vc->cache(white4, {0, 0}, {4, 4}, {0, 0}, {4, 4}, 0);
	// The immediate call first flushes the pending quad as its own draw, then draws the caller's
	// triangle with the run's texture still bound.
	vc->cache_3d_immediate(mine, 1);
	ASSERT_EQ(draws(), before + 2);
	const std::vector<d3d9::Draw> &all = quarn::d3d_device->draws();
	EXPECT_EQ(all[before].primitives, 2u) << "the pending quad first";
	EXPECT_EQ(all[before + 1].primitives, 1u);
	// Float 0 of vertex 2 is its x, which is 9.
	EXPECT_EQ(all[before + 1].vertex_float(2, 0), 9.0f);
	EXPECT_EQ(all[before + 1].textures.at(0), sheet->internal_data->video_texture);
	EXPECT_TRUE(vc->is_started());
	EXPECT_EQ(vc->get_image(), sheet);
	EXPECT_EQ(vc->get_vertex_count(), 0);
	// The cache keeps its own array and does not take over the caller's.
	EXPECT_NE(vc->get_vertices(), mine);
	vc->end();
}

// Three vertices a triangle: these counts overflow an int, or need a capacity
// beyond one, so each is refused before anything is allocated or drawn.
const int counts_beyond[] = {715827883, 1431655766, INT_MAX};

TEST_F(Cache, TriangleCountsBeyondAnIntAreRefusedAndNegativeOnesAddNothing)
{
	for (const char *back_end : {"+opengl", "-opengl"}) {
		start_on(back_end);
		std::string where = back_end;
		float mine[3 * 12] = {};
		std::vector<float> positions = {0, 0, 0, 1, 0, 0, 1, 1, 0};
		std::vector<int> indices = {0, 1, 2};
		vc->start(false);
		vc->cache(white4, {0, 0}, {0, 0}, {0, 0}, {4, 4}, 0);
		const float *own = vc->get_vertices();
		// Only the Direct3D device records draws, so the OpenGL pass never reads this value.
		size_t before = quarn::opengl ? 0 : draws();

		std::vector<int> refused(std::begin(counts_beyond), std::end(counts_beyond));
		// 2,147,483,646 vertices count as an int, but growing to them would not.
		refused.push_back(715827882);
		// For each count, the refusal leaves the six pending vertices, the capacity of 1024 and
		// the same array in place. For example, 715827883 triangles times 3 is 2,147,483,649,
		// which is past INT_MAX.
		for (int triangles : refused) {
			try {
				vc->cache_3d(quarn::white, positions.data(), indices.data(), nullptr, nullptr, nullptr, triangles);
				ADD_FAILURE() << where << " cache_3d of " << triangles;
			}
			catch (util::MemoryError &e) {
				EXPECT_EQ(e.error_message, "Memory error: out of memory in maybe_resize_cache");
			}
			EXPECT_EQ(vc->get_vertex_count(), 6) << where << " " << triangles;
			EXPECT_EQ(vc->get_capacity(), 1024) << where << " " << triangles;
			EXPECT_EQ(vc->get_vertices(), own);
		}
		// The immediate path throws for these counts before drawing anything, including the quad
		// already pending.
		for (int triangles : counts_beyond) {
			EXPECT_THROW(vc->cache_3d_immediate(mine, triangles), util::MemoryError) << where << " " << triangles;
			EXPECT_EQ(vc->get_vertex_count(), 6) << where << " the pending quad is not drawn";
			EXPECT_EQ(vc->get_vertices(), own);
		}
		if (!quarn::opengl) {
			EXPECT_EQ(draws(), before);
		}

		// Negative counts neither throw nor add vertices.
		for (int triangles : {-1, INT_MIN}) {
			vc->cache_3d(quarn::white, positions.data(), indices.data(), nullptr, nullptr, nullptr, triangles);
			EXPECT_EQ(vc->get_vertex_count(), 6) << where << " " << triangles;
		}
		// A negative count is none: the pending quad is drawn, nothing after it.
		vc->cache_3d_immediate(mine, -1);
		EXPECT_EQ(vc->get_vertex_count(), 0);
		EXPECT_EQ(vc->get_vertices(), own);
		EXPECT_TRUE(vc->is_started());
		if (quarn::opengl) {
			EXPECT_EQ(gfx::glGetError_ptr(), GLenum(GL_NO_ERROR)) << "no negative count reached the draw";
		}
		else {
			ASSERT_EQ(draws(), before + 1);
			EXPECT_EQ(quarn::d3d_device->draws().back().primitives, 2u);
		}
		// With nothing pending, INT_MIN draws nothing at all.
		vc->cache_3d_immediate(mine, INT_MIN);
		if (!quarn::opengl) {
			EXPECT_EQ(draws(), before + 1);
		}
		vc->end();
		stop();
	}
}

TEST_F(Cache, CachesByIdAndASingletonThatComesBack)
{
	Vertex_Cache::destroy();
	// Destroying when there is no instance is harmless; the second call finds nothing to free.
	Vertex_Cache::destroy();
	start_on("+opengl");
	EXPECT_EQ(vc->get_current_cache(), 0u);
	vc->start(false);
	// Cache 5 is separate from cache 0. It starts empty and not started, and it does not inherit
	// cache 0's run.
	vc->select_cache(5);
	EXPECT_EQ(vc->get_current_cache(), 5u);
	EXPECT_FALSE(vc->is_started());
	EXPECT_EQ(vc->get_capacity(), 0);
	vc->select_cache(0);
	// Going back to cache 0 restores the started run it was left with.
	EXPECT_TRUE(vc->is_started());
	vc->reset();

	stop();
	EXPECT_EQ(Vertex_Cache::v, nullptr);
	start_on("+opengl");
	// After a stop and a new start, a fresh cache is empty and not started.
	EXPECT_EQ(vc->get_capacity(), 0);
	EXPECT_FALSE(vc->is_started());
}
