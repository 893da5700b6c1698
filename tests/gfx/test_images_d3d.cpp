// Images on the Direct3D stand-in: managed and default-pool textures, system
// copies, depth surfaces, render-target switches and reading back.
#include <cstring>

#include "d3d9_fixture.h"
#include "gfx/context.h"
#include "images_support.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/gfx/gfx.h"
#include "qel/gfx/image.h"
#include "qel/gfx/shader.h"

using namespace qel;
using gfx::Image;
using test::Picture;
using test::Pixels;
using test::desc_of;
using test::device_pixel;

namespace {

class ImagesD3D : public D3D9Test {
protected:
	void SetUp() override
	{
		D3D9Test::SetUp();
		quarn::opengl = false;
		quarn::d3d_device = device;
		quarn::real_screen_size = {64, 32};
		quarn::current_shader = nullptr;
		gfx::internal::gfx_context.d3d_lost = false;
		// GetBackBuffer adds a reference to the surface it returns, which is why TearDown releases
		// render_target and sets it to null.
		ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &gfx::internal::gfx_context.render_target),
			D3D_OK);
		gfx::internal::gfx_context.depth_stencil_buffer = nullptr;
		gfx::Shader::static_start();
		Image::static_start();
	}

	void TearDown() override
	{
		// These checks run before anything is released here. Each test must therefore release or
		// destroy every image it made, and a texture or depth surface left alive shows up as a
		// non-zero count.
		EXPECT_TRUE(Image::loaded_images.empty());
		EXPECT_EQ(Image::d3d_video_texture_count, 0);
		EXPECT_EQ(Image::d3d_system_texture_count, 0);
		EXPECT_EQ(Image::d3d_depth_buffer_count, 0);
		EXPECT_EQ(Image::d3d_surface_level_count, 0);
		IDirect3DSurface9 *&back = gfx::internal::gfx_context.render_target;
		if (back) {
			back->Release();
			back = nullptr;
		}
		// Clears the depth surface binding a test may have left on the device before the fixture
		// shuts the device down.
		device->SetDepthStencilSurface(nullptr);
		quarn::d3d_device = nullptr;
		D3D9Test::TearDown();
	}

	test::Configuration configuration;
};

} // namespace

TEST_F(ImagesD3D, DrawnTexturesAreManagedAndStoredInOrder)
{
	Picture p = test::asymmetric();
	Image image(p.rgba.data(), {3, 2}, false);
	Image::Internal *record = image.internal_data;
	EXPECT_EQ(desc_of(record->video_texture).Pool, D3DPOOL_MANAGED);
	EXPECT_EQ(desc_of(record->video_texture).Format, D3DFMT_A8R8G8B8);
	EXPECT_EQ(record->system_texture, nullptr);
	EXPECT_EQ(record->depth_stencil_buffer, nullptr);
	for (UINT y = 0; y < 2; y++) {
		for (UINT x = 0; x < 3; x++) {
			size_t i = (y * 3 + x) * 4;
			EXPECT_EQ(device_pixel(record->video_texture, x, y), Pixels(p.rgba.begin() + i, p.rgba.begin() + i + 4));
		}
	}
	IDirect3DTexture9 *texture = record->video_texture;
	// Uploading again into an existing record writes into the same managed texture. The unchanged
	// pointer and a count still at 1 show that no second texture was made.
	record->upload(p.rgba.data());
	EXPECT_EQ(record->video_texture, texture);
	EXPECT_EQ(Image::d3d_video_texture_count, 1);
}

TEST_F(ImagesD3D, DepthSurfacesCoverTheDrawableAtLeast)
{
	struct Case {
		util::Size<int> texture;
		bool depth, stencil;
		UINT w, h;
		D3DFORMAT format;
	};
	// The depth surface's size is traced per case. The 3 by 2 and 128 by 16 targets both get the
	// 64 by 32 screen size, because 128 by 16 is wider but not taller. The 128 by 64 target,
	// larger in both dimensions, gets its own size. Asking for a stencil switches the format from
	// D16 to D24S8.
	const Case cases[] = {
		{{3, 2}, true, false, 64, 32, D3DFMT_D16},
		{{64, 32}, true, true, 64, 32, D3DFMT_D24S8},
		{{128, 64}, true, false, 128, 64, D3DFMT_D16},
		{{128, 16}, true, false, 64, 32, D3DFMT_D16},
	};
	// A back-buffer depth surface is installed first, so that each case can check that making a
	// target binds it again afterwards.
	IDirect3DSurface9 *back_depth = nullptr;
	ASSERT_EQ(device->CreateDepthStencilSurface(64, 32, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, 1, &back_depth, nullptr),
		D3D_OK);
	gfx::internal::gfx_context.depth_stencil_buffer = back_depth;
	device->SetDepthStencilSurface(back_depth);
	for (const Case &c : cases) {
		Image::create_depth_buffer = c.depth;
		Image::create_stencil_buffer = c.stencil;
		Image target(c.texture);
		IDirect3DSurface9 *depth = target.internal_data->depth_stencil_buffer;
		ASSERT_NE(depth, nullptr);
		D3DSURFACE_DESC desc;
		depth->GetDesc(&desc);
		EXPECT_EQ(desc.Width, c.w) << c.texture.w << "x" << c.texture.h;
		EXPECT_EQ(desc.Height, c.h);
		EXPECT_EQ(desc.Format, c.format);
		EXPECT_EQ(depth->depth(0, 0), 1.0f);
		// The count stays at 1 across passes because each pass's target is destroyed at the end of
		// its loop body, before the next one is made.
		EXPECT_EQ(Image::d3d_depth_buffer_count, 1);
		// Every new target puts the back buffer's depth surface back.
		EXPECT_EQ(device->depth_stencil_surface(), back_depth);
	}
	Image::create_depth_buffer = false;
	Image plain(util::Size<int>{3, 2});
	EXPECT_EQ(plain.internal_data->depth_stencil_buffer, nullptr);
	plain.release();
	device->SetDepthStencilSurface(nullptr);
	back_depth->Release();
	gfx::internal::gfx_context.depth_stencil_buffer = nullptr;

	// A depth surface the device refuses: the error, and nothing left.
	Image::create_depth_buffer = true;
	quarn::real_screen_size = {100000, 100000};
	try {
		Image target(util::Size<int>{3, 2});
		ADD_FAILURE();
	}
	catch (util::Error &e) {
		EXPECT_EQ(e.error_message, "CreateDepthStencilSurface failed");
	}
}
