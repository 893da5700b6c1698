// The cases of images that both back ends have, on each of them.
#include <gtest/gtest.h>

#include <cstdint>

#include "back_ends.h"
#include "images_support.h"
#include "qel/core/quarn.h"
#include "qel/gfx/image.h"
#include "qel/gfx/shader.h"

using namespace qel;
using gfx::Image;
using test::Picture;
using test::Pixels;
using test::desc_of;
using test::device_pixel;

namespace {

// Runs on each back end. SetUp fixes nearest filtering, a 64 by 32 screen and no shader, and under
// Direct3D takes the back buffer as the context's render target before the shader and image
// statics start. TearDown requires every image to be gone and no framebuffer or Direct3D resource
// left, then gives back the back buffer.
class Images : public test::Back_End_Test {
	test::Image_Switches image_switches;

protected:
	void SetUp() override
	{
		Back_End_Test::SetUp();
		// A fatal failure in the base set-up leaves no back end to set up.
		if (HasFatalFailure()) {
			return;
		}
		quarn::linear_filtering = false;
		quarn::real_screen_size = {64, 32};
		quarn::current_shader = nullptr;
		if (!opengl()) {
			// GetBackBuffer adds a reference, which TearDown releases.
			ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &gfx::internal::gfx_context.render_target),
				D3D_OK);
			gfx::internal::gfx_context.depth_stencil_buffer = nullptr;
		}
		gfx::Shader::static_start();
		Image::static_start();
	}

	void TearDown() override
	{
		// Each test must destroy every image it made.
		EXPECT_TRUE(Image::loaded_images.empty());
		if (opengl()) {
			EXPECT_EQ(gfx::bound_fbo, 0u);
		}
		else {
			EXPECT_EQ(Image::d3d_video_texture_count, 0);
			EXPECT_EQ(Image::d3d_system_texture_count, 0);
			EXPECT_EQ(Image::d3d_depth_buffer_count, 0);
			EXPECT_EQ(Image::d3d_surface_level_count, 0);
			// A reference to the global, so setting it to null also clears the context.
			IDirect3DSurface9 *&back = gfx::internal::gfx_context.render_target;
			if (back) {
				back->Release();
				back = nullptr;
			}
			device->SetDepthStencilSurface(nullptr);
		}
		quarn::current_shader = nullptr;
		Back_End_Test::TearDown();
	}

	static Pixels texture_of(Image &image)
	{
		util::Size<int> s = image.internal_data->size;
		// buffer_of takes w * h * 4 bytes from what read_texture returns.
		return test::buffer_of(Image::read_texture(&image), size_t(s.w) * s.h * 4);
	}

	template <typename F> static F gl(const char *name)
	{
		return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
	}

	static GLint get_integer(GLenum what)
	{
		// Four slots fit queries that return four values, and -1 makes a value left unwritten
		// stand out.
		GLint value[4] = {-1, -1, -1, -1};
		gl<decltype(&glGetIntegerv)>("glGetIntegerv")(what, value);
		return value[0];
	}

	test::Configuration configuration;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(BackEnds, Images, ::testing::Values(test::Back_End::opengl, test::Back_End::direct3d),
	test::back_end_name);

