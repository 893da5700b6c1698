// The Direct3D stand-in's objects: reference counts, the registry, pixels,
// locks and copies.
#include <cstring>

#include "d3d9_fixture.h"

// Direct3DCreate9 answers null for a version other than D3D_SDK_VERSION, and also while the
// create_fails fault is set. The fault is cleared before the real create so that no later call
// inherits it. The registry then lists exactly the one object, and it is empty again once that
// object's only reference is released.
TEST(D3D9, CreateAnswersNullForAnotherVersionOrOnDemand)
{
	EXPECT_EQ(Direct3DCreate9(31), nullptr);
	d3d9::faults().create_fails = true;
	EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
	d3d9::faults().create_fails = false;
	IDirect3D9 *d3d = Direct3DCreate9(D3D_SDK_VERSION);
	ASSERT_NE(d3d, nullptr);
	EXPECT_EQ(d3d9::live_objects(), std::vector<std::string>{"IDirect3D9"});
	EXPECT_EQ(d3d->Release(), 0u);
	EXPECT_TRUE(d3d9::live_objects().empty());
}

// AddRef and Release both answer the new count rather than a status, so each pair here must come
// back to where it started. A texture takes a reference on its device, which is why dropping the
// fixture's own device reference answers 1 and not 0.
TEST_F(D3D9Test, ReleaseAnswersWhatIsLeftAndResourcesHoldTheirDevice)
{
	EXPECT_EQ(d3d->AddRef(), 3u); // ours, the device's, this one
	EXPECT_EQ(d3d->Release(), 2u);

	IDirect3DTexture9 *t = texture(8, 8, 0, D3DPOOL_MANAGED);
	EXPECT_EQ(t->AddRef(), 2u);
	EXPECT_EQ(t->Release(), 1u);
	EXPECT_EQ(device->AddRef(), 3u); // ours, the texture's, this one
	EXPECT_EQ(device->Release(), 2u);

	// The device outlives our reference while the texture holds it.
	EXPECT_EQ(device->Release(), 1u);
	EXPECT_EQ(d3d9::live_objects().size(), 5u); // d3d, device, back buffer, texture, level
	// Releasing the last texture reference frees its level and drops the device's last reference,
	// which takes the back buffer with it, so only the Direct3D object is left.
	EXPECT_EQ(t->Release(), 0u);
	EXPECT_EQ(d3d9::live_objects(), std::vector<std::string>{"IDirect3D9"});
	// The device is already gone, so the fixture's pointer is cleared rather than left pointing at
	// a freed object.
	device = nullptr;
}

