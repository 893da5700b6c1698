// The Direct3D stand-in's device: creation, scenes, clearing, draw records,
// register files, presenting and device loss.
#include "d3d9_fixture.h"

namespace {

// Each vertex holds a position (3 floats), a normal (3), a 2-float first texture coordinate and a
// 4-float second one. That makes 12 floats, or 48 bytes, the stride used by the draws below.
const DWORD engine_fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE4(1);

} // namespace

TEST_F(D3D9Test, CreateDeviceChecksItsParameters)
{
	// 0x2 for the position, 0x10 for the normal, 0x200 for two coordinate sets and 0x80000 for set
	// 1's four floats add up to 0x80212.
	EXPECT_EQ(engine_fvf, 0x80212u);
	IDirect3DDevice9 *other = nullptr;

	// A windowed back buffer of size 0 takes the window's.
	D3DPRESENT_PARAMETERS p = windowed(0, 0);
	ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &other), D3D_OK);
	// The zero size is replaced in the caller's parameters as well, by the size of the window
	// passed in, 64 by 32.
	EXPECT_EQ(p.BackBufferWidth, 64u);
	EXPECT_EQ(p.BackBufferHeight, 32u);
	EXPECT_EQ(p.BackBufferFormat, D3DFMT_X8R8G8B8);
	EXPECT_EQ(other->back_buffer()->width(), 64u);
	EXPECT_EQ(other->behaviour(), D3DCREATE_SOFTWARE_VERTEXPROCESSING);
	// Release answering 0 shows that the device held only the caller's reference.
	EXPECT_EQ(other->Release(), 0u);

	// Each case starts from a valid windowed(64, 32) and changes one thing.
	struct Case {
		const char *what;
		void (*change)(D3DPRESENT_PARAMETERS &);
		HRESULT answer;
	};
	const Case cases[] = {
		{"16 samples", [](D3DPRESENT_PARAMETERS &q) { q.MultiSampleType = D3DMULTISAMPLE_16_SAMPLES; }, D3DERR_NOTAVAILABLE},
		{"4 samples", [](D3DPRESENT_PARAMETERS &q) { q.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES; }, D3D_OK},
		{"quality", [](D3DPRESENT_PARAMETERS &q) { q.MultiSampleQuality = 1; }, D3DERR_INVALIDCALL},
		{"no window", [](D3DPRESENT_PARAMETERS &q) { q.hDeviceWindow = nullptr; }, D3DERR_INVALIDCALL},
		{"auto depth", [](D3DPRESENT_PARAMETERS &q) { q.EnableAutoDepthStencil = 1; }, D3DERR_INVALIDCALL},
		{"windowed refresh", [](D3DPRESENT_PARAMETERS &q) { q.FullScreen_RefreshRateInHz = 60; }, D3DERR_INVALIDCALL},
		{"fullscreen mode", [](D3DPRESENT_PARAMETERS &q) {
			q.Windowed = 0; q.BackBufferWidth = 1024; q.BackBufferHeight = 768; q.BackBufferFormat = D3DFMT_X8R8G8B8;
		}, D3D_OK},
		{"fullscreen not a mode", [](D3DPRESENT_PARAMETERS &q) {
			q.Windowed = 0; q.BackBufferWidth = 1000; q.BackBufferHeight = 700; q.BackBufferFormat = D3DFMT_X8R8G8B8;
		}, D3DERR_INVALIDCALL},
		{"fullscreen unknown format", [](D3DPRESENT_PARAMETERS &q) {
			q.Windowed = 0; q.BackBufferWidth = 1024; q.BackBufferHeight = 768;
		}, D3DERR_INVALIDCALL},
	};
	for (const Case &c : cases) {
		D3DPRESENT_PARAMETERS q = windowed(64, 32);
		c.change(q);
		// Reset each time, so a failing call that wrote the pointer anyway would be caught at 746.
		other = nullptr;
		// The focus window is null, so the window must come from hDeviceWindow; the "no window"
		// case removes that too.
		HRESULT answer = d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &q, &other);
		EXPECT_EQ(answer, c.answer) << c.what;
		EXPECT_EQ(other != nullptr, c.answer == D3D_OK) << c.what;
		if (other) {
			EXPECT_EQ(other->Release(), 0u);
		}
	}

	// Vertex processing refused on demand, one kind at a time.
	d3d9::faults().refused_behaviours = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING;
	p = windowed(64, 32);
	// refused_behaviours is a mask. Hardware and mixed processing are both refused here, while
	// software processing is still accepted at 759.
	EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &other),
		D3DERR_NOTAVAILABLE);
	EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_MIXED_VERTEXPROCESSING, &p, &other),
		D3DERR_NOTAVAILABLE);
	ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &other), D3D_OK);
	other->Release();
	// Cleared so that later creations are not refused.
	d3d9::faults().refused_behaviours = 0;
	// Adapter ordinal 1 is refused.
	EXPECT_EQ(d3d->CreateDevice(1, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &other),
		D3DERR_INVALIDCALL);
}