TEST_P(Images, TargetsUploadAndReadBackAnAsymmetricPicture)
{
	Picture p = test::asymmetric();
	Image target({3, 2}, p.rgba.data());
	Image::Internal *record = target.internal_data;
	EXPECT_FALSE(target.flipped);
	EXPECT_TRUE(record->is_target);
	EXPECT_TRUE(record->alpha_present);
	// Reading back gives the uploaded bytes unchanged.
	EXPECT_EQ(texture_of(target), p.rgba);

	if (opengl()) {
		EXPECT_NE(record->fbo, 0u);
		EXPECT_NE(record->depth_renderbuffer, 0u);

		// Nearest filtering, clamped at the edges.
		GLint value = 0;
		auto parameter = gl<decltype(&glGetTexParameteriv)>("glGetTexParameteriv");
		gfx::glBindTexture_ptr(GL_TEXTURE_2D, target.get_opengl_texture());
		for (GLenum name : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER}) {
			parameter(GL_TEXTURE_2D, name, &value);
			EXPECT_EQ(value, GL_NEAREST);
		}
		parameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
		EXPECT_EQ(value, GL_CLAMP_TO_EDGE);

		// A second upload to the same record makes nothing.
		GLuint texture = target.get_opengl_texture();
		// 24 bytes is 3 * 2 pixels of 4 bytes.
		Pixels other(24, 7);
		record->upload(other.data());
		EXPECT_EQ(target.get_opengl_texture(), texture);
		// The second upload leaves both the texture name and its pixels as they were.
		EXPECT_EQ(texture_of(target), p.rgba);

		Image::create_depth_buffer = false;
		Image plain(util::Size<int>{3, 2});
		EXPECT_EQ(plain.internal_data->depth_renderbuffer, 0u);
		Image::create_depth_buffer = true;
		Image::create_stencil_buffer = true;
		Image stencilled(util::Size<int>{3, 2});
		EXPECT_TRUE(stencilled.internal_data->with_stencil_buffer);
		// Making targets leaves the default framebuffer bound.
		EXPECT_EQ(get_integer(GL_FRAMEBUFFER_BINDING), 0);
	}
	else {
		ASSERT_NE(record->video_texture, nullptr);
		ASSERT_NE(record->system_texture, nullptr);
		EXPECT_EQ(desc_of(record->video_texture).Pool, D3DPOOL_DEFAULT);
		EXPECT_EQ(desc_of(record->video_texture).Usage, D3DUSAGE_RENDERTARGET);
		EXPECT_EQ(desc_of(record->system_texture).Pool, D3DPOOL_SYSTEMMEM);
		EXPECT_EQ(Image::d3d_video_texture_count, 1);
		EXPECT_EQ(Image::d3d_system_texture_count, 1);

		// Targets are drawn top row first in memory: the last stored row goes
		// first, and reading back gives the stored order again.
		EXPECT_EQ(device_pixel(record->video_texture, 0, 0), Pixels(p.rgba.begin() + 12, p.rgba.begin() + 16));
		EXPECT_EQ(device_pixel(record->video_texture, 0, 1), Pixels(p.rgba.begin(), p.rgba.begin() + 4));

		Image undefined({3, 2}, nullptr);
		EXPECT_NE(undefined.internal_data->video_texture, nullptr) << "made, with nothing copied";
	}

	Image cleared(util::Size<int>{3, 2});
	// A target given only a size reads back as all zero.
	EXPECT_EQ(texture_of(cleared), Pixels(24, 0));
}

TEST_P(Images, DrawingGoesIntoTheTargetAndBack)
{
	Image target(util::Size<int>{3, 2});
	IDirect3DSurface9 *back = gfx::internal::gfx_context.render_target;
	target.set_target();
	Image::Internal *record = target.internal_data;

	// (0, 0) is the top-left corner, (w, h) the bottom-right one.
	glm::vec4 top_left = gfx::internal::proj * gfx::internal::modelview * glm::vec4(0, 0, 0, 1);
	glm::vec4 bottom_right = gfx::internal::proj * glm::vec4(3, 2, 0, 1);
	// The projection sends (0, 0) to (-1, 1) and (3, 2) to (1, -1), so y grows downward.
	EXPECT_FLOAT_EQ(top_left.x, -1.0f);
	EXPECT_FLOAT_EQ(top_left.y, 1.0f);
	EXPECT_FLOAT_EQ(bottom_right.x, 1.0f);
	EXPECT_FLOAT_EQ(bottom_right.y, -1.0f);

	Pixels expected;
	if (opengl()) {
		EXPECT_EQ(gfx::bound_fbo, record->fbo);
		EXPECT_EQ(get_integer(GL_FRAMEBUFFER_BINDING), GLint(record->fbo));
		GLint viewport[4];
		gl<decltype(&glGetIntegerv)>("glGetIntegerv")(GL_VIEWPORT, viewport);
		EXPECT_EQ(viewport[2], 3);
		EXPECT_EQ(viewport[3], 2);
		EXPECT_EQ(get_integer(GL_SCISSOR_TEST), GL_FALSE);

		gfx::glClearColor_ptr(0.0f, 0.0f, 1.0f, 1.0f);
		gfx::glClear_ptr(GL_COLOR_BUFFER_BIT);
		target.release_target();
		EXPECT_EQ(gfx::bound_fbo, 0u);
		EXPECT_EQ(get_integer(GL_FRAMEBUFFER_BINDING), 0);
		for (int i = 0; i < 6; i++) {
			expected.insert(expected.end(), {0, 0, 255, 255});
		}
	}
	else {
		ASSERT_NE(record->render_target, nullptr);
		// While the target is set, the context holds no render target of its own.
		EXPECT_EQ(gfx::internal::gfx_context.render_target, nullptr);
		EXPECT_EQ(device->render_target(), record->render_target);
		EXPECT_EQ(device->render_target(), record->video_texture->level0());
		EXPECT_EQ(device->depth_stencil_surface(), record->depth_stencil_buffer);
		EXPECT_EQ(gfx::bound_depth_buffer, record->depth_stencil_buffer);
		EXPECT_TRUE(gfx::depth_buffer_bound);
		EXPECT_EQ(device->viewport().Width, 3u);
		EXPECT_EQ(device->viewport().Height, 2u);
		EXPECT_EQ(device->render_state(D3DRS_SCISSORTESTENABLE), 0u);
		// Exactly one surface level is held for the target.
		EXPECT_EQ(Image::d3d_surface_level_count, 1);

		// Blue everywhere, red on the picture's top row.
		device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 255), 1.0f, 0);
		RECT top = {0, 0, 3, 1};
		device->Clear(1, &top, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 255, 0, 0), 1.0f, 0);
		target.release_target();
		// Releasing the target also gives its surface level back.
		EXPECT_EQ(record->render_target, nullptr);
		EXPECT_EQ(Image::d3d_surface_level_count, 0);
		EXPECT_EQ(gfx::internal::gfx_context.render_target, back);
		EXPECT_EQ(device->render_target(), back);
		for (int i = 0; i < 3; i++) {
			expected.insert(expected.end(), {0, 0, 255, 255});
		}
		for (int i = 0; i < 3; i++) {
			expected.insert(expected.end(), {255, 0, 0, 255});
		}
	}
	// Texture reads give the stored order, bottom row first, so the red top row comes last.
	EXPECT_EQ(texture_of(target), expected) << "as OpenGL reads it";
}