TEST_F(D3D9Test, BoundObjectsStayAliveUntilUnbound)
{
	IDirect3DTexture9 *t = texture(8, 8, 0, D3DPOOL_MANAGED);
	// SetTexture takes its own reference, so our Release below answers 0, yet the texture stays
	// bound and alive in slot 3.
	ASSERT_EQ(device->SetTexture(3, t), D3D_OK);
	EXPECT_EQ(t->Release(), 0u);
	EXPECT_EQ(device->texture(3), t);
	size_t alive = d3d9::live_objects().size();
	// Unbinding drops the binding's reference, which is the last one, so the texture and its level
	// go together.
	ASSERT_EQ(device->SetTexture(3, nullptr), D3D_OK);
	EXPECT_EQ(d3d9::live_objects().size(), alive - 2); // the texture and its level

	// A level bound as render target keeps its texture.
	IDirect3DTexture9 *target = texture(16, 16, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
	IDirect3DSurface9 *level = nullptr;
	ASSERT_EQ(target->GetSurfaceLevel(0, &level), D3D_OK);
	EXPECT_EQ(target->Release(), 1u); // the level's reference
	// The render-target binding references the level and the level references its texture, so both
	// outlive the test's own references.
	ASSERT_EQ(device->SetRenderTarget(0, level), D3D_OK);
	EXPECT_EQ(level->Release(), 0u);
	EXPECT_EQ(device->render_target(), level);
	EXPECT_EQ(level->width(), 16u);
	IDirect3DSurface9 *back = nullptr;
	ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
	// Binding the back buffer releases the level; the texture goes with it, so the count returns
	// to its value from before this block.
	ASSERT_EQ(device->SetRenderTarget(0, back), D3D_OK);
	EXPECT_EQ(back->Release(), 0u);
	EXPECT_EQ(d3d9::live_objects().size(), alive - 2);

	// Binds are dropped with the device.
	IDirect3DTexture9 *kept = texture(4, 4, 0, D3DPOOL_MANAGED);
	ASSERT_EQ(device->SetTexture(0, kept), D3D_OK);
	// Answering 0 means only the slot-0 binding holds this texture from here on, so releasing it
	// is left to the device.
	EXPECT_EQ(kept->Release(), 0u);
}

TEST_F(D3D9Test, ResourcesKeepTheirPixelsInPaddedRows)
{
	// A texture 3 pixels wide holds 12 bytes of data per row at 4 bytes a pixel. The lock's Pitch
	// must be larger than that, so rows can only be found by Pitch and never by width times 4.
	IDirect3DTexture9 *t = texture(3, 2, 0, D3DPOOL_MANAGED);
	D3DLOCKED_RECT locked;
	ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
	EXPECT_GT(locked.Pitch, 3 * 4);
	unsigned char *bits = static_cast<unsigned char *>(locked.pBits);
	const unsigned char pixel[4] = {0x10, 0x20, 0x30, 0x40}; // blue, green, red, alpha
	// Pixel (2, 1) lies one Pitch down and 2 * 4 bytes in. The bytes are stored blue, green, red,
	// alpha, so pixel() reads them back as the ARGB value 0x40302010.
	memcpy(bits + locked.Pitch + 2 * 4, pixel, 4);
	ASSERT_EQ(t->UnlockRect(0), D3D_OK);
	EXPECT_EQ(t->level0()->pixel(2, 1), D3DCOLOR_ARGB(0x40, 0x30, 0x20, 0x10));
	// The row above reads zero, which shows the write stayed in its row and this texture started
	// cleared.
	EXPECT_EQ(t->level0()->pixel(2, 0), 0u);

	// A rectangle lock points into the same rows.
	RECT r = {2, 1, 3, 2};
	// The rectangle {2, 1, 3, 2} covers exactly one pixel, and pBits starts at the pixel written
	// above.
	ASSERT_EQ(t->LockRect(0, &locked, &r, D3DLOCK_READONLY), D3D_OK);
	EXPECT_EQ(memcmp(locked.pBits, pixel, 4), 0);
	ASSERT_EQ(t->UnlockRect(0), D3D_OK);
	t->Release();
}

TEST_F(D3D9Test, LocksHonourThePools)
{
	struct Case {
		DWORD usage;
		D3DPOOL pool;
		bool locks;
	};
	const Case cases[] = {
		{0, D3DPOOL_MANAGED, true},
		{0, D3DPOOL_SYSTEMMEM, true},
		{0, D3DPOOL_DEFAULT, false},
		{D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, false},
	};
	// Managed and system-memory textures lock; default-pool textures never do, whether or not they
	// are render targets. In every case, an unlock without a held lock is refused.
	for (const Case &c : cases) {
		IDirect3DTexture9 *t = texture(4, 4, c.usage, c.pool);
		D3DLOCKED_RECT locked;
		EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), c.locks ? D3D_OK : D3DERR_INVALIDCALL) << c.pool;
		if (c.locks) {
			// A second lock on an already locked level fails. The unlock that follows is what lets
			// the "not locked" check below see an unlocked level.
			EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL) << "locked twice";
			EXPECT_EQ(t->UnlockRect(0), D3D_OK);
		}
		EXPECT_EQ(t->UnlockRect(0), D3DERR_INVALIDCALL) << "not locked";
		t->Release();
	}

	IDirect3DTexture9 *t = texture(4, 4, 0, D3DPOOL_MANAGED);
	D3DLOCKED_RECT locked;
	RECT outside = {2, 2, 5, 3};
	// The right edge 5 exceeds the width 4, so this rectangle is refused. Level 1 is refused too,
	// as the texture has only level 0.
	EXPECT_EQ(t->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
	EXPECT_EQ(t->LockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL);
	t->Release();

	// The back buffer locks only when made lockable; depth surfaces never.
	IDirect3DSurface9 *back = nullptr;
	ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
	EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3DERR_INVALIDCALL);
	back->Release();
	D3DPRESENT_PARAMETERS lockable = windowed(64, 32);
	lockable.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
	// A Reset with the lockable flag is the only change between the refused lock above and the
	// accepted one below.
	ASSERT_EQ(device->Reset(&lockable), D3D_OK);
	ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
	EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
	EXPECT_EQ(back->UnlockRect(), D3D_OK);
	back->Release();

	IDirect3DSurface9 *depth = nullptr;
	ASSERT_EQ(device->CreateDepthStencilSurface(8, 8, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, 1, &depth, nullptr), D3D_OK);
	EXPECT_EQ(depth->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
	depth->Release();
}

