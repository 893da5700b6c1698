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

namespace {

class Images_D3D : public D3D9_Test {
protected:
	void SetUp() override
	{
		D3D9_Test::SetUp();
		quarn::opengl = false;
		quarn::d3d_device = device;
		quarn::real_screen_size = {64, 32};
		quarn::current_shader = nullptr;
		gfx::internal::gfx_context.d3d_lost = false;
		ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &gfx::internal::gfx_context.render_target),
			D3D_OK);
		gfx::internal::gfx_context.depth_stencil_buffer = nullptr;
		gfx::Shader::static_start();
		Image::static_start();
	}

	void TearDown() override
	{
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
		device->SetDepthStencilSurface(nullptr);
		quarn::d3d_device = nullptr;
		D3D9_Test::TearDown();
	}

	static D3DSURFACE_DESC desc_of(IDirect3DTexture9 *texture)
	{
		D3DSURFACE_DESC desc = {};
		texture->GetLevelDesc(0, &desc);
		return desc;
	}

	// The engine pixel at device row y, column x.
	static Pixels device_pixel(IDirect3DTexture9 *texture, UINT x, UINT y)
	{
		D3DCOLOR c = texture->level0()->pixel(x, y);
		return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)};
	}

	test::Configuration configuration;
};

} // namespace

TEST_F(Images_D3D, DrawnTexturesAreManagedAndStoredInOrder)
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
	record->upload(p.rgba.data());
	EXPECT_EQ(record->video_texture, texture);
	EXPECT_EQ(Image::d3d_video_texture_count, 1);
}

TEST_F(Images_D3D, DepthSurfacesCoverTheDrawableAtLeast)
{
	struct Case {
		util::Size<int> texture;
		bool depth, stencil;
		UINT w, h;
		D3DFORMAT format;
	};
	const Case cases[] = {
		{{3, 2}, true, false, 64, 32, D3DFMT_D16},
		{{64, 32}, true, true, 64, 32, D3DFMT_D24S8},
		{{128, 64}, true, false, 128, 64, D3DFMT_D16},
		{{128, 16}, true, false, 64, 32, D3DFMT_D16},
	};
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

TEST_F(Images_D3D, DeviceResetsKeepManagedTextures)
{
	Picture p = test::asymmetric();
	test::Served_Data data({{"gfx/images/x.png", test::png_file(p)}});
	Image image("x.png");
	IDirect3DTexture9 *texture = image.internal_data->video_texture;
	ASSERT_NE(texture, nullptr);

	Image::release_all(false);
	EXPECT_EQ(image.internal_data->video_texture, texture);
	Image::reload_all(false);
	EXPECT_EQ(image.internal_data->video_texture, texture) << "nothing is read again";

	Image::release_all(true);
	EXPECT_EQ(image.internal_data->video_texture, nullptr);
	EXPECT_EQ(Image::d3d_video_texture_count, 0);
	Image::reload_all(true);
	ASSERT_NE(image.internal_data->video_texture, nullptr);
	EXPECT_EQ(device_pixel(image.internal_data->video_texture, 0, 1), test::premultiplied(Pixels(p.rgba.begin(), p.rgba.begin() + 4)));
	EXPECT_EQ(Image::d3d_video_texture_count, 1);

	// The Direct3D counters are logged under Direct3D only.
	test::Stdout_Capture capture;
	int level = quarn::error_level;
	quarn::error_level = 3;
	Image::audit();
	quarn::error_level = level;
	std::string out = capture.stop();
	EXPECT_NE(out.find("d3d_video_texture_count=1\n"), std::string::npos) << out;
}

TEST_F(Images_D3D, TheBackBufferIsReadThroughACopyAndNeverPastIt)
{
	device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 10, 20, 30), 1.0f, 0);
	RECT corner = {63, 31, 64, 32};
	device->Clear(1, &corner, D3DCLEAR_TARGET, D3DCOLOR_ARGB(0, 200, 100, 50), 1.0f, 0);

	int w = 0, h = 0;
	Pixels whole = test::buffer_of(Image::read_backbuffer(true, &w, &h), 64 * 32 * 4);
	EXPECT_EQ(w, 64);
	EXPECT_EQ(h, 32);
	EXPECT_EQ(Pixels(whole.begin(), whole.begin() + 4), (Pixels{10, 20, 30, 255}));
	EXPECT_EQ(Pixels(whole.end() - 4, whole.end()), (Pixels{200, 100, 50, 255})) << "top row first";

	// A game area that runs off the surface: what lies beyond stays empty.
	quarn::screen_offset = {62, 30};
	quarn::screen_size = {2, 2};
	quarn::scale = 2.0f;
	Pixels area = test::buffer_of(Image::read_backbuffer(false, &w, &h), 4 * 4 * 4);
	EXPECT_EQ(w, 4);
	EXPECT_EQ(h, 4);
	EXPECT_EQ(Pixels(area.begin(), area.begin() + 4), (Pixels{10, 20, 30, 255}));
	EXPECT_EQ(Pixels(area.begin() + 4 + 16, area.begin() + 8 + 16), (Pixels{200, 100, 50, 255}));
	EXPECT_EQ(Pixels(area.begin() + 8, area.begin() + 12), Pixels(4, 0));
	EXPECT_EQ(Pixels(area.begin() + 32, area.begin() + 36), Pixels(4, 0));
}
