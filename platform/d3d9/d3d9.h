#ifndef QEL_PLATFORM_D3D9_H
#define QEL_PLATFORM_D3D9_H

// A small Direct3D 9 of our own: the names, constants and return codes that
// the engine's Direct3D back end calls, over a device that keeps every
// resource's pixels in memory and records what is drawn instead of
// rasterising it. Reference counts are real, every object is registered
// while alive, and the device can be made lost on demand, so that the
// engine's Direct3D paths run and can be checked here.

#include <map>
#include <string>
#include <vector>

#include "win32/types.h"

// Return codes.
const HRESULT D3D_OK = 0;
const HRESULT D3DERR_WRONGTEXTUREFORMAT = static_cast<HRESULT>(0x88760818);
const HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017C);
const HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868);
const HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869);
const HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086A);
const HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086C);
const HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);

inline bool SUCCEEDED(HRESULT result) { return result >= 0; }
inline bool FAILED(HRESULT result) { return result < 0; }

const UINT D3D_SDK_VERSION = 32;
const UINT D3DADAPTER_DEFAULT = 0;

typedef DWORD D3DCOLOR;

constexpr D3DCOLOR D3DCOLOR_ARGB(unsigned a, unsigned r, unsigned g, unsigned b)
{
	return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

enum D3DFORMAT {
	D3DFMT_UNKNOWN = 0,
	D3DFMT_A8R8G8B8 = 21,
	D3DFMT_X8R8G8B8 = 22,
	D3DFMT_D24S8 = 75,
	D3DFMT_D24X8 = 77,
	D3DFMT_D16 = 80
};

enum D3DPOOL {
	D3DPOOL_DEFAULT = 0,
	D3DPOOL_MANAGED = 1,
	D3DPOOL_SYSTEMMEM = 2
};

enum D3DRESOURCETYPE {
	D3DRTYPE_SURFACE = 1,
	D3DRTYPE_TEXTURE = 3
};

enum D3DMULTISAMPLE_TYPE {
	D3DMULTISAMPLE_NONE = 0,
	D3DMULTISAMPLE_NONMASKABLE = 1,
	D3DMULTISAMPLE_2_SAMPLES = 2,
	D3DMULTISAMPLE_4_SAMPLES = 4,
	D3DMULTISAMPLE_8_SAMPLES = 8,
	D3DMULTISAMPLE_16_SAMPLES = 16
};

enum D3DSWAPEFFECT {
	D3DSWAPEFFECT_DISCARD = 1,
	D3DSWAPEFFECT_FLIP = 2,
	D3DSWAPEFFECT_COPY = 3
};

enum D3DDEVTYPE {
	D3DDEVTYPE_HAL = 1,
	D3DDEVTYPE_REF = 2
};

enum D3DBACKBUFFER_TYPE {
	D3DBACKBUFFER_TYPE_MONO = 0
};

enum D3DPRIMITIVETYPE {
	D3DPT_POINTLIST = 1,
	D3DPT_LINELIST = 2,
	D3DPT_LINESTRIP = 3,
	D3DPT_TRIANGLELIST = 4,
	D3DPT_TRIANGLESTRIP = 5,
	D3DPT_TRIANGLEFAN = 6
};

enum D3DRENDERSTATETYPE {
	D3DRS_ZENABLE = 7,
	D3DRS_ZWRITEENABLE = 14,
	D3DRS_SRCBLEND = 19,
	D3DRS_DESTBLEND = 20,
	D3DRS_CULLMODE = 22,
	D3DRS_ZFUNC = 23,
	D3DRS_ALPHABLENDENABLE = 27,
	D3DRS_STENCILENABLE = 52,
	D3DRS_STENCILFAIL = 53,
	D3DRS_STENCILZFAIL = 54,
	D3DRS_STENCILPASS = 55,
	D3DRS_STENCILFUNC = 56,
	D3DRS_STENCILREF = 57,
	D3DRS_STENCILMASK = 58,
	D3DRS_STENCILWRITEMASK = 59,
	D3DRS_LIGHTING = 137,
	D3DRS_COLORWRITEENABLE = 168,
	D3DRS_SCISSORTESTENABLE = 174,
	D3DRS_TWOSIDEDSTENCILMODE = 185,
	D3DRS_CCW_STENCILFAIL = 186,
	D3DRS_CCW_STENCILZFAIL = 187,
	D3DRS_CCW_STENCILPASS = 188,
	D3DRS_CCW_STENCILFUNC = 189
};

enum D3DCULL {
	D3DCULL_NONE = 1,
	D3DCULL_CW = 2,
	D3DCULL_CCW = 3
};

enum D3DCMPFUNC {
	D3DCMP_NEVER = 1,
	D3DCMP_LESS = 2,
	D3DCMP_EQUAL = 3,
	D3DCMP_LESSEQUAL = 4,
	D3DCMP_GREATER = 5,
	D3DCMP_NOTEQUAL = 6,
	D3DCMP_GREATEREQUAL = 7,
	D3DCMP_ALWAYS = 8
};

enum D3DBLEND {
	D3DBLEND_ZERO = 1,
	D3DBLEND_ONE = 2,
	D3DBLEND_SRCCOLOR = 3,
	D3DBLEND_INVSRCCOLOR = 4,
	D3DBLEND_SRCALPHA = 5,
	D3DBLEND_INVSRCALPHA = 6
};

enum D3DSTENCILOP {
	D3DSTENCILOP_KEEP = 1,
	D3DSTENCILOP_ZERO = 2,
	D3DSTENCILOP_REPLACE = 3,
	D3DSTENCILOP_INCRSAT = 4,
	D3DSTENCILOP_DECRSAT = 5,
	D3DSTENCILOP_INVERT = 6,
	D3DSTENCILOP_INCR = 7,
	D3DSTENCILOP_DECR = 8
};

enum D3DSAMPLERSTATETYPE {
	D3DSAMP_ADDRESSU = 1,
	D3DSAMP_ADDRESSV = 2,
	D3DSAMP_MAGFILTER = 5,
	D3DSAMP_MINFILTER = 6
};

enum D3DTEXTUREADDRESS {
	D3DTADDRESS_WRAP = 1,
	D3DTADDRESS_CLAMP = 3
};

enum D3DTEXTUREFILTERTYPE {
	D3DTEXF_NONE = 0,
	D3DTEXF_POINT = 1,
	D3DTEXF_LINEAR = 2
};

// Behaviour flags of CreateDevice.
const DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
const DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
const DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

const UINT D3DPRESENT_INTERVAL_DEFAULT = 0;
const UINT D3DPRESENT_INTERVAL_ONE = 1;
const UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000;

const DWORD D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 1;

const DWORD D3DCLEAR_TARGET = 1;
const DWORD D3DCLEAR_ZBUFFER = 2;
const DWORD D3DCLEAR_STENCIL = 4;

const DWORD D3DUSAGE_RENDERTARGET = 1;
const DWORD D3DUSAGE_DEPTHSTENCIL = 2;

const DWORD D3DLOCK_READONLY = 0x10;

// Vertex formats.
const DWORD D3DFVF_XYZ = 0x2;
const DWORD D3DFVF_NORMAL = 0x10;
const DWORD D3DFVF_TEX2 = 0x200;

constexpr DWORD D3DFVF_TEXCOORDSIZE4(int set)
{
	return 2u << (set * 2 + 16);
}

// Version tokens that open shader bytecode (the major and minor version in
// the low bytes), and the token that ends it.
const DWORD D3DVS_VERSION_TOKEN = 0xFFFE0000;
const DWORD D3DPS_VERSION_TOKEN = 0xFFFF0000;
const DWORD D3DSIO_END = 0x0000FFFF;

struct D3DPRESENT_PARAMETERS {
	UINT BackBufferWidth;
	UINT BackBufferHeight;
	D3DFORMAT BackBufferFormat;
	UINT BackBufferCount;
	D3DMULTISAMPLE_TYPE MultiSampleType;
	DWORD MultiSampleQuality;
	D3DSWAPEFFECT SwapEffect;
	HWND hDeviceWindow;
	BOOL Windowed;
	BOOL EnableAutoDepthStencil;
	D3DFORMAT AutoDepthStencilFormat;
	DWORD Flags;
	UINT FullScreen_RefreshRateInHz;
	UINT PresentationInterval;
};

struct D3DDISPLAYMODE {
	UINT Width;
	UINT Height;
	UINT RefreshRate;
	D3DFORMAT Format;
};

struct D3DLOCKED_RECT {
	INT Pitch;
	void *pBits;
};

struct D3DVIEWPORT9 {
	DWORD X;
	DWORD Y;
	DWORD Width;
	DWORD Height;
	float MinZ;
	float MaxZ;
};

struct D3DSURFACE_DESC {
	D3DFORMAT Format;
	D3DRESOURCETYPE Type;
	DWORD Usage;
	D3DPOOL Pool;
	D3DMULTISAMPLE_TYPE MultiSampleType;
	DWORD MultiSampleQuality;
	UINT Width;
	UINT Height;
};

class IDirect3D9;
class IDirect3DDevice9;
class IDirect3DTexture9;
class IDirect3DSurface9;
class IDirect3DVertexShader9;
class IDirect3DPixelShader9;

// What the stand-in adds for tests: the registry of live objects, failures
// on demand and the device's records.
namespace d3d9 {

// Reference counting shared by every object. refs is what AddRef and
// Release answer; binds are the device's own holds (bound targets, textures
// and shaders), which keep an object alive without being counted in refs,
// as Direct3D's internal references do. While refs is above 0 an object
// holds one reference on its parent (the device, its texture or the
// Direct3D object), so a device answers Release with more than 0 while any
// of its resources is still referenced.
class Object {
public:
	ULONG AddRef();
	ULONG Release();

	// One line for leak reports: the kind and the details.
	virtual std::string describe() const = 0;

	ULONG reference_count() const { return refs; }
	virtual void bind();
	virtual void unbind();

protected:
	// An owned object (a texture's level, the device's back buffer) is
	// deleted by its owner, never by its own counts.
	Object(Object *parent, ULONG refs, bool owned);
	virtual ~Object();

private:
	Object(const Object &) = delete;
	Object &operator=(const Object &) = delete;
	void destroy_if_unused();

	Object *parent;
	ULONG refs;
	ULONG binds = 0;
	bool owned;
};

// Every object alive now, oldest first.
const std::vector<Object *> &registry();
// The same, one description each.
std::vector<std::string> live_objects();

// Failures on demand, process-wide, for tests.
struct Faults {
	bool create_fails = false;      // Direct3DCreate9 answers null
	DWORD refused_behaviours = 0;   // CreateDevice refuses these vertex processing flags
};
Faults &faults();

// The adapter's modes as Direct3D lists them: SDL's display modes of four
// bytes a pixel, in SDL's order, as X8R8G8B8; the desktop mode when SDL
// lists none.
std::vector<D3DDISPLAYMODE> adapter_modes(UINT adapter);

// The multisample types the device offers (others answer D3DERR_NOTAVAILABLE).
bool multisample_supported(D3DMULTISAMPLE_TYPE type);

// Register files of one shader stage: 4 values a register.
struct Registers {
	std::vector<float> f;
	std::vector<int> i;
	std::vector<BOOL> b;
};

// One draw as the device received it.
struct Draw {
	D3DPRIMITIVETYPE type;
	UINT primitives;
	UINT stride;
	DWORD fvf;
	std::vector<unsigned char> vertices;
	std::map<DWORD, DWORD> render_states;
	std::map<DWORD, std::map<DWORD, DWORD>> sampler_states;
	// Identity only: the objects may be gone by the time a test looks.
	std::map<DWORD, IDirect3DTexture9 *> textures;
	IDirect3DVertexShader9 *vertex_shader;
	IDirect3DPixelShader9 *pixel_shader;
	IDirect3DSurface9 *render_target;
	Registers vertex_constants;
	Registers pixel_constants;
	D3DVIEWPORT9 viewport;
	RECT scissor;

	// Vertex n's float number k.
	float vertex_float(UINT n, UINT k) const;
};

// The last presented frame: B, G, R, A bytes, rows top first, no padding.
struct Frame {
	UINT width = 0;
	UINT height = 0;
	std::vector<unsigned char> pixels;

	// The pixel as ARGB; 0 outside the frame.
	D3DCOLOR pixel(UINT x, UINT y) const;
};

} // namespace d3d9

class IDirect3DSurface9 : public d3d9::Object {
public:
	HRESULT LockRect(D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags);
	HRESULT UnlockRect();
	HRESULT GetDesc(D3DSURFACE_DESC *desc);

	std::string describe() const override;
	void bind() override;
	void unbind() override;

	// Stand-in access for tests and the device.
	UINT width() const { return desc.Width; }
	UINT height() const { return desc.Height; }
	bool is_depth() const;
	bool has_stencil() const { return desc.Format == D3DFMT_D24S8; }
	// The colour as ARGB; 0 outside or for depth surfaces.
	D3DCOLOR pixel(UINT x, UINT y) const;
	float depth(UINT x, UINT y) const;
	unsigned char stencil(UINT x, UINT y) const;

private:
	friend class IDirect3DDevice9;
	friend class IDirect3DTexture9;

	IDirect3DSurface9(d3d9::Object *parent, IDirect3DDevice9 *device, IDirect3DTexture9 *container,
		const D3DSURFACE_DESC &desc, ULONG refs, bool owned);
	~IDirect3DSurface9() override;

	bool lockable() const;
	void fill(const RECT &area, D3DCOLOR colour);
	void fill_depth(const RECT &area, float z);
	void fill_stencil(const RECT &area, unsigned char s);
	void copy_pixels_from(const IDirect3DSurface9 &other);

	IDirect3DDevice9 *device;
	IDirect3DTexture9 *container;
	D3DSURFACE_DESC desc;
	bool lockable_back_buffer = false;
	bool locked = false;
	INT pitch;
	std::vector<unsigned char> pixels;
	std::vector<float> depths;
	std::vector<unsigned char> stencils;
};

class IDirect3DTexture9 : public d3d9::Object {
public:
	HRESULT LockRect(UINT level, D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags);
	HRESULT UnlockRect(UINT level);
	HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9 **surface);
	HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC *desc);
	DWORD GetLevelCount();

	std::string describe() const override;

	// The texture's only level, for tests and the device.
	IDirect3DSurface9 *level0() const { return surface; }