TEST_F(D3D9Test, AdapterModesComeFromTheDisplay)
{
	SDL_DisplayMode desktop;
	ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
	UINT count = d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
	ASSERT_GE(count, 1u);
	bool found = false;
	for (UINT i = 0; i < count; i++) {
		D3DDISPLAYMODE mode;
		ASSERT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, i, &mode), D3D_OK);
		EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
		// The desktop's own resolution must be among the listed X8R8G8B8 modes.
		found = found || (mode.Width == static_cast<UINT>(desktop.w) && mode.Height == static_cast<UINT>(desktop.h));
	}
	EXPECT_TRUE(found);
	D3DDISPLAYMODE mode;
	// An index equal to the count is one past the end.
	EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, count, &mode), D3DERR_INVALIDCALL);
	EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_A8R8G8B8), 0u);
	// GetAdapterCount is one past the last valid ordinal, so the count there is 0.
	EXPECT_EQ(d3d->GetAdapterModeCount(d3d->GetAdapterCount(), D3DFMT_X8R8G8B8), 0u);
}

TEST_F(D3D9Test, ScenesPairAndDrawsLieInsideOne)
{
	// Zeroed vertices for one triangle (3 vertices of 12 floats). Only the scene rules are under
	// test, not what is drawn.
	const float vertices[3 * 12] = {};
	ASSERT_EQ(device->SetFVF(engine_fvf), D3D_OK);
	EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
	EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 48), D3DERR_INVALIDCALL);
	ASSERT_EQ(device->BeginScene(), D3D_OK);
	EXPECT_TRUE(device->in_scene());
	EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
	EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 48), D3D_OK);
	// 40 bytes does not match the 48 the FVF implies.
	EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 40), D3DERR_INVALIDCALL) << "stride";
	// Triangle strips are refused; the test expects only lists to be accepted.
	EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 1, vertices, 48), D3DERR_INVALIDCALL);
	// Neither Present nor Reset is allowed inside a scene.
	EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
	D3DPRESENT_PARAMETERS p = windowed(64, 32);
	EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
	ASSERT_EQ(device->EndScene(), D3D_OK);
	EXPECT_FALSE(device->in_scene());
	EXPECT_EQ(device->draws().size(), 1u);
	// Present moves the scene's draws into presented_draws, leaves draws empty and counts one
	// present.
	EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
	EXPECT_TRUE(device->draws().empty());
	EXPECT_EQ(device->presented_draws().size(), 1u);
	EXPECT_EQ(device->presents(), 1);
}

