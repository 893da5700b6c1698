#ifndef QEL_TEST_D3D9_FIXTURE_H
#define QEL_TEST_D3D9_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "d3d9/d3d9.h"
#include "engine_state.h"

namespace test {

// A windowed device's parameters on the given window.
inline D3DPRESENT_PARAMETERS windowed_parameters(SDL_Window *window, UINT w, UINT h)
{
	D3DPRESENT_PARAMETERS p = {};
	p.BackBufferWidth = w;
	p.BackBufferHeight = h;
	p.BackBufferFormat = D3DFMT_UNKNOWN;
	p.BackBufferCount = 1;
	p.SwapEffect = D3DSWAPEFFECT_DISCARD;
	p.hDeviceWindow = window;
	p.Windowed = 1;
	p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
	return p;
}

inline D3DSURFACE_DESC desc_of(IDirect3DTexture9 *texture)
{
	D3DSURFACE_DESC desc = {};
	texture->GetLevelDesc(0, &desc);
	return desc;
}

// The engine pixel (red, green, blue, alpha) at device row y, column x.
inline std::vector<uint8_t> device_pixel(IDirect3DTexture9 *texture, UINT x, UINT y)
{
	D3DCOLOR c = texture->level0()->pixel(x, y);
	return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24)};
}

// Releases the device and the interface, each the last reference, and
// checks that no object of the stand-in is left.
inline void release_stand_in(IDirect3DDevice9 *device, IDirect3D9 *d3d)
{
	if (device) {
		EXPECT_EQ(device->Release(), 0u);
	}
	if (d3d) {
		EXPECT_EQ(d3d->Release(), 0u);
	}
	EXPECT_TRUE(d3d9::live_objects().empty()) << d3d9::live_objects()[0];
}

} // namespace test

// A hidden window with a windowed 64 by 32 device on it; every object of
// the stand-in must be gone when the test ends.
class D3D9Test : public ::testing::Test {
	test::Engine_State engine_state;

protected:
	void SetUp() override
	{
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
		window = SDL_CreateWindow("d3d9", 0, 0, 64, 32, SDL_WINDOW_HIDDEN);
		ASSERT_NE(window, nullptr) << SDL_GetError();
		d3d = Direct3DCreate9(D3D_SDK_VERSION);
		ASSERT_NE(d3d, nullptr);
		pp = windowed(64, 32);
		ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
			D3D_OK);
	}

	void TearDown() override
	{
		test::release_stand_in(device, d3d);
		if (window) {
			SDL_DestroyWindow(window);
		}
		SDL_Quit();
	}

	D3DPRESENT_PARAMETERS windowed(UINT w, UINT h)
	{
		return test::windowed_parameters(window, w, h);
	}

	IDirect3DTexture9 *texture(UINT w, UINT h, DWORD usage, D3DPOOL pool)
	{
		IDirect3DTexture9 *t = nullptr;
		EXPECT_EQ(device->CreateTexture(w, h, 1, usage, D3DFMT_A8R8G8B8, pool, &t, nullptr), D3D_OK);
		return t;
	}

	SDL_Window *window = nullptr;
	IDirect3D9 *d3d = nullptr;
	IDirect3DDevice9 *device = nullptr;
	D3DPRESENT_PARAMETERS pp;
};

#endif