private:
	friend class IDirect3DDevice9;

	IDirect3DTexture9(IDirect3DDevice9 *device, const D3DSURFACE_DESC &desc);
	~IDirect3DTexture9() override;

	IDirect3DDevice9 *device;
	IDirect3DSurface9 *surface;
};

class IDirect3DVertexShader9 : public d3d9::Object {
public:
	std::string describe() const override;
	DWORD version() const { return version_token; }

private:
	friend class IDirect3DDevice9;
	IDirect3DVertexShader9(IDirect3DDevice9 *device, DWORD version_token);

	IDirect3DDevice9 *device;
	DWORD version_token;
};

class IDirect3DPixelShader9 : public d3d9::Object {
public:
	std::string describe() const override;
	DWORD version() const { return version_token; }

private:
	friend class IDirect3DDevice9;
	IDirect3DPixelShader9(IDirect3DDevice9 *device, DWORD version_token);

	IDirect3DDevice9 *device;
	DWORD version_token;
};

class IDirect3DDevice9 : public d3d9::Object {
public:
	// Register file sizes.
	static const UINT vertex_float_registers = 256;
	static const UINT pixel_float_registers = 224;
	static const UINT int_registers = 16;
	static const UINT bool_registers = 16;
	static const UINT samplers = 16;

	HRESULT TestCooperativeLevel();
	HRESULT Reset(D3DPRESENT_PARAMETERS *parameters);
	HRESULT Present(const RECT *source, const RECT *dest, HWND window, const void *dirty_region);
	HRESULT GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9 **surface);

	HRESULT BeginScene();
	HRESULT EndScene();
	HRESULT Clear(DWORD count, const RECT *rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil);

	HRESULT SetViewport(const D3DVIEWPORT9 *viewport);
	HRESULT GetViewport(D3DVIEWPORT9 *viewport);
	HRESULT SetScissorRect(const RECT *rect);
	HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
	HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD *value);
	HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
	HRESULT SetFVF(DWORD fvf);
	HRESULT SetTexture(DWORD stage, IDirect3DTexture9 *texture);

	HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
		D3DPOOL pool, IDirect3DTexture9 **texture, HANDLE *shared);
	HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
		D3DMULTISAMPLE_TYPE multisample, DWORD quality, BOOL discard, IDirect3DSurface9 **surface,
		HANDLE *shared);
	HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9 *surface);
	HRESULT SetDepthStencilSurface(IDirect3DSurface9 *surface);
	HRESULT UpdateTexture(IDirect3DTexture9 *source, IDirect3DTexture9 *dest);
	// Fills a default-pool surface, or a rectangle of it, whatever the
	// render states.
	HRESULT ColorFill(IDirect3DSurface9 *surface, const RECT *rect, D3DCOLOR colour);
	HRESULT GetRenderTargetData(IDirect3DSurface9 *render_target, IDirect3DSurface9 *dest);
	// Resolves or copies one default-pool colour surface into a render
	// target of the same size and format; rectangles are not supported.
	HRESULT StretchRect(IDirect3DSurface9 *source, const RECT *source_rect, IDirect3DSurface9 *dest,
		const RECT *dest_rect, D3DTEXTUREFILTERTYPE filter);

	HRESULT CreateVertexShader(const DWORD *function, IDirect3DVertexShader9 **shader);
	HRESULT CreatePixelShader(const DWORD *function, IDirect3DPixelShader9 **shader);
	HRESULT SetVertexShader(IDirect3DVertexShader9 *shader);
	HRESULT SetPixelShader(IDirect3DPixelShader9 *shader);
	HRESULT SetVertexShaderConstantF(UINT start, const float *data, UINT count);
	HRESULT SetVertexShaderConstantI(UINT start, const int *data, UINT count);
	HRESULT SetVertexShaderConstantB(UINT start, const BOOL *data, UINT count);
	HRESULT SetPixelShaderConstantF(UINT start, const float *data, UINT count);
	HRESULT SetPixelShaderConstantI(UINT start, const int *data, UINT count);
	HRESULT SetPixelShaderConstantB(UINT start, const BOOL *data, UINT count);

	HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitives, const void *vertices, UINT stride);

	std::string describe() const override;

	// Stand-in access for tests.
	// The device is lost: Present answers D3DERR_DEVICELOST until a Reset
	// succeeds; TestCooperativeLevel answers it lost_answers times, then
	// D3DERR_DEVICENOTRESET, from which on Reset can succeed.
	void lose(int lost_answers = 0);
	bool in_scene() const { return scene; }
	const D3DPRESENT_PARAMETERS &parameters() const { return present_parameters; }
	DWORD behaviour() const { return behaviour_flags; }
	IDirect3DSurface9 *back_buffer() const { return back; }
	IDirect3DSurface9 *render_target() const { return target; }
	IDirect3DSurface9 *depth_stencil_surface() const { return depth_stencil; }
	IDirect3DTexture9 *texture(DWORD stage) const;
	IDirect3DVertexShader9 *vertex_shader() const { return vertex; }
	IDirect3DPixelShader9 *pixel_shader() const { return pixel; }
	DWORD render_state(D3DRENDERSTATETYPE state) const;
	DWORD sampler_state(DWORD sampler, D3DSAMPLERSTATETYPE type) const;
	DWORD fvf() const { return vertex_format; }
	const D3DVIEWPORT9 &viewport() const { return view; }
	const RECT &scissor_rect() const { return scissor; }
	const d3d9::Registers &vertex_constants() const { return vertex_registers; }
	const d3d9::Registers &pixel_constants() const { return pixel_registers; }
	// Draws since the last Present, and those of the frame it presented.
	const std::vector<d3d9::Draw> &draws() const { return scene_draws; }
	const std::vector<d3d9::Draw> &presented_draws() const { return frame_draws; }
	const d3d9::Frame &presented_frame() const { return frame; }
	int presents() const { return present_count; }