TEST_F(D3D9Test, EachDrawIsRecordedWithItsState)
{
	IDirect3DTexture9 *t = texture(4, 4, 0, D3DPOOL_MANAGED);
	const DWORD vs_code[2] = {0xFFFE0200, D3DSIO_END};
	const DWORD ps_code[2] = {0xFFFF0200, D3DSIO_END};
	IDirect3DVertexShader9 *vs = nullptr;
	IDirect3DPixelShader9 *ps = nullptr;
	ASSERT_EQ(device->CreateVertexShader(vs_code, &vs), D3D_OK);
	ASSERT_EQ(device->CreatePixelShader(ps_code, &ps), D3D_OK);
	ASSERT_EQ(device->SetVertexShader(vs), D3D_OK);
	ASSERT_EQ(device->SetPixelShader(ps), D3D_OK);
	// Stage 1 is the only stage bound, so the record at 851 has one entry.
	ASSERT_EQ(device->SetTexture(1, t), D3D_OK);
	ASSERT_EQ(device->SetFVF(engine_fvf), D3D_OK);
	ASSERT_EQ(device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
	// 1000 lies outside the render-state range.
	EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(1000), 1), D3DERR_INVALIDCALL);
	ASSERT_EQ(device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), D3D_OK);
	EXPECT_EQ(device->SetSamplerState(16, D3DSAMP_MINFILTER, D3DTEXF_LINEAR), D3DERR_INVALIDCALL);
	const float matrix[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
	// Four registers starting at 4 are registers 4 to 7, which are floats 16 to 31.
	ASSERT_EQ(device->SetVertexShaderConstantF(4, matrix, 4), D3D_OK);
	const BOOL on = 1;
	ASSERT_EQ(device->SetPixelShaderConstantB(2, &on, 1), D3D_OK);

	float vertices[6 * 12] = {};
	for (int i = 0; i < 6 * 12; i++) {
		vertices[i] = static_cast<float>(i);
	}
	ASSERT_EQ(device->BeginScene(), D3D_OK);
	ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, vertices, 48), D3D_OK);
	ASSERT_EQ(device->EndScene(), D3D_OK);
	vertices[0] = -1.0f; // the record holds its own copy

	ASSERT_EQ(device->draws().size(), 1u);
	const d3d9::Draw &draw = device->draws()[0];
	EXPECT_EQ(draw.primitives, 2u);
	// 2 triangles times 3 vertices times 48 bytes is 288 bytes.
	EXPECT_EQ(draw.vertices.size(), 6u * 48);
	EXPECT_EQ(draw.vertex_float(0, 0), 0.0f);
	// Vertex 5, float 11 is element 5*12+11 = 71, which was filled with 71.
	EXPECT_EQ(draw.vertex_float(5, 11), 71.0f);
	EXPECT_EQ(draw.fvf, engine_fvf);
	EXPECT_EQ(draw.render_states.at(D3DRS_ALPHABLENDENABLE), 1u);
	// The cull mode was never set, yet it is recorded at its default, so states left untouched are
	// recorded too.
	EXPECT_EQ(draw.render_states.at(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
	EXPECT_EQ(draw.sampler_states.at(0).at(D3DSAMP_MINFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
	EXPECT_EQ(draw.textures.size(), 1u);
	EXPECT_EQ(draw.textures.at(1), t);
	EXPECT_EQ(draw.vertex_shader, vs);
	EXPECT_EQ(draw.pixel_shader, ps);
	EXPECT_EQ(draw.render_target, device->back_buffer());
	// The recorded file reaches the highest register written: 8 registers of 4 floats.
	ASSERT_EQ(draw.vertex_constants.f.size(), 8u * 4);
	// Index 21 is register 5, component 1, which holds matrix[5] = 6.
	EXPECT_EQ(draw.vertex_constants.f[4 * 4 + 5], 6.0f);
	// The bool file holds 3 entries, reaching the register 2 that was written.
	ASSERT_EQ(draw.pixel_constants.b.size(), 3u);
	EXPECT_EQ(draw.pixel_constants.b[2], 1);

	t->Release();
	vs->Release();
	ps->Release();
}

TEST_F(D3D9Test, RegisterFilesRefuseOutOfRangeWrites)
{
	const float f[4 * 4] = {};
	const int i[4 * 4] = {};
	const BOOL b[4] = {};
	// From the last register, a count of 1 fits and a count of 2 runs past the end.
	UINT last = IDirect3DDevice9::vertex_float_registers - 1;
	EXPECT_EQ(device->SetVertexShaderConstantF(last, f, 1), D3D_OK);
	EXPECT_EQ(device->SetVertexShaderConstantF(last, f, 2), D3DERR_INVALIDCALL);
	EXPECT_EQ(device->SetVertexShaderConstantF(last + 1, f, 1), D3DERR_INVALIDCALL);
	EXPECT_EQ(device->SetVertexShaderConstantF(0, nullptr, 1), D3DERR_INVALIDCALL);
	last = IDirect3DDevice9::pixel_float_registers - 1;
	EXPECT_EQ(device->SetPixelShaderConstantF(last, f, 1), D3D_OK);
	EXPECT_EQ(device->SetPixelShaderConstantF(last, f, 2), D3DERR_INVALIDCALL);
	EXPECT_EQ(device->SetPixelShaderConstantF(last + 1, f, 1), D3DERR_INVALIDCALL);
	// 12 + 4 = 16 fits, while 13 + 4 = 17 does not.
	EXPECT_EQ(device->SetVertexShaderConstantI(12, i, 4), D3D_OK);
	EXPECT_EQ(device->SetVertexShaderConstantI(13, i, 4), D3DERR_INVALIDCALL);
	EXPECT_EQ(device->SetPixelShaderConstantI(16, i, 1), D3DERR_INVALIDCALL);
	EXPECT_EQ(device->SetVertexShaderConstantB(15, b, 1), D3D_OK);
	EXPECT_EQ(device->SetVertexShaderConstantB(15, b, 2), D3DERR_INVALIDCALL);
	// 0xFFFFFFFF + 2 wraps to 1 in 32 bits. The write must still be refused, not accepted because
	// of the small wrapped end.
	EXPECT_EQ(device->SetPixelShaderConstantB(0xFFFFFFFF, b, 2), D3DERR_INVALIDCALL) << "wrapping start";

	// In-range writes land in the file; the rest stays zero.
	const float value[4] = {1, 2, 3, 4};
	// Register 3 covers floats 12 to 15. Float 11 is register 2's last and stays zero.
	ASSERT_EQ(device->SetPixelShaderConstantF(3, value, 1), D3D_OK);
	ASSERT_GE(device->pixel_constants().f.size(), 16u);
	EXPECT_EQ(device->pixel_constants().f[12], 1.0f);
	EXPECT_EQ(device->pixel_constants().f[15], 4.0f);
	EXPECT_EQ(device->pixel_constants().f[11], 0.0f);
}

TEST_F(D3D9Test, ClearIsClippedToViewportAndScissor)
{
	const D3DCOLOR red = D3DCOLOR_ARGB(255, 255, 0, 0);
	const D3DCOLOR blue = D3DCOLOR_ARGB(255, 0, 0, 255);
	IDirect3DSurface9 *back = device->back_buffer();
	ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, red, 0.0f, 0), D3D_OK);
	EXPECT_EQ(back->pixel(0, 0), red);
	EXPECT_EQ(back->pixel(63, 31), red);

	// This viewport covers x 10 to 29 and y 5 to 14, and 908 to 912 probe each edge.
	D3DVIEWPORT9 view = {10, 5, 20, 10, 0.0f, 1.0f};
	ASSERT_EQ(device->SetViewport(&view), D3D_OK);
	ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, blue, 0.0f, 0), D3D_OK);
	EXPECT_EQ(back->pixel(9, 5), red);
	EXPECT_EQ(back->pixel(10, 5), blue);
	EXPECT_EQ(back->pixel(29, 14), blue);
	EXPECT_EQ(back->pixel(30, 14), red);
	EXPECT_EQ(back->pixel(29, 15), red);

	// The scissor rectangle cuts only while its test is on.
	RECT scissor = {0, 0, 12, 7};
	ASSERT_EQ(device->SetScissorRect(&scissor), D3D_OK);
	// The scissor test is still off, so the rectangle is ignored and the whole viewport turns red.
	ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, red, 0.0f, 0), D3D_OK);
	EXPECT_EQ(back->pixel(20, 10), red);
	ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, blue, 0.0f, 0), D3D_OK);
	ASSERT_EQ(device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1), D3D_OK);
	// The scissor meets the viewport at x 10 to 11 and y 5 to 6. (9,6) lies inside the scissor but
	// outside the viewport, so it keeps the red from 901.
	ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, red, 0.0f, 0), D3D_OK);
	EXPECT_EQ(back->pixel(11, 6), red);
	EXPECT_EQ(back->pixel(12, 6), blue);
	EXPECT_EQ(back->pixel(11, 7), blue);
	EXPECT_EQ(back->pixel(9, 6), red) << "outside the viewport";

	// Rectangles are cut by both as well.
	ASSERT_EQ(device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0), D3D_OK);
	RECT rects[2] = {{0, 0, 64, 32}, {28, 13, 29, 14}};
	// A one-pixel rectangle at (28,13), inside the viewport.
	ASSERT_EQ(device->Clear(1, &rects[1], D3DCLEAR_TARGET, blue, 0.0f, 0), D3D_OK);
	// With a count of 1 only the first rectangle counts. It spans the whole buffer but is cut to
	// the viewport, so (9,5) stays red.
	ASSERT_EQ(device->Clear(1, rects, D3DCLEAR_TARGET, blue, 0.0f, 0), D3D_OK);
	EXPECT_EQ(back->pixel(9, 5), red);
	// A count of rectangles without an array is refused.
	EXPECT_EQ(device->Clear(1, nullptr, D3DCLEAR_TARGET, blue, 0.0f, 0), D3DERR_INVALIDCALL);

	// A new render target takes its whole size as viewport.
	IDirect3DTexture9 *t = texture(8, 8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
	IDirect3DSurface9 *level = nullptr;
	ASSERT_EQ(t->GetSurfaceLevel(0, &level), D3D_OK);
	ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
	EXPECT_EQ(device->viewport().Width, 8u);
	// 10 + 20 is larger than the target's width of 8.
	EXPECT_EQ(device->SetViewport(&view), D3DERR_INVALIDCALL) << "larger than the target";
	ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, red, 0.0f, 0), D3D_OK);
	EXPECT_EQ(level->pixel(7, 7), red);
	IDirect3DSurface9 *back_ref = nullptr;
	// GetBackBuffer adds a reference, which is released at 949.
	ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_ref), D3D_OK);
	ASSERT_EQ(device->SetRenderTarget(0, back_ref), D3D_OK);
	EXPECT_EQ(device->SetRenderTarget(1, back_ref), D3DERR_INVALIDCALL);
	EXPECT_EQ(device->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
	back_ref->Release();
	level->Release();
	t->Release();
}

