// Surfaces, textures and shaders of the Direct3D stand-in.
#include "d3d9/d3d9.h"

#include <cstring>

namespace {

// Rows are padded, so a copy that assumes tight rows goes wrong visibly.
const INT row_padding = 32;

// Formats other than the five listed print as "unknown format".
const char *format_name(D3DFORMAT format)
{
	switch (format) {
	case D3DFMT_A8R8G8B8: return "A8R8G8B8";
	case D3DFMT_X8R8G8B8: return "X8R8G8B8";
	case D3DFMT_D24S8: return "D24S8";
	case D3DFMT_D24X8: return "D24X8";
	case D3DFMT_D16: return "D16";
	default: return "unknown format";
	}
}

const char *pool_name(D3DPOOL pool)
{
	switch (pool) {
	case D3DPOOL_DEFAULT: return "default pool";
	case D3DPOOL_MANAGED: return "managed pool";
	case D3DPOOL_SYSTEMMEM: return "system memory";
	default: return "unknown pool";
	}
}

// A 64x32 A8R8G8B8 surface in the default pool with render target usage reads "64x32 A8R8G8B8
// default pool render target". Multisampling appends the enum's integer value followed by "
// samples".
std::string describe_desc(const D3DSURFACE_DESC &desc)
{
	std::string text = std::to_string(desc.Width) + "x" + std::to_string(desc.Height) + " " +
		format_name(desc.Format) + " " + pool_name(desc.Pool);
	if (desc.Usage & D3DUSAGE_RENDERTARGET) {
		text += " render target";
	}
	if (desc.MultiSampleType != D3DMULTISAMPLE_NONE) {
		text += " " + std::to_string(desc.MultiSampleType) + " samples";
	}
	return text;
}

std::string version_text(DWORD token)
{
	// Bits 8–15 and 0–7 of the token are joined by an underscore; a token ending in 0x0200 gives
	// "2_0".
	return std::to_string((token >> 8) & 0xFF) + "_" + std::to_string(token & 0xFF);
}

} // namespace

IDirect3DSurface9::IDirect3DSurface9(d3d9::Object *parent, IDirect3DDevice9 *device,
	IDirect3DTexture9 *container, const D3DSURFACE_DESC &desc, ULONG refs, bool owned)
	: Object(parent, refs, owned), device(device), container(container), desc(desc)
{
	// Depth surfaces store one float per pixel, plus one stencil byte when has_stencil holds, with
	// no pitch. Colour surfaces store 4 bytes per pixel in padded rows: a width of 100 gives a
	// pitch of 400 + 32 = 432, and a height of 50 then needs 21600 bytes.
	size_t area = static_cast<size_t>(desc.Width) * desc.Height;
	if (is_depth()) {
		pitch = 0;
		depths.assign(area, 0.0f);
		if (has_stencil()) {
			stencils.assign(area, 0);
		}
	}
	else {
		pitch = static_cast<INT>(desc.Width) * 4 + row_padding;
		pixels.assign(static_cast<size_t>(pitch) * desc.Height, 0);
	}
}

IDirect3DSurface9::~IDirect3DSurface9()
{
}

std::string IDirect3DSurface9::describe() const
{
	std::string text = "IDirect3DSurface9 " + describe_desc(desc);
	if (container) {
		text += " (texture level)";
	}
	return text;
}

void IDirect3DSurface9::bind()
{
	Object::bind();
	// Binding a level also binds the texture that contains it, and unbind undoes both.
	if (container) {
		container->bind();
	}
}

void IDirect3DSurface9::unbind()
{
	// The texture may take this level with it.
	IDirect3DTexture9 *texture = container;
	// Only the local copy is used from here on, since the existing comment warns the level may go
	// with its texture.
	Object::unbind();
	if (texture) {
		texture->unbind();
	}
}

bool IDirect3DSurface9::is_depth() const
{
	return desc.Format == D3DFMT_D24S8 || desc.Format == D3DFMT_D24X8 || desc.Format == D3DFMT_D16;
}

// Managed and system-memory resources lock; the default pool does not,
// except a back buffer made lockable. Depth formats and multisampled
// surfaces never do.
bool IDirect3DSurface9::lockable() const
{
	if (is_depth() || desc.MultiSampleType != D3DMULTISAMPLE_NONE) {
		return false;
	}
	return desc.Pool != D3DPOOL_DEFAULT || lockable_back_buffer;
}

HRESULT IDirect3DSurface9::LockRect(D3DLOCKED_RECT *locked_rect, const RECT *rect, DWORD)
{
	// A second LockRect without an UnlockRect fails, as do null output, depth, multisampled and
	// unlockable pool surfaces.
	if (!locked_rect || !lockable() || locked) {
		return D3DERR_INVALIDCALL;
	}
	RECT area = {0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
	if (rect) {
		// The rectangle must be non-empty and inside the surface, with right and bottom exclusive.
		if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
			rect->right > area.right || rect->bottom > area.bottom) {
			return D3DERR_INVALIDCALL;
		}
		area = *rect;
	}
	// Pitch is the padded row length, so callers must step rows by Pitch rather than by width
	// times 4.
	locked_rect->Pitch = pitch;
	// On a 64-wide surface the pitch is 288, so rect {8, 4, 16, 12} points 4 * 288 + 8 * 4 = 1184
	// bytes into the buffer.
	locked_rect->pBits = pixels.data() + static_cast<size_t>(area.top) * pitch + static_cast<size_t>(area.left) * 4;
	locked = true;
	return D3D_OK;
}

HRESULT IDirect3DSurface9::UnlockRect()
{
	// Unlocking a surface that is not locked fails, so a second UnlockRect returns an error.
	if (!locked) {
		return D3DERR_INVALIDCALL;
	}
	locked = false;
	return D3D_OK;
}