private:
	friend class IDirect3D9;
	friend class IDirect3DTexture9;

	IDirect3DDevice9(IDirect3D9 *d3d, UINT adapter, HWND window, DWORD behaviour,
		const D3DPRESENT_PARAMETERS &parameters);
	~IDirect3DDevice9() override;

	void make_back_buffer();
	void reset_state();
	void unbind_all();
	bool default_pool_alive() const;
	void set_target(IDirect3DSurface9 *surface);
	template <typename T> void rebind(T *&slot, T *object);
	RECT clear_area() const;

	UINT adapter;
	HWND window;
	DWORD behaviour_flags;
	D3DPRESENT_PARAMETERS present_parameters;
	bool lost = false;
	int lost_answers = 0;
	bool scene = false;

	IDirect3DSurface9 *back = nullptr;
	IDirect3DSurface9 *target = nullptr;
	IDirect3DSurface9 *depth_stencil = nullptr;
	IDirect3DTexture9 *textures[samplers] = {};
	IDirect3DVertexShader9 *vertex = nullptr;
	IDirect3DPixelShader9 *pixel = nullptr;
	std::map<DWORD, DWORD> render_states;
	std::map<DWORD, std::map<DWORD, DWORD>> sampler_states;
	DWORD vertex_format = 0;
	D3DVIEWPORT9 view;
	RECT scissor;
	d3d9::Registers vertex_registers;
	d3d9::Registers pixel_registers;

	std::vector<d3d9::Draw> scene_draws;
	std::vector<d3d9::Draw> frame_draws;
	d3d9::Frame frame;
	int present_count = 0;
};

class IDirect3D9 : public d3d9::Object {
public:
	UINT GetAdapterCount();
	UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format);
	HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE *display_mode);
	HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus_window, DWORD behaviour,
		D3DPRESENT_PARAMETERS *parameters, IDirect3DDevice9 **device);

	std::string describe() const override;

private:
	friend IDirect3D9 *Direct3DCreate9(UINT sdk_version);
	IDirect3D9();
};

// The Direct3D object, or null for any SDK version but D3D_SDK_VERSION.
IDirect3D9 *Direct3DCreate9(UINT sdk_version);

#endif