TEST_F(D3D9Test, DepthAndStencilClearOnlyWithTheirSurface)
{
	// No depth surface is bound yet.
	EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
	IDirect3DSurface9 *depth = nullptr, *no_stencil = nullptr;
	ASSERT_EQ(device->CreateDepthStencilSurface(64, 32, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, 1, &depth, nullptr), D3D_OK);
	ASSERT_EQ(device->CreateDepthStencilSurface(64, 32, D3DFMT_D24X8, D3DMULTISAMPLE_NONE, 0, 1, &no_stencil, nullptr),
		D3D_OK);
	ASSERT_EQ(device->SetDepthStencilSurface(depth), D3D_OK);
	EXPECT_EQ(device->depth_stencil_surface(), depth);
	ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 0.75f, 9), D3D_OK);
	EXPECT_EQ(depth->depth(63, 31), 0.75f);
	EXPECT_EQ(depth->stencil(0, 0), 9);
	// Only the depth flag is given, so the stencil keeps 9 while the depth changes.
	ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 3), D3D_OK);
	EXPECT_EQ(depth->depth(1, 1), 0.25f);
	EXPECT_EQ(depth->stencil(1, 1), 9) << "stencil untouched";
	ASSERT_EQ(device->SetDepthStencilSurface(no_stencil), D3D_OK);
	// D24X8 has no stencil bits, so a stencil clear is refused.
	EXPECT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
	IDirect3DSurface9 *back = device->back_buffer();
	EXPECT_EQ(device->SetDepthStencilSurface(back), D3DERR_INVALIDCALL) << "not a depth surface";
	// Unbinding with null is allowed and comes before the surfaces are released.
	ASSERT_EQ(device->SetDepthStencilSurface(nullptr), D3D_OK);
	depth->Release();
	no_stencil->Release();
}