// After a loss file textures are given up and read again, from where they
// were first read: every time under OpenGL, only on a full release under
// Direct3D, whose managed textures survive a reset.
TEST_P(Images, FileTexturesAreReloadedAfterALossFromWhereTheyWereRead)
{
	test::Temp_Dir dir;
	Picture p = test::asymmetric();
	test::write_file(dir / "x.tga", test::tga_file(p));
	// keep_data makes the image keep its loaded pixels after upload.
	Image::keep_data = true;
	Image image(dir / "x.tga", false, true);
	EXPECT_EQ(image.filename, dir / "x.tga");
	ASSERT_NE(image.get_loaded_data(), nullptr);
	unsigned char *kept = image.get_loaded_data();
	// The kept copy is stored bottom row first, with premultiplied colours.
	const Pixels stored = test::premultiplied(test::bottom_up(p));
	EXPECT_EQ(Pixels(kept, kept + 24), stored);

	// The texture's name and its pixels in stored order.
	auto texture = [&]() -> uintptr_t {
		return opengl() ? image.get_opengl_texture() : reinterpret_cast<uintptr_t>(image.internal_data->video_texture);
	};
	auto pixels = [&]() {
		if (opengl()) {
			return texture_of(image);
		}
		Pixels rows;
		// Under Direct3D the pixels are read from the device texture, row 0 first.
		for (UINT y = 0; y < 2; y++) {
			for (UINT x = 0; x < 3; x++) {
				Pixels pixel = device_pixel(image.internal_data->video_texture, x, y);
				rows.insert(rows.end(), pixel.begin(), pixel.end());
			}
		}
		return rows;
	};
	uintptr_t first = texture();
	ASSERT_NE(first, 0u);

	// A partial release: under OpenGL the texture goes, under Direct3D it stays.
	Image::release_all(false);
	if (opengl()) {
		EXPECT_EQ(texture(), 0u);
	}
	else {
		EXPECT_EQ(texture(), first) << "managed textures survive a reset";
	}
	Image::reload_all(false);
	EXPECT_NE(texture(), 0u);
	if (!opengl()) {
		EXPECT_EQ(texture(), first) << "nothing is read again";
	}
	// A reload uses the file's pixels again, leaving the kept pointer unchanged.
	EXPECT_EQ(image.get_loaded_data(), kept) << "a reload keeps no new pixels";
	EXPECT_EQ(pixels(), stored);

	// A full release drops the texture on both back ends.
	Image::release_all(true);
	EXPECT_EQ(texture(), 0u);
	EXPECT_EQ(Image::d3d_video_texture_count, 0);
	Image::reload_all(true);
	ASSERT_NE(texture(), 0u);
	EXPECT_EQ(pixels(), stored);
	// The Direct3D counter does not move under OpenGL.
	EXPECT_EQ(Image::d3d_video_texture_count, opengl() ? 0 : 1);

	// The Direct3D counters are logged under Direct3D only.
	test::Stdout_Capture capture;
	int level = quarn::error_level;
	// Level 3 makes audit print; the old level is restored before the capture ends.
	quarn::error_level = 3;
	Image::audit();
	quarn::error_level = level;
	std::string out = capture.stop();
	if (opengl()) {
		EXPECT_EQ(out, "");
	}
	else {
		EXPECT_NE(out.find("d3d_video_texture_count=1\n"), std::string::npos) << out;
	}

	image.destroy_data();
	EXPECT_EQ(image.get_loaded_data(), nullptr);
}

