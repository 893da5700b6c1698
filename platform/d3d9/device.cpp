// The device of the Direct3D stand-in: state, resources, scenes, loss and
// the record of every draw.
#include "d3d9/d3d9.h"

#include <algorithm>
#include <cstring>

namespace {

// Implements a Direct3D 9 device in software: it checks present parameters, creates textures,
// surfaces and shaders, and holds render, sampler and shader-constant state in maps and vectors.
// Bound objects sit in slots changed only through rebind, which calls bind on the new object and
// unbind on the old one. Drawing needs BeginScene first, and each accepted DrawPrimitiveUP appends
// a full snapshot of the current state to scene_draws. Present copies the back buffer into frame
// and moves the recorded draws to frame_draws. A lost device accepts calls but skips drawing until
// TestCooperativeLevel reports DEVICENOTRESET and Reset succeeds.
const UINT largest_size = 8192;

// Every render state the device knows, with its value after creation or Reset; SetRenderState and
// GetRenderState reject any state that is not a key here.
const std::map<DWORD, DWORD> &default_render_states()
{
	static const std::map<DWORD, DWORD> states = {
		{D3DRS_ZENABLE, 0},
		{D3DRS_ZWRITEENABLE, 1},
		{D3DRS_SRCBLEND, D3DBLEND_ONE},
		{D3DRS_DESTBLEND, D3DBLEND_ZERO},
		{D3DRS_CULLMODE, D3DCULL_CCW},
		{D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
		{D3DRS_ALPHABLENDENABLE, 0},
		{D3DRS_STENCILENABLE, 0},
		{D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
		{D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
		{D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
		{D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
		{D3DRS_STENCILREF, 0},
		{D3DRS_STENCILMASK, 0xFFFFFFFF},
		{D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
		{D3DRS_LIGHTING, 1},
		{D3DRS_COLORWRITEENABLE, 0xF},
		{D3DRS_SCISSORTESTENABLE, 0},
		{D3DRS_TWOSIDEDSTENCILMODE, 0},
		{D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_KEEP},
		{D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_KEEP},
		{D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP},
		{D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS}};
	return states;
}

// Per-sampler defaults; SetSamplerState accepts only these four types.
const std::map<DWORD, DWORD> &default_sampler_states()
{
	static const std::map<DWORD, DWORD> states = {
		{D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP},
		{D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP},
		{D3DSAMP_MAGFILTER, D3DTEXF_POINT},
		{D3DSAMP_MINFILTER, D3DTEXF_POINT}};
	return states;
}

// Both sides must lie in 1..largest_size, so 8192x8192 passes and 0x16 or 8193x1 fails.
bool valid_size(UINT width, UINT height)
{
	return width > 0 && height > 0 && width <= largest_size && height <= largest_size;
}

// Checks present parameters and fills what Direct3D fills itself: the
// window's size and the desktop's format for a windowed back buffer, one
// back buffer when none is named.
HRESULT check_parameters(UINT adapter, HWND focus_window, D3DPRESENT_PARAMETERS &pp, HWND &window)
{
	// An explicit device window wins over the focus window; with neither, the call fails.
	window = pp.hDeviceWindow ? pp.hDeviceWindow : focus_window;
	if (!window) {
		return D3DERR_INVALIDCALL;
	}
	if (pp.SwapEffect < D3DSWAPEFFECT_DISCARD || pp.SwapEffect > D3DSWAPEFFECT_COPY || pp.BackBufferCount > 3) {
		return D3DERR_INVALIDCALL;
	}
	// The engine makes its own depth-stencil surfaces; no automatic one here.
	if (pp.EnableAutoDepthStencil || pp.MultiSampleQuality != 0) {
		return D3DERR_INVALIDCALL;
	}
	if (pp.MultiSampleType != D3DMULTISAMPLE_NONE) {
		if (!d3d9::multisample_supported(pp.MultiSampleType)) {
			return D3DERR_NOTAVAILABLE;
		}
		if (pp.SwapEffect != D3DSWAPEFFECT_DISCARD || (pp.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER)) {
			return D3DERR_INVALIDCALL;
		}
	}
	if (pp.PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT && pp.PresentationInterval != D3DPRESENT_INTERVAL_ONE &&
		pp.PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE) {
		return D3DERR_INVALIDCALL;
	}
	if (pp.Windowed) {
		if (pp.FullScreen_RefreshRateInHz != 0) {
			return D3DERR_INVALIDCALL;
		}
		// A zero side is taken from the SDL window size, e.g. 0x0 on a 1280x720 window becomes
		// 1280x720, while a nonzero side is kept.
		if (pp.BackBufferWidth == 0 || pp.BackBufferHeight == 0) {
			int w, h;
			SDL_GetWindowSize(window, &w, &h);
			pp.BackBufferWidth = pp.BackBufferWidth ? pp.BackBufferWidth : static_cast<UINT>(w);
			pp.BackBufferHeight = pp.BackBufferHeight ? pp.BackBufferHeight : static_cast<UINT>(h);
		}
		if (pp.BackBufferFormat == D3DFMT_UNKNOWN) {
			pp.BackBufferFormat = D3DFMT_X8R8G8B8;
		}
		if (pp.BackBufferFormat != D3DFMT_X8R8G8B8 && pp.BackBufferFormat != D3DFMT_A8R8G8B8) {
			return D3DERR_INVALIDCALL;
		}
	}
	else {
		// Real fullscreen takes one of the adapter's modes.
		bool found = false;
		// A zero refresh rate matches any mode of the right size; otherwise the rate must match
		// exactly.
		for (const D3DDISPLAYMODE &mode : d3d9::adapter_modes(adapter)) {
			if (mode.Width == pp.BackBufferWidth && mode.Height == pp.BackBufferHeight &&
				(pp.FullScreen_RefreshRateInHz == 0 || pp.FullScreen_RefreshRateInHz == mode.RefreshRate)) {
				found = true;
			}
		}
		if (!found || pp.BackBufferFormat != D3DFMT_X8R8G8B8) {
			return D3DERR_INVALIDCALL;
		}
	}
	// Runs after the fill-in above, so a window size of zero or over 8192 is rejected here too.
	if (!valid_size(pp.BackBufferWidth, pp.BackBufferHeight)) {
		return D3DERR_INVALIDCALL;
	}
	if (pp.BackBufferCount == 0) {
		pp.BackBufferCount = 1;
	}
	return D3D_OK;
}

// Bytes of one vertex of the format: position, normal and the texture
// coordinate sets of their own sizes.
UINT fvf_size(DWORD fvf)
{
	// Example: XYZ with NORMAL and one texture set whose format bits are 0 gives 12 + 12 + 2 * 4 =
	// 32 bytes.
	UINT size = 0;
	if (fvf & D3DFVF_XYZ) {
		size += 12;
	}
	if (fvf & D3DFVF_NORMAL) {
		size += 12;
	}
	// Bits 8 to 11 give the number of texture sets; each set's 2-bit format code starts at bit 16
	// and maps 0, 1, 2, 3 to 2, 3, 4, 1 floats.
	UINT sets = (fvf >> 8) & 0xF;
	for (UINT set = 0; set < sets; set++) {
		static const UINT floats[4] = {2, 3, 4, 1};
		size += floats[(fvf >> (set * 2 + 16)) & 3] * 4;
	}
	return size;
}

// out is written even when the overlap is empty; true only when it has positive width and height.
bool intersect(const RECT &a, const RECT &b, RECT &out)
{
	out.left = std::max(a.left, b.left);
	out.top = std::max(a.top, b.top);
	out.right = std::min(a.right, b.right);
	out.bottom = std::min(a.bottom, b.bottom);
	return out.left < out.right && out.top < out.bottom;
}

RECT whole(const IDirect3DSurface9 &surface)
{
	RECT r = {0, 0, static_cast<LONG>(surface.width()), static_cast<LONG>(surface.height())};
	return r;
}

// Writes count registers of per_register values each, starting at register start, within limit
// registers.
template <typename T>
HRESULT write_registers(std::vector<T> &file, UINT per_register, UINT limit, UINT start, const T *data, UINT count)
{
	// Testing start > limit first keeps limit - start from wrapping; count 0 with start <= limit
	// succeeds and copies nothing.
	if (!data || start > limit || count > limit - start) {
		return D3DERR_INVALIDCALL;
	}
	// Example: per_register 4, start 2, count 3 needs 20 values, so the vector is grown to 20; it
	// only grows and never shrinks.
	size_t end = static_cast<size_t>(start + count) * per_register;
	if (file.size() < end) {
		file.resize(end);
	}
	std::copy(data, data + static_cast<size_t>(count) * per_register, file.begin() + static_cast<size_t>(start) * per_register);
	return D3D_OK;
}

bool is_version(DWORD token, DWORD kind)
{
	DWORD major = (token >> 8) & 0xFF;
	DWORD minor = token & 0xFF;
	// The top 16 bits must equal kind, the major version must be 1 to 3 and the minor version at
	// most 1.
	return (token & 0xFFFF0000) == kind && major >= 1 && major <= 3 && minor <= 1;
}

} // namespace

HRESULT IDirect3D9::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus_window, DWORD behaviour,
	D3DPRESENT_PARAMETERS *parameters, IDirect3DDevice9 **device)
{
	if (!device || !parameters || adapter >= GetAdapterCount()) {
		return D3DERR_INVALIDCALL;
	}
	*device = nullptr;
	if (type != D3DDEVTYPE_HAL) {
		return D3DERR_NOTAVAILABLE;
	}
	// Exactly one vertex-processing flag must be set; none or two of them fails.
	DWORD processing = behaviour & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
		D3DCREATE_MIXED_VERTEXPROCESSING);
	if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
		processing != D3DCREATE_MIXED_VERTEXPROCESSING) {
		return D3DERR_INVALIDCALL;
	}
	// A processing mode listed in refused_behaviours is answered with NOTAVAILABLE.
	if (processing & d3d9::faults().refused_behaviours) {
		return D3DERR_NOTAVAILABLE;
	}
	// Works on a copy, so the caller's parameters receive the filled-in values only on success.
	D3DPRESENT_PARAMETERS pp = *parameters;
	HWND window;
	HRESULT result = check_parameters(adapter, focus_window, pp, window);
	if (FAILED(result)) {
		return result;
	}
	*parameters = pp;
	*device = new IDirect3DDevice9(this, adapter, window, behaviour, pp);
	return D3D_OK;
}

IDirect3DDevice9::IDirect3DDevice9(IDirect3D9 *d3d, UINT adapter, HWND window, DWORD behaviour,
	const D3DPRESENT_PARAMETERS &parameters)
	: Object(d3d, 1, false), adapter(adapter), window(window), behaviour_flags(behaviour),
	present_parameters(parameters)
{
	// The back buffer comes first because set_target takes the viewport and scissor from its size.
	make_back_buffer();
	reset_state();
}

IDirect3DDevice9::~IDirect3DDevice9()
{
	// Releases every bound object before deleting the back buffer, which is the initial render
	// target.
	unbind_all();
	delete back;
}

std::string IDirect3DDevice9::describe() const
{
	// Gives the type name and back buffer size, e.g. "IDirect3DDevice9 640x480".
	return "IDirect3DDevice9 " + std::to_string(present_parameters.BackBufferWidth) + "x" +
		std::to_string(present_parameters.BackBufferHeight);
}

void IDirect3DDevice9::make_back_buffer()
{
	D3DSURFACE_DESC desc = {present_parameters.BackBufferFormat, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET,
		D3DPOOL_DEFAULT, present_parameters.MultiSampleType, 0, present_parameters.BackBufferWidth,
		present_parameters.BackBufferHeight};
	back = new IDirect3DSurface9(this, this, nullptr, desc, 0, true);
	back->lockable_back_buffer = (present_parameters.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
	// Binds the new buffer as render target and resets the viewport and scissor to its full size.
	set_target(back);
}

// The state of a new or reset device.
void IDirect3DDevice9::reset_state()
{
	// Each of the samplers gets its own copy of the default sampler table.
	render_states = default_render_states();
	sampler_states.clear();
	for (DWORD i = 0; i < samplers; i++) {
		sampler_states[i] = default_sampler_states();
	}
	// With the format cleared, DrawPrimitiveUP fails until SetFVF is called again.
	vertex_format = 0;
	vertex_registers = d3d9::Registers();
	pixel_registers = d3d9::Registers();
}

template <typename T> void IDirect3DDevice9::rebind(T *&slot, T *object)
{
	// Returning early for the same object keeps it from being bound twice.
	if (slot == object) {
		return;
	}
	if (object) {
		object->bind();
	}
	// The new object is bound before the old one is unbound, and the slot already holds the new
	// object when unbind runs.
	T *old = slot;
	slot = object;
	if (old) {
		old->unbind();
	}
}

void IDirect3DDevice9::unbind_all()
{
	rebind(target, static_cast<IDirect3DSurface9 *>(nullptr));
	rebind(depth_stencil, static_cast<IDirect3DSurface9 *>(nullptr));
	for (IDirect3DTexture9 *&slot : textures) {
		rebind(slot, static_cast<IDirect3DTexture9 *>(nullptr));
	}
	rebind(vertex, static_cast<IDirect3DVertexShader9 *>(nullptr));
	rebind(pixel, static_cast<IDirect3DPixelShader9 *>(nullptr));
}

// A reset needs every default-pool resource released first.
bool IDirect3DDevice9::default_pool_alive() const
{
	// Only objects that still have references count; a texture is judged by the pool of its
	// surface.
	for (d3d9::Object *object : d3d9::registry()) {
		if (object->reference_count() == 0) {
			continue;
		}
		if (IDirect3DTexture9 *texture = dynamic_cast<IDirect3DTexture9 *>(object)) {
			if (texture->device == this && texture->surface->desc.Pool == D3DPOOL_DEFAULT) {
				return true;
			}
		}
		else if (IDirect3DSurface9 *surface = dynamic_cast<IDirect3DSurface9 *>(object)) {
			if (surface->device == this && surface->desc.Pool == D3DPOOL_DEFAULT) {
				return true;
			}
		}
	}
	return false;
}

// A new render target takes the whole surface as viewport and scissor.
void IDirect3DDevice9::set_target(IDirect3DSurface9 *surface)
{
	rebind(target, surface);
	view.X = 0;
	view.Y = 0;
	view.Width = surface->width();
	view.Height = surface->height();
	view.MinZ = 0.0f;
	view.MaxZ = 1.0f;
	scissor = whole(*surface);
}

// answers is how many TestCooperativeLevel calls return DEVICELOST before DEVICENOTRESET; e.g.
// lose(2) gives two DEVICELOST and then DEVICENOTRESET.
void IDirect3DDevice9::lose(int answers)
{
	lost = true;
	lost_answers = answers;
}

IDirect3DTexture9 *IDirect3DDevice9::texture(DWORD stage) const
{
	// Stages outside the sampler range read as no texture instead of indexing past the array.
	return stage < samplers ? textures[stage] : nullptr;
}

DWORD IDirect3DDevice9::render_state(D3DRENDERSTATETYPE state) const
{
	auto it = render_states.find(state);
	// States not in the table read as 0.
	return it == render_states.end() ? 0 : it->second;
}

DWORD IDirect3DDevice9::sampler_state(DWORD sampler, D3DSAMPLERSTATETYPE type) const
{
	auto it = sampler_states.find(sampler);
	if (it == sampler_states.end()) {
		return 0;
	}
	auto state = it->second.find(type);
	return state == it->second.end() ? 0 : state->second;
}

HRESULT IDirect3DDevice9::TestCooperativeLevel()
{
	if (!lost) {
		return D3D_OK;
	}
	if (lost_answers > 0) {
		lost_answers--;
		return D3DERR_DEVICELOST;
	}
	return D3DERR_DEVICENOTRESET;
}

HRESULT IDirect3DDevice9::Reset(D3DPRESENT_PARAMETERS *parameters)
{
	// Reset is refused inside a scene or while TestCooperativeLevel would still answer DEVICELOST.
	if (!parameters || scene) {
		return D3DERR_INVALIDCALL;
	}
	if (lost && lost_answers > 0) {
		return D3DERR_DEVICELOST;
	}
	D3DPRESENT_PARAMETERS pp = *parameters;
	HWND new_window;
	// The current window serves as focus window, so parameters without hDeviceWindow keep the
	// device's window.
	HRESULT result = check_parameters(adapter, window, pp, new_window);
	if (SUCCEEDED(result) && default_pool_alive()) {
		result = D3DERR_INVALIDCALL;
	}
	if (FAILED(result)) {
		// A failed reset leaves the device lost, waiting for another.
		lost = true;
		lost_answers = 0;
		return result;
	}
	*parameters = pp;
	present_parameters = pp;
	window = new_window;
	// Releases everything bound to the old back buffer and state before both are rebuilt from the
	// new parameters.
	unbind_all();
	delete back;
	make_back_buffer();
	reset_state();
	lost = false;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::Present(const RECT *source, const RECT *dest, HWND, const void *)
{
	if (scene) {
		return D3DERR_INVALIDCALL;
	}
	// Source and destination rectangles are allowed only with a swap effect other than discard.
	if ((source || dest) && present_parameters.SwapEffect == D3DSWAPEFFECT_DISCARD) {
		return D3DERR_INVALIDCALL;
	}
	// A lost device leaves frame and the draw lists unchanged.
	if (lost) {
		return D3DERR_DEVICELOST;
	}
	frame.width = back->width();
	frame.height = back->height();
	frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height * 4);
	// Copied row by row because the back buffer rows are pitch bytes apart, while frame rows are
	// packed at width * 4 bytes.
	for (UINT y = 0; y < frame.height; y++) {
		memcpy(frame.pixels.data() + static_cast<size_t>(y) * frame.width * 4,
			back->pixels.data() + static_cast<size_t>(y) * back->pitch, static_cast<size_t>(frame.width) * 4);
	}
	// After the swap, frame_draws holds the draws of this frame; clearing drops the previous
	// frame's draws that the swap moved into scene_draws.
	frame_draws.swap(scene_draws);
	scene_draws.clear();
	present_count++;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9 **surface)
{
	if (!surface || swap_chain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO) {
		return D3DERR_INVALIDCALL;
	}
	// The caller gets a new reference and must release it.
	back->AddRef();
	*surface = back;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::BeginScene()
{
	if (scene) {
		return D3DERR_INVALIDCALL;
	}
	// Scenes do not nest: a second BeginScene fails until EndScene.
	scene = true;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::EndScene()
{
	if (!scene) {
		return D3DERR_INVALIDCALL;
	}
	scene = false;
	return D3D_OK;
}

// The viewport, cut by the scissor rectangle while the scissor test is on.
RECT IDirect3DDevice9::clear_area() const
{
	RECT area = {static_cast<LONG>(view.X), static_cast<LONG>(view.Y), static_cast<LONG>(view.X + view.Width),
		static_cast<LONG>(view.Y + view.Height)};
	if (render_state(D3DRS_SCISSORTESTENABLE)) {
		RECT cut;
		if (!intersect(area, scissor, cut)) {
			// With no overlap the area is made empty, so Clear then touches no pixels.
			cut.right = cut.left;
		}
		area = cut;
	}
	return area;
}

HRESULT IDirect3DDevice9::Clear(DWORD count, const RECT *rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil)
{
	if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) || (count > 0 && !rects)) {
		return D3DERR_INVALIDCALL;
	}
	// Depth or stencil clearing needs a bound depth-stencil surface, and stencil also needs a
	// format with stencil.
	if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth_stencil) {
		return D3DERR_INVALIDCALL;
	}
	if ((flags & D3DCLEAR_STENCIL) && !depth_stencil->has_stencil()) {
		return D3DERR_INVALIDCALL;
	}
	// A lost device accepts the call but clears nothing.
	if (lost) {
		return D3D_OK;
	}
	RECT area = clear_area();
	std::vector<RECT> parts;
	// With no rectangles the whole clear area is cleared; rectangles outside it are dropped.
	if (count == 0) {
		parts.push_back(area);
	}
	for (DWORD i = 0; i < count; i++) {
		RECT part;
		if (intersect(rects[i], area, part)) {
			parts.push_back(part);
		}
	}
	for (const RECT &part : parts) {
		RECT r;
		// Each part is cut again to every surface, as the target and depth-stencil surface can
		// differ in size.
		if ((flags & D3DCLEAR_TARGET) && intersect(part, whole(*target), r)) {
			target->fill(r, colour);
		}
		if (depth_stencil && intersect(part, whole(*depth_stencil), r)) {
			if (flags & D3DCLEAR_ZBUFFER) {
				depth_stencil->fill_depth(r, z);
			}
			if (flags & D3DCLEAR_STENCIL) {
				// Only the low 8 bits of stencil are written, e.g. 0x1FF becomes 0xFF.
				depth_stencil->fill_stencil(r, static_cast<unsigned char>(stencil));
			}
		}
	}
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetViewport(const D3DVIEWPORT9 *viewport)
{
	// Checked against the current render target, so a viewport valid for one target can fail for a
	// smaller one.
	if (!viewport || viewport->X + viewport->Width > target->width() || viewport->Y + viewport->Height > target->height() ||
		viewport->Width == 0 || viewport->Height == 0 || viewport->MinZ < 0.0f || viewport->MaxZ > 1.0f ||
		viewport->MinZ > viewport->MaxZ) {
		return D3DERR_INVALIDCALL;
	}
	view = *viewport;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::GetViewport(D3DVIEWPORT9 *viewport)
{
	if (!viewport) {
		return D3DERR_INVALIDCALL;
	}
	*viewport = view;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetScissorRect(const RECT *rect)
{
	if (!rect) {
		return D3DERR_INVALIDCALL;
	}
	// Stored unchecked; only clear_area cuts it against the viewport, and only while the scissor
	// test is on.
	scissor = *rect;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
	auto it = render_states.find(state);
	// Only states present in the default table can be set.
	if (it == render_states.end()) {
		return D3DERR_INVALIDCALL;
	}
	it->second = value;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderState(D3DRENDERSTATETYPE state, DWORD *value)
{
	auto it = render_states.find(state);
	if (!value || it == render_states.end()) {
		return D3DERR_INVALIDCALL;
	}
	*value = it->second;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
	if (sampler >= samplers || !default_sampler_states().count(type)) {
		return D3DERR_INVALIDCALL;
	}
	// Only the changed type is written, so the other types of that sampler keep their values.
	sampler_states[sampler][type] = value;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetFVF(DWORD fvf)
{
	// Any value is stored; DrawPrimitiveUP checks the stride against it later.
	vertex_format = fvf;
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetTexture(DWORD stage, IDirect3DTexture9 *texture)
{
	if (stage >= samplers) {
		return D3DERR_INVALIDCALL;
	}
	// System-memory textures cannot be bound; they only serve as a source for UpdateTexture.
	if (texture && (texture->device != this || texture->surface->desc.Pool == D3DPOOL_SYSTEMMEM)) {
		return D3DERR_INVALIDCALL;
	}
	rebind(textures[stage], texture);
	return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
	D3DPOOL pool, IDirect3DTexture9 **texture, HANDLE *shared)
{
	if (!texture || shared) {
		return D3DERR_INVALIDCALL;
	}
	*texture = nullptr;
	// One level only: the engine makes no mipmaps.
	if (!valid_size(width, height) || levels != 1 || (usage & ~D3DUSAGE_RENDERTARGET)) {
		return D3DERR_INVALIDCALL;
	}
	if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8) {
		return D3DERR_INVALIDCALL;
	}
	if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM) {
		return D3DERR_INVALIDCALL;
	}
	if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) {
		return D3DERR_INVALIDCALL;
	}
	D3DSURFACE_DESC desc = {format, D3DRTYPE_SURFACE, usage, pool, D3DMULTISAMPLE_NONE, 0, width, height};
	*texture = new IDirect3DTexture9(this, desc);
	return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
	D3DMULTISAMPLE_TYPE multisample, DWORD quality, BOOL, IDirect3DSurface9 **surface, HANDLE *shared)
{
	if (!surface || shared) {
		return D3DERR_INVALIDCALL;
	}
	*surface = nullptr;
	if (!valid_size(width, height) || quality != 0) {
		return D3DERR_INVALIDCALL;
	}
	// The argument after quality is ignored.
	if (format != D3DFMT_D24S8 && format != D3DFMT_D24X8 && format != D3DFMT_D16) {
		return D3DERR_INVALIDCALL;
	}
	if (!d3d9::multisample_supported(multisample)) {
		return D3DERR_NOTAVAILABLE;
	}
	D3DSURFACE_DESC desc = {format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, multisample, 0,
		width, height};
	*surface = new IDirect3DSurface9(this, this, nullptr, desc, 1, false);
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetRenderTarget(DWORD index, IDirect3DSurface9 *surface)
{
	if (index != 0 || !surface || surface->device != this || !(surface->desc.Usage & D3DUSAGE_RENDERTARGET)) {
		return D3DERR_INVALIDCALL;
	}
	// Resets the viewport and scissor to the new target's full size, discarding earlier
	// SetViewport and SetScissorRect calls.
	set_target(surface);
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetDepthStencilSurface(IDirect3DSurface9 *surface)
{
	// Null is allowed and unbinds the current depth-stencil surface.
	if (surface && (surface->device != this || !(surface->desc.Usage & D3DUSAGE_DEPTHSTENCIL))) {
		return D3DERR_INVALIDCALL;
	}
	rebind(depth_stencil, surface);
	return D3D_OK;
}

HRESULT IDirect3DDevice9::UpdateTexture(IDirect3DTexture9 *source, IDirect3DTexture9 *dest)
{
	if (!source || !dest || source->device != this || dest->device != this) {
		return D3DERR_INVALIDCALL;
	}
	const D3DSURFACE_DESC &from = source->surface->desc;
	const D3DSURFACE_DESC &to = dest->surface->desc;
	// Copies only from a system-memory texture to a default-pool one of the same size and format,
	// neither locked.
	if (from.Pool != D3DPOOL_SYSTEMMEM || to.Pool != D3DPOOL_DEFAULT || from.Width != to.Width ||
		from.Height != to.Height || from.Format != to.Format || source->surface->locked || dest->surface->locked) {
		return D3DERR_INVALIDCALL;
	}
	dest->surface->copy_pixels_from(*source->surface);
	return D3D_OK;
}

HRESULT IDirect3DDevice9::ColorFill(IDirect3DSurface9 *surface, const RECT *rect, D3DCOLOR colour)
{
	if (!surface || surface->device != this || surface->desc.Pool != D3DPOOL_DEFAULT || surface->is_depth() ||
		surface->locked) {
		return D3DERR_INVALIDCALL;
	}
	RECT area = whole(*surface);
	// A rectangle is cut to the surface; one lying wholly outside fails.
	if (rect && !intersect(*rect, whole(*surface), area)) {
		return D3DERR_INVALIDCALL;
	}
	// When lost, the call succeeds without filling, whereas StretchRect and GetRenderTargetData
	// return DEVICELOST.
	if (!lost) {
		surface->fill(area, colour);
	}
	return D3D_OK;
}

HRESULT IDirect3DDevice9::StretchRect(IDirect3DSurface9 *source, const RECT *source_rect, IDirect3DSurface9 *dest,
	const RECT *dest_rect, D3DTEXTUREFILTERTYPE)
{
	// Only whole-surface copies: any source or destination rectangle fails.
	if (!source || !dest || source->device != this || dest->device != this || source_rect || dest_rect) {
		return D3DERR_INVALIDCALL;
	}
	const D3DSURFACE_DESC &from = source->desc;
	const D3DSURFACE_DESC &to = dest->desc;
	if (from.Pool != D3DPOOL_DEFAULT || to.Pool != D3DPOOL_DEFAULT || !(to.Usage & D3DUSAGE_RENDERTARGET) ||
		to.MultiSampleType != D3DMULTISAMPLE_NONE || source->is_depth() || dest->is_depth() ||
		from.Width != to.Width || from.Height != to.Height || from.Format != to.Format || source->locked ||
		dest->locked) {
		return D3DERR_INVALIDCALL;
	}
	if (lost) {
		return D3DERR_DEVICELOST;
	}
	dest->copy_pixels_from(*source);
	return D3D_OK;
}

HRESULT IDirect3DDevice9::GetRenderTargetData(IDirect3DSurface9 *render_target, IDirect3DSurface9 *dest)
{
	if (!render_target || !dest || render_target->device != this || dest->device != this) {
		return D3DERR_INVALIDCALL;
	}
	const D3DSURFACE_DESC &from = render_target->desc;
	const D3DSURFACE_DESC &to = dest->desc;
	// Reads a single-sampled render target back into a system-memory surface of the same size and
	// format.
	if (!(from.Usage & D3DUSAGE_RENDERTARGET) || from.MultiSampleType != D3DMULTISAMPLE_NONE ||
		to.Pool != D3DPOOL_SYSTEMMEM || from.Width != to.Width || from.Height != to.Height ||
		from.Format != to.Format || dest->locked) {
		return D3DERR_INVALIDCALL;
	}
	if (lost) {
		return D3DERR_DEVICELOST;
	}
	dest->copy_pixels_from(*render_target);
	return D3D_OK;
}

HRESULT IDirect3DDevice9::CreateVertexShader(const DWORD *function, IDirect3DVertexShader9 **shader)
{
	if (!shader) {
		return D3DERR_INVALIDCALL;
	}
	*shader = nullptr;
	// Only the first token is read and kept; the rest of the function is not examined.
	if (!function || !is_version(function[0], D3DVS_VERSION_TOKEN)) {
		return D3DERR_INVALIDCALL;
	}
	*shader = new IDirect3DVertexShader9(this, function[0]);
	return D3D_OK;
}

HRESULT IDirect3DDevice9::CreatePixelShader(const DWORD *function, IDirect3DPixelShader9 **shader)
{
	if (!shader) {
		return D3DERR_INVALIDCALL;
	}
	*shader = nullptr;
	if (!function || !is_version(function[0], D3DPS_VERSION_TOKEN)) {
		return D3DERR_INVALIDCALL;
	}
	*shader = new IDirect3DPixelShader9(this, function[0]);
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetVertexShader(IDirect3DVertexShader9 *shader)
{
	if (shader && shader->device != this) {
		return D3DERR_INVALIDCALL;
	}
	rebind(vertex, shader);
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetPixelShader(IDirect3DPixelShader9 *shader)
{
	if (shader && shader->device != this) {
		return D3DERR_INVALIDCALL;
	}
	rebind(pixel, shader);
	return D3D_OK;
}

HRESULT IDirect3DDevice9::SetVertexShaderConstantF(UINT start, const float *data, UINT count)
{
	// Float and integer constants take four values per register and booleans one, each within its
	// own register limit.
	return write_registers(vertex_registers.f, 4, vertex_float_registers, start, data, count);
}

HRESULT IDirect3DDevice9::SetVertexShaderConstantI(UINT start, const int *data, UINT count)
{
	return write_registers(vertex_registers.i, 4, int_registers, start, data, count);
}

HRESULT IDirect3DDevice9::SetVertexShaderConstantB(UINT start, const BOOL *data, UINT count)
{
	return write_registers(vertex_registers.b, 1, bool_registers, start, data, count);
}

HRESULT IDirect3DDevice9::SetPixelShaderConstantF(UINT start, const float *data, UINT count)
{
	return write_registers(pixel_registers.f, 4, pixel_float_registers, start, data, count);
}

HRESULT IDirect3DDevice9::SetPixelShaderConstantI(UINT start, const int *data, UINT count)
{
	return write_registers(pixel_registers.i, 4, int_registers, start, data, count);
}

HRESULT IDirect3DDevice9::SetPixelShaderConstantB(UINT start, const BOOL *data, UINT count)
{
	return write_registers(pixel_registers.b, 1, bool_registers, start, data, count);
}

HRESULT IDirect3DDevice9::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitives, const void *vertices, UINT stride)
{
	// Triangle lists only: the engine draws nothing else.
	if (!scene || type != D3DPT_TRIANGLELIST || primitives == 0 || !vertices || vertex_format == 0 ||
		stride != fvf_size(vertex_format)) {
		return D3DERR_INVALIDCALL;
	}
	// A lost device accepts the draw but records nothing.
	if (lost) {
		return D3D_OK;
	}
	d3d9::Draw draw;
	draw.type = type;
	draw.primitives = primitives;
	draw.stride = stride;
	draw.fvf = vertex_format;
	const unsigned char *bytes = static_cast<const unsigned char *>(vertices);
	// Copies three vertices per triangle, e.g. 2 triangles at stride 32 is 192 bytes.
	draw.vertices.assign(bytes, bytes + static_cast<size_t>(primitives) * 3 * stride);
	// State is copied by value, so later state changes do not alter a recorded draw.
	draw.render_states = render_states;
	draw.sampler_states = sampler_states;
	for (DWORD stage = 0; stage < samplers; stage++) {
		// Only stages with a bound texture are written into the record.
		if (textures[stage]) {
			draw.textures[stage] = textures[stage];
		}
	}
	draw.vertex_shader = vertex;
	draw.pixel_shader = pixel;
	draw.render_target = target;
	draw.vertex_constants = vertex_registers;
	draw.pixel_constants = pixel_registers;
	draw.viewport = view;
	draw.scissor = scissor;
	scene_draws.push_back(draw);
	return D3D_OK;
}