TEST_F(D3D9Test, PresentKeepsTheLastFrame)
{
	const D3DCOLOR grey = D3DCOLOR_ARGB(255, 12, 34, 56);
	ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, grey, 0.0f, 0), D3D_OK);
	// The frame is empty until the first present.
	EXPECT_EQ(device->presented_frame().width, 0u);
	ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
	const d3d9::Frame &frame = device->presented_frame();
	EXPECT_EQ(frame.width, 64u);
	EXPECT_EQ(frame.height, 32u);
	EXPECT_EQ(frame.pixel(63, 31), grey);
	ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0.0f, 0), D3D_OK);
	// The frame is the copy stored at the present, so clearing the back buffer leaves it
	// unchanged.
	EXPECT_EQ(frame.pixel(0, 0), grey) << "kept until the next present";
	RECT r = {0, 0, 1, 1};
	EXPECT_EQ(device->Present(&r, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL) << "rectangles with discard";
}

TEST_F(D3D9Test, LossAnswersLostThenNotResetUntilAReset)
{
	EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
	// The test expects two lost answers from TestCooperativeLevel, with a Reset in between, before
	// the device answers not-reset.
	device->lose(2);
	EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
	EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
	D3DPRESENT_PARAMETERS p = windowed(32, 16);
	EXPECT_EQ(device->Reset(&p), D3DERR_DEVICELOST) << "not yet";
	EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
	EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
	EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);

	// Nothing is drawn or cleared while lost.
	const float vertices[3 * 12] = {};
	ASSERT_EQ(device->SetFVF(engine_fvf), D3D_OK);
	ASSERT_EQ(device->BeginScene(), D3D_OK);
	// Inside a lost device, draws and clears answer D3D_OK but record or write nothing.
	EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 48), D3D_OK);
	ASSERT_EQ(device->EndScene(), D3D_OK);
	EXPECT_TRUE(device->draws().empty());
	ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 0.0f, 0), D3D_OK);
	EXPECT_EQ(device->back_buffer()->pixel(0, 0), 0u);

	// A reset needs every default-pool resource gone; a failed one stays lost.
	IDirect3DTexture9 *managed = texture(4, 4, 0, D3DPOOL_MANAGED);
	IDirect3DTexture9 *video = texture(4, 4, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
	IDirect3DSurface9 *depth = nullptr;
	ASSERT_EQ(device->CreateDepthStencilSurface(8, 8, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, 1, &depth, nullptr), D3D_OK);
	IDirect3DSurface9 *back = nullptr;
	ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
	// The render-target texture, the depth surface and the held back buffer each block Reset. They
	// are released one at a time, and each refusal shows that the next blocker remains.
	EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
	video->Release();
	EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL);
	depth->Release();
	EXPECT_EQ(device->Reset(&p), D3DERR_INVALIDCALL) << "the back buffer is still held";
	back->Release();
	// The failed resets leave the device waiting for a reset.
	EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

	// State set here shows that a successful Reset drops bindings and restores defaults.
	ASSERT_EQ(device->SetTexture(0, managed), D3D_OK);
	ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, 0), D3D_OK);
	ASSERT_EQ(device->Reset(&p), D3D_OK);
	EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
	EXPECT_EQ(device->back_buffer()->width(), 32u);
	EXPECT_EQ(device->render_target(), device->back_buffer());
	EXPECT_EQ(device->viewport().Height, 16u);
	EXPECT_EQ(device->texture(0), nullptr) << "bindings are dropped";
	EXPECT_EQ(device->render_state(D3DRS_LIGHTING), 1u) << "states are back to their defaults";
	EXPECT_EQ(device->fvf(), 0u);
	D3DLOCKED_RECT locked;
	// Managed-pool textures can still be locked after the reset.
	EXPECT_EQ(managed->LockRect(0, &locked, nullptr, 0), D3D_OK) << "managed textures survive";
	managed->UnlockRect(0);
	managed->Release();
	// After the reset, presenting works again.
	EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}