TEST_F(D3D9Test, CreationRefusesWhatTheDeviceDoesNotOffer)
{
	IDirect3DTexture9 *t = nullptr;
	// Level counts 0 and 2, a zero width, render-target usage outside the default pool and a depth
	// format are all refused, and t stays null through every one of them.
	EXPECT_EQ(device->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3DERR_INVALIDCALL);
	EXPECT_EQ(device->CreateTexture(4, 4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3DERR_INVALIDCALL);
	EXPECT_EQ(device->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3DERR_INVALIDCALL);
	EXPECT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr),
		D3DERR_INVALIDCALL);
	EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_D24S8, D3DPOOL_MANAGED, &t, nullptr), D3DERR_INVALIDCALL);
	EXPECT_EQ(t, nullptr);
	IDirect3DSurface9 *s = nullptr;
	EXPECT_EQ(device->CreateDepthStencilSurface(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 1, &s, nullptr),
		D3DERR_INVALIDCALL);
	// A colour format is an invalid call for a depth surface, while an unsupported sample count
	// answers NOTAVAILABLE instead.
	EXPECT_EQ(device->CreateDepthStencilSurface(8, 8, D3DFMT_D24X8, D3DMULTISAMPLE_16_SAMPLES, 0, 1, &s, nullptr),
		D3DERR_NOTAVAILABLE);
	EXPECT_EQ(s, nullptr);
	// Three objects — the Direct3D object, the device and its back buffer — mean that no refused
	// create left anything behind.
	EXPECT_EQ(d3d9::live_objects().size(), 3u);
}