// The whole drawable or the game area (scale products truncated), top row
// first. The Direct3D back buffer is read through a system copy, and what
// of the area lies off it stays empty.
TEST_P(Images, TheBackBufferIsReadTopRowFirst)
{
	const Pixels colour = {10, 20, 30, 255};
	const Pixels corner = {200, 100, 50, 255};
	if (opengl()) {
		gfx::glClearColor_ptr(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1.0f);
		gfx::glClear_ptr(GL_COLOR_BUFFER_BIT);
	}
	else {
		device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 10, 20, 30), 1.0f, 0);
		RECT bottom_right = {63, 31, 64, 32};
		device->Clear(1, &bottom_right, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 200, 100, 50), 1.0f, 0);
	}
	int w = 0, h = 0;
	// true reads the whole 64 by 32 drawable.
	Pixels whole = test::buffer_of(Image::read_backbuffer(true, &w, &h), 64 * 32 * 4);
	EXPECT_EQ(w, 64);
	EXPECT_EQ(h, 32);
	EXPECT_EQ(Pixels(whole.begin(), whole.begin() + 4), colour);
	if (opengl()) {
		Pixels all;
		for (int i = 0; i < 64 * 32; i++) {
			all.insert(all.end(), colour.begin(), colour.end());
		}
		EXPECT_EQ(whole, all);
	}
	else {
		// The corner cleared at (63, 31) ends the buffer, so row 0 is the top.
		EXPECT_EQ(Pixels(whole.end() - 4, whole.end()), corner) << "top row first";
	}

	struct Area {
		util::Point<int> offset;
		util::Size<int> size;
		float scale;
		int w, h;
	};
	// OpenGL: 4 by 2 at scale 2.5, truncated; Direct3D: an area that runs
	// off the surface.
	const Area area = opengl() ? Area{{1, 1}, {4, 2}, 2.5f, 10, 5} : Area{{62, 30}, {2, 2}, 2.0f, 4, 4};
	quarn::screen_offset = area.offset;
	quarn::screen_size = area.size;
	quarn::scale = area.scale;
	Pixels game = test::buffer_of(Image::read_backbuffer(false, &w, &h), size_t(area.w) * area.h * 4);
	EXPECT_EQ(w, area.w);
	EXPECT_EQ(h, area.h);
	EXPECT_EQ(Pixels(game.begin(), game.begin() + 4), colour);
	// Null w and h are accepted, and the buffer is freed with delete[].
	delete[] Image::read_backbuffer(false, nullptr, nullptr);

	if (opengl()) {
		// Rows come out top first: the framebuffer bound is what is read, and a
		// target of known rows stands in for a drawn frame (llvmpipe draws, even
		// scissored clears, leak inside Mesa under LeakSanitizer).
		Picture p = test::asymmetric();
		Image target({3, 2}, p.rgba.data());
		target.set_target();
		// The drawable is made the target's size so the whole read covers it exactly.
		quarn::real_screen_size = {3, 2};
		Pixels frame = test::buffer_of(Image::read_backbuffer(true, &w, &h), 24);
		target.release_target();
		// Top row first, the frame holds the stored rows in reverse order.
		EXPECT_EQ(frame, test::bottom_up(p.rgba, 3, 2));
	}
	else {
		// Rows are 16 bytes: area pixel (1, 1) is surface pixel (63, 31), the corner. Pixel (2, 0)
		// lies at surface x 64 and pixel (0, 2) at surface y 32, both off the surface, so they
		// stay zero.
		EXPECT_EQ(Pixels(game.begin() + 4 + 16, game.begin() + 8 + 16), corner);
		EXPECT_EQ(Pixels(game.begin() + 8, game.begin() + 12), Pixels(4, 0));
		EXPECT_EQ(Pixels(game.begin() + 32, game.begin() + 36), Pixels(4, 0));
	}
}