HRESULT IDirect3DSurface9::GetDesc(D3DSURFACE_DESC *out)
{
	if (!out) {
		return D3DERR_INVALIDCALL;
	}
	*out = desc;
	return D3D_OK;
}

D3DCOLOR IDirect3DSurface9::pixel(UINT x, UINT y) const
{
	if (is_depth() || x >= desc.Width || y >= desc.Height) {
		return 0;
	}
	// Bytes are stored blue, green, red, alpha, matching fill; out-of-range coordinates and depth
	// surfaces read as 0.
	const unsigned char *p = pixels.data() + static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4;
	return D3DCOLOR_ARGB(p[3], p[2], p[1], p[0]);
}

float IDirect3DSurface9::depth(UINT x, UINT y) const
{
	if (!is_depth() || x >= desc.Width || y >= desc.Height) {
		return 0.0f;
	}
	// Depth and stencil values are indexed by width with no padding, unlike colour rows.
	return depths[static_cast<size_t>(y) * desc.Width + x];
}

unsigned char IDirect3DSurface9::stencil(UINT x, UINT y) const
{
	if (!has_stencil() || x >= desc.Width || y >= desc.Height) {
		return 0;
	}
	return stencils[static_cast<size_t>(y) * desc.Width + x];
}

void IDirect3DSurface9::fill(const RECT &area, D3DCOLOR colour)
{
	// Colour 0xFF102030 is stored as bytes 30 20 10 FF, and pixel reads it back as 0xFF102030.
	unsigned char bgra[4] = {
		static_cast<unsigned char>(colour), static_cast<unsigned char>(colour >> 8),
		static_cast<unsigned char>(colour >> 16), static_cast<unsigned char>(colour >> 24)};
	// The area must lie inside a colour surface; nothing here clips it.
	for (LONG y = area.top; y < area.bottom; y++) {
		unsigned char *row = pixels.data() + static_cast<size_t>(y) * pitch;
		for (LONG x = area.left; x < area.right; x++) {
			memcpy(row + x * 4, bgra, 4);
		}
	}
}

void IDirect3DSurface9::fill_depth(const RECT &area, float z)
{
	for (LONG y = area.top; y < area.bottom; y++) {
		for (LONG x = area.left; x < area.right; x++) {
			// Callers must pass an area inside a depth surface.
			depths[static_cast<size_t>(y) * desc.Width + x] = z;
		}
	}
}

void IDirect3DSurface9::fill_stencil(const RECT &area, unsigned char s)
{
	for (LONG y = area.top; y < area.bottom; y++) {
		for (LONG x = area.left; x < area.right; x++) {
			// Callers must pass an area inside a surface that has stencil values.
			stencils[static_cast<size_t>(y) * desc.Width + x] = s;
		}
	}
}

void IDirect3DSurface9::copy_pixels_from(const IDirect3DSurface9 &other)
{
	for (UINT y = 0; y < desc.Height; y++) {
		// Each side steps by its own pitch and only width times 4 bytes per row are copied, so
		// padding is skipped. The other surface must be at least as large.
		memcpy(pixels.data() + static_cast<size_t>(y) * pitch,
			other.pixels.data() + static_cast<size_t>(y) * other.pitch, static_cast<size_t>(desc.Width) * 4);
	}
}

IDirect3DTexture9::IDirect3DTexture9(IDirect3DDevice9 *device, const D3DSURFACE_DESC &desc)
	: Object(device, 1, false), device(device)
{
	// The single level has the texture as both parent and container, and the destructor deletes
	// it.
	surface = new IDirect3DSurface9(this, device, this, desc, 0, true);
}

IDirect3DTexture9::~IDirect3DTexture9()
{
	delete surface;
}

std::string IDirect3DTexture9::describe() const
{
	return "IDirect3DTexture9 " + describe_desc(surface->desc);
}

HRESULT IDirect3DTexture9::LockRect(UINT level, D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags)
{
	// Only level 0 exists; any other level is rejected by every level method.
	if (level != 0) {
		return D3DERR_INVALIDCALL;
	}
	return surface->LockRect(locked, rect, flags);
}

HRESULT IDirect3DTexture9::UnlockRect(UINT level)
{
	if (level != 0) {
		return D3DERR_INVALIDCALL;
	}
	return surface->UnlockRect();
}

HRESULT IDirect3DTexture9::GetSurfaceLevel(UINT level, IDirect3DSurface9 **out)
{
	if (level != 0 || !out) {
		return D3DERR_INVALIDCALL;
	}
	// The caller receives a new reference to the level and must release it.
	surface->AddRef();
	*out = surface;
	return D3D_OK;
}

HRESULT IDirect3DTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC *desc)
{
	if (level != 0) {
		return D3DERR_INVALIDCALL;
	}
	return surface->GetDesc(desc);
}

DWORD IDirect3DTexture9::GetLevelCount()
{
	return 1;
}

IDirect3DVertexShader9::IDirect3DVertexShader9(IDirect3DDevice9 *device, DWORD version_token)
	: Object(device, 1, false), device(device), version_token(version_token)
{
}

std::string IDirect3DVertexShader9::describe() const
{
	return "IDirect3DVertexShader9 vs_" + version_text(version_token);
}

IDirect3DPixelShader9::IDirect3DPixelShader9(IDirect3DDevice9 *device, DWORD version_token)
	: Object(device, 1, false), device(device), version_token(version_token)
{
}

std::string IDirect3DPixelShader9::describe() const
{
	return "IDirect3DPixelShader9 ps_" + version_text(version_token);
}