TEST_F(D3D9Test, UpdateTextureCopiesSystemMemoryToTheDefaultPool)
{
	IDirect3DTexture9 *system = texture(5, 3, 0, D3DPOOL_SYSTEMMEM);
	IDirect3DTexture9 *video = texture(5, 3, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
	IDirect3DTexture9 *managed = texture(5, 3, 0, D3DPOOL_MANAGED);
	IDirect3DTexture9 *small = texture(4, 3, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
	D3DLOCKED_RECT locked;
	ASSERT_EQ(system->LockRect(0, &locked, nullptr, 0), D3D_OK);
	// Row y is filled with the byte 0x40 + y across 5 pixels, so every pixel in row 2 reads
	// 0x42424242 whatever the channel order.
	for (int y = 0; y < 3; y++) {
		memset(static_cast<unsigned char *>(locked.pBits) + y * locked.Pitch, 0x40 + y, 5 * 4);
	}
	ASSERT_EQ(system->UnlockRect(0), D3D_OK);

	EXPECT_EQ(device->UpdateTexture(system, video), D3D_OK);
	EXPECT_EQ(video->level0()->pixel(4, 2), 0x42424242u);
	EXPECT_EQ(video->level0()->pixel(0, 0), 0x40404040u);
	// Only a system-memory source and a default-pool destination of equal size are accepted. The
	// managed texture fails at either end, and the 4-wide target fails for its size.
	EXPECT_EQ(device->UpdateTexture(managed, video), D3DERR_INVALIDCALL);
	EXPECT_EQ(device->UpdateTexture(system, managed), D3DERR_INVALIDCALL);
	EXPECT_EQ(device->UpdateTexture(system, small), D3DERR_INVALIDCALL);

	// And back: the render target's data into a system-memory surface.
	IDirect3DTexture9 *copy = texture(5, 3, 0, D3DPOOL_SYSTEMMEM);
	IDirect3DSurface9 *from = nullptr, *to = nullptr;
	ASSERT_EQ(video->GetSurfaceLevel(0, &from), D3D_OK);
	ASSERT_EQ(copy->GetSurfaceLevel(0, &to), D3D_OK);
	// Copying the render target back places row 1's bytes at (3, 1). The opposite direction, from
	// system memory into the render target, is refused.
	EXPECT_EQ(device->GetRenderTargetData(from, to), D3D_OK);
	EXPECT_EQ(to->pixel(3, 1), 0x41414141u);
	EXPECT_EQ(device->GetRenderTargetData(to, from), D3DERR_INVALIDCALL);
	// Each level holds its texture, so the levels are released first; otherwise the textures could
	// not answer 0 below.
	from->Release();
	to->Release();

	for (IDirect3DTexture9 *t : {system, video, managed, small, copy}) {
		EXPECT_EQ(t->Release(), 0u);
	}
}

TEST_F(D3D9Test, ColorFillFillsDefaultPoolSurfacesOnly)
{
	IDirect3DTexture9 *video = texture(5, 3, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT);
	IDirect3DTexture9 *managed = texture(5, 3, 0, D3DPOOL_MANAGED);
	IDirect3DSurface9 *target = nullptr, *other = nullptr, *depth = nullptr;
	ASSERT_EQ(video->GetSurfaceLevel(0, &target), D3D_OK);
	ASSERT_EQ(managed->GetSurfaceLevel(0, &other), D3D_OK);
	ASSERT_EQ(device->CreateDepthStencilSurface(5, 3, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, 1, &depth, nullptr), D3D_OK);

	// Whatever the render states: the scissor does not cut it.
	device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
	RECT none = {0, 0, 0, 0};
	device->SetScissorRect(&none);
	// A null rectangle fills the whole 5 by 3 surface, checked here at two opposite corners.
	EXPECT_EQ(device->ColorFill(target, nullptr, 0x11223344u), D3D_OK);
	EXPECT_EQ(target->pixel(0, 0), 0x11223344u);
	EXPECT_EQ(target->pixel(4, 2), 0x11223344u);
	RECT corner = {3, 1, 9, 9};
	// {3, 1, 9, 9} reaches past the surface, so it is cut to columns 3 and 4 and rows 1 and 2. (4,
	// 2) takes the new colour while (2, 2) keeps the old one.
	EXPECT_EQ(device->ColorFill(target, &corner, 0x55667788u), D3D_OK);
	EXPECT_EQ(target->pixel(4, 2), 0x55667788u) << "clipped to the surface";
	EXPECT_EQ(target->pixel(2, 2), 0x11223344u);

	// A managed surface, a depth surface and a null surface are refused, and so is a rectangle
	// starting at x 6, past the width of 5.
	EXPECT_EQ(device->ColorFill(other, nullptr, 0), D3DERR_INVALIDCALL);
	EXPECT_EQ(device->ColorFill(depth, nullptr, 0), D3DERR_INVALIDCALL);
	EXPECT_EQ(device->ColorFill(nullptr, nullptr, 0), D3DERR_INVALIDCALL);
	RECT outside = {6, 0, 8, 1};
	EXPECT_EQ(device->ColorFill(target, &outside, 0), D3DERR_INVALIDCALL);

	device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0);
	target->Release();
	other->Release();
	EXPECT_EQ(depth->Release(), 0u);
	EXPECT_EQ(video->Release(), 0u);
	EXPECT_EQ(managed->Release(), 0u);
}

TEST_F(D3D9Test, ShadersAreCheckedForTheirVersionToken)
{
	struct Case {
		DWORD token;
		bool vertex;
		bool pixel;
	};
	const Case cases[] = {
		{0xFFFE0200, true, false},
		{0xFFFE0300, true, false},
		{0xFFFE0101, true, false},
		{0xFFFF0200, false, true},
		{0xFFFF0300, false, true},
		{0xFFFE0400, false, false},
		{0xFFFF0000, false, false},
		{0x00000200, false, false},
		{D3DSIO_END, false, false},
	};
	for (const Case &c : cases) {
		// Each case is a two-token stream, the version token followed by D3DSIO_END, so only the
		// first token varies between cases.
		const DWORD code[2] = {c.token, D3DSIO_END};
		IDirect3DVertexShader9 *vs = nullptr;
		IDirect3DPixelShader9 *ps = nullptr;
		// The table expects tokens with 0xFFFE in the high word to be vertex shaders and 0xFFFF to
		// be pixel shaders. It also expects 0xFFFE0400, 0xFFFF0000, a token without either prefix
		// and the end token alone to be refused by both creates.
		EXPECT_EQ(device->CreateVertexShader(code, &vs), c.vertex ? D3D_OK : D3DERR_INVALIDCALL) << std::hex << c.token;
		EXPECT_EQ(device->CreatePixelShader(code, &ps), c.pixel ? D3D_OK : D3DERR_INVALIDCALL) << std::hex << c.token;
		EXPECT_EQ(vs != nullptr, c.vertex);
		EXPECT_EQ(ps != nullptr, c.pixel);
		if (vs) {
			// version() answers the token exactly as it was given.
			EXPECT_EQ(vs->version(), c.token);
			EXPECT_EQ(vs->Release(), 0u);
		}
		if (ps) {
			EXPECT_EQ(ps->Release(), 0u);
		}
	}
	IDirect3DVertexShader9 *vs = nullptr;
	EXPECT_EQ(device->CreateVertexShader(nullptr, &vs), D3DERR_INVALIDCALL);
}
