#include "d3d9/d3d9.h"

#include <algorithm>
#include <cstring>

namespace d3d9 {

namespace {

// A function-local static, so the list exists before the first object registers, whatever the
// order of static construction.
std::vector<Object *> &objects()
{
	static std::vector<Object *> live;
	return live;
}

} // namespace

Object::Object(Object *parent, ULONG refs, bool owned) : parent(parent), refs(refs), owned(owned)
{
	// Starting with a reference also holds the parent, matching what AddRef does when refs rises
	// from 0.
	if (parent && refs > 0) {
		parent->AddRef();
	}
	objects().push_back(this);
}

Object::~Object()
{
	std::vector<Object *> &live = objects();
	live.erase(std::find(live.begin(), live.end(), this));
}

ULONG Object::AddRef()
{
	// Only the rise from 0 to 1 takes a parent reference: from 0 the parent gains one, while going
	// from 2 to 3 leaves it alone.
	if (refs++ == 0 && parent) {
		parent->AddRef();
	}
	return refs;
}

ULONG Object::Release()
{
	// A surplus Release answers 0 and leaves the count and the parent untouched.
	if (refs == 0) {
		return 0;
	}
	ULONG left = --refs;
	if (left == 0) {
		// The parent may go with this reference; this object must be
		// gone (or kept by its binds) before.
		Object *p = parent;
		// The parent is read into p first, because this object may be deleted here.
		destroy_if_unused();
		if (p) {
			p->Release();
		}
	}
	return left;
}

void Object::bind()
{
	binds++;
}

void Object::unbind()
{
	if (binds > 0) {
		binds--;
	}
	destroy_if_unused();
}

void Object::destroy_if_unused()
{
	if (refs == 0 && binds == 0 && !owned) {
		delete this;
	}
}

const std::vector<Object *> &registry()
{
	return objects();
}

std::vector<std::string> live_objects()
{
	std::vector<std::string> answer;
	for (Object *object : objects()) {
		answer.push_back(object->describe());
	}
	return answer;
}

Faults &faults()
{
	static Faults process_faults;
	return process_faults;
}

bool multisample_supported(D3DMULTISAMPLE_TYPE type)
{
	return type == D3DMULTISAMPLE_NONE || type == D3DMULTISAMPLE_2_SAMPLES ||
		type == D3DMULTISAMPLE_4_SAMPLES || type == D3DMULTISAMPLE_8_SAMPLES;
}

float Draw::vertex_float(UINT n, UINT k) const
{
	// Vertex n starts at n * stride, and float k lies 4k bytes into it; with stride 48, vertex 2's
	// float 3 is at byte 108, and a read past the end answers 0.
	size_t at = static_cast<size_t>(n) * stride + static_cast<size_t>(k) * sizeof(float);
	float value = 0.0f;
	if (at + sizeof(float) <= vertices.size()) {
		memcpy(&value, vertices.data() + at, sizeof(float));
	}
	return value;
}

D3DCOLOR Frame::pixel(UINT x, UINT y) const
{
	if (x >= width || y >= height) {
		return 0;
	}
	const unsigned char *p = pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
	// The bytes are stored B, G, R, A, so byte 3 is the alpha.
	return D3DCOLOR_ARGB(p[3], p[2], p[1], p[0]);
}

namespace {

void add_mode(std::vector<D3DDISPLAYMODE> &modes, const SDL_DisplayMode &mode)
{
	// Only modes with a positive size and 4 bytes a pixel are listed, all as X8R8G8B8.
	if (mode.w > 0 && mode.h > 0 && SDL_BYTESPERPIXEL(mode.format) == 4) {
		D3DDISPLAYMODE d = {static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
			static_cast<UINT>(mode.refresh_rate), D3DFMT_X8R8G8B8};
		modes.push_back(d);
	}
}

} // namespace

std::vector<D3DDISPLAYMODE> adapter_modes(UINT adapter)
{
	std::vector<D3DDISPLAYMODE> modes;
	int count = SDL_GetNumDisplayModes(static_cast<int>(adapter));
	for (int i = 0; i < count; i++) {
		SDL_DisplayMode mode;
		if (SDL_GetDisplayMode(static_cast<int>(adapter), i, &mode) == 0) {
			add_mode(modes, mode);
		}
	}
	// A display that lists no modes (the offscreen driver's) still has its desktop.
	SDL_DisplayMode desktop;
	if (modes.empty() && SDL_GetDesktopDisplayMode(static_cast<int>(adapter), &desktop) == 0) {
		add_mode(modes, desktop);
	}
	return modes;
}

} // namespace d3d9

IDirect3D9::IDirect3D9() : Object(nullptr, 1, false)
{
}

std::string IDirect3D9::describe() const
{
	return "IDirect3D9";
}

UINT IDirect3D9::GetAdapterCount()
{
	int count = SDL_GetNumVideoDisplays();
	return count > 0 ? static_cast<UINT>(count) : 0;
}

UINT IDirect3D9::GetAdapterModeCount(UINT adapter, D3DFORMAT format)
{
	if (adapter >= GetAdapterCount() || format != D3DFMT_X8R8G8B8) {
		return 0;
	}
	return static_cast<UINT>(d3d9::adapter_modes(adapter).size());
}

HRESULT IDirect3D9::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE *display_mode)
{
	if (!display_mode || adapter >= GetAdapterCount() || format != D3DFMT_X8R8G8B8) {
		return D3DERR_INVALIDCALL;
	}
	// The modes are queried again on each call, so the index counts within SDL's current list.
	std::vector<D3DDISPLAYMODE> modes = d3d9::adapter_modes(adapter);
	if (mode >= modes.size()) {
		return D3DERR_INVALIDCALL;
	}
	*display_mode = modes[mode];
	return D3D_OK;
}

IDirect3D9 *Direct3DCreate9(UINT sdk_version)
{
	if (sdk_version != D3D_SDK_VERSION || d3d9::faults().create_fails) {
		return nullptr;
	}
	return new IDirect3D9();
}
