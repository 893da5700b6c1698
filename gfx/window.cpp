// The window and the rendering device behind it, and the window's queries
// and settings.
#include <algorithm>
#include <utility>

#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"
#include "qel/gfx/gfx.h"
#include "qel/gfx/gl.h"
#include "qel/gfx/present.h"
#include "win32/window.h"

namespace qel {
namespace gfx {

using internal::gfx_context;

namespace {

const char *const press_and_hold_property = "MicrosoftTabletPenServiceProperty";

D3DMULTISAMPLE_TYPE d3d_multisample_type()
{
	if (quarn::multisampling && quarn::aa_samples >= 2 && quarn::aa_samples <= 16) {
		return static_cast<D3DMULTISAMPLE_TYPE>(quarn::aa_samples);
	}
	return D3DMULTISAMPLE_NONE;
}

util::Size<int> desktop_size(int adapter)
{
	SDL_DisplayMode mode;
	if (SDL_GetDesktopDisplayMode(adapter, &mode) != 0) {
		return util::Size<int>{0, 0};
	}
	return util::Size<int>{mode.w, mode.h};
}

void create_opengl_context(int &drawable_w, int &drawable_h)
{
	gfx_context.opengl_context = SDL_GL_CreateContext(gfx_context.window);
	if (!gfx_context.opengl_context) {
		std::string why = SDL_GetError();
		util::errormsg("Failed to create OpenGL context! (%s)\n", why.c_str());
		throw util::Error("Failed to create OpenGL context! (" + why + ")");
	}
	// Nothing may call an entry point that is not there.
	std::vector<std::string> missing = internal::load_gl_entry_points();
	for (const std::string &name : missing) {
		util::debugmsg("%s_ptr=%p\n", name.c_str(), static_cast<void *>(nullptr));
	}
	if (!missing.empty()) {
		throw util::Error("OpenGL entry point missing: " + missing[0]);
	}
	util::internal::set_gl_get_error(glGetError_ptr);

	clear(quarn::black);
	flip();
	SDL_GL_SetSwapInterval(internal::vsync ? 1 : 0);
	SDL_GL_GetDrawableSize(gfx_context.window, &drawable_w, &drawable_h);

	// Premultiplied alpha; clockwise faces are the front ones.
	glEnable_ptr(GL_BLEND);
	glBlendFunc_ptr(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
	glEnable_ptr(GL_CULL_FACE);
	glFrontFace_ptr(GL_CW);
	glCullFace_ptr(GL_BACK);
}

void create_d3d_device(int drawable_w, int drawable_h)
{
	internal::fill_d3d_pp(drawable_w, drawable_h);
	gfx_context.d3d_lost = false;
	const DWORD behaviours[] = {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_MIXED_VERTEXPROCESSING,
		D3DCREATE_SOFTWARE_VERTEXPROCESSING};
	HRESULT result = D3DERR_NOTAVAILABLE;
	for (DWORD behaviour : behaviours) {
		result = internal::d3d->CreateDevice(static_cast<UINT>(quarn::adapter), D3DDEVTYPE_HAL, gfx_context.hwnd,
			behaviour, &internal::d3d_pp, &quarn::d3d_device);
		if (SUCCEEDED(result)) {
			break;
		}
	}
	if (FAILED(result)) {
		quarn::d3d_device = nullptr;
		throw util::Error("Unable to create D3D device");
	}
	internal::d3d_device_count++;
	clear(quarn::black);
	flip();
}

} // namespace

namespace internal {

bool int_option(const std::string &name, int &value)
{
	int i = util::check_args(quarn::argc, quarn::argv, name);
	if (i < 0 || i + 1 >= quarn::argc) {
		return false;
	}
	value = atoi(quarn::argv[i + 1]);
	return true;
}

int My_SDL_GetCurrentDisplayMode(int, SDL_DisplayMode *mode)
{
	return SDL_GetCurrentDisplayMode(quarn::adapter, mode);
}

Window_Geometry window_geometry(const Window_Request &r)
{
	Window_Geometry g = {};
	g.fullscreen = r.fullscreen;
	int w = r.window_w;
	int h = r.window_h;
	if (r.configured_size) {
		if (r.scale > 0 && r.w > 0 && r.h > 0) {
			g.asked_scale = g.scale = r.scale;
			w = r.w * g.scale;
			h = r.h * g.scale;
			while (w < r.minimum_window_size.w || h < r.minimum_window_size.h) {
				g.scale++;
				w += r.w;
				h += r.h;
			}
		}
		if (r.width_given) {
			w = r.option_w;
		}
		if (r.height_given) {
			h = r.option_h;
		}
	}
	if (w < 0 && h < 0 && r.w <= 0 && r.h <= 0) {
		g.fullscreen = true;
	}
	if (!g.fullscreen && (w <= 0 || h <= 0)) {
		w = r.w;
		h = r.h;
	}

	g.flags = g.fullscreen ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_RESIZABLE;
	if (r.opengl) {
		g.flags |= SDL_WINDOW_OPENGL;
	}
	if (r.hide_window) {
		g.flags |= SDL_WINDOW_HIDDEN;
	}

	// A quarter of the free space higher than centred; a window taller than
	// the desktop starts at its top.
	int offset = 0;
	if (h > 0) {
		offset = std::max(0, static_cast<int>(((r.desktop.h - h) / 2) * 0.75));
	}

	if (r.first_window && g.fullscreen && r.current_mode_known &&
		(r.current_mode.w > r.current_mode.h) != (w > h)) {
		std::swap(w, h);
	}

	if (g.fullscreen) {
		g.x = r.bounds.x;
		g.y = r.bounds.y;
		if (w <= 0 || h <= 0) {
			w = r.desktop.w;
			h = r.desktop.h;
		}
	}
	else {
		g.x = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(r.adapter));
		g.y = r.bounds.y + offset;
	}
	g.w = w;
	g.h = h;
	return g;
}

void create_window(int w, int h, bool force_integer_scaling, int &window_w, int &window_h, bool configured_size)
{
	GFX_Context &c = gfx_context;
	quarn::opengl = util::bool_arg(true, quarn::argc, quarn::argv, "opengl");

	c.fullscreen = config_bool("quarn>gfx>fullscreen", &c.fullscreen, false, true);
	vsync = config_bool("quarn>gfx>vsync", &vsync, true, true);
	show_fps = config_bool("quarn>gfx>show_fps", &show_fps, false, false);
	if (configured_size) {
		configured_window_w = config_int("quarn>gfx>width", &configured_window_w, window_w, false);
		configured_window_h = config_int("quarn>gfx>height", &configured_window_h, window_h, false);
		window_w = configured_window_w;
		window_h = configured_window_h;
	}

	quarn::using_screen_shake = false;
	screen_shake_end = SDL_GetTicks();

	c.fullscreen = util::bool_arg(c.fullscreen, quarn::argc, quarn::argv, "fullscreen");
	vsync = util::bool_arg(vsync, quarn::argc, quarn::argv, "vsync");
	show_fps = util::bool_arg(show_fps, quarn::argc, quarn::argv, "fps");

	c.fullscreen_window = false;
	internal::force_integer_scaling = force_integer_scaling;
	scaled_w = w;
	scaled_h = h;

	Window_Request request = {};
	request.w = w;
	request.h = h;
	request.window_w = window_w;
	request.window_h = window_h;
	request.fullscreen = c.fullscreen;
	request.configured_size = configured_size;
	int_option("+scale", request.scale);
	request.width_given = int_option("+width", request.option_w);
	request.height_given = int_option("+height", request.option_h);
	request.minimum_window_size = minimum_window_size;
	request.first_window = !c.inited && !c.restarting;
	request.hide_window = quarn::hide_window;
	request.opengl = quarn::opengl;
	request.adapter = quarn::adapter;
	request.desktop = desktop_size(quarn::adapter);
	if (SDL_GetDisplayBounds(quarn::adapter, &request.bounds) != 0) {
		request.bounds = SDL_Rect{0, 0, 0, 0};
	}
	SDL_DisplayMode mode;
	if (My_SDL_GetCurrentDisplayMode(quarn::adapter, &mode) == 0) {
		request.current_mode_known = true;
		request.current_mode = util::Size<int>{mode.w, mode.h};
	}

	Window_Geometry g = window_geometry(request);
	if (g.scale != g.asked_scale) {
		util::infomsg("Changing scale to %d (%d too small!)\n", g.scale, g.asked_scale);
	}
	c.fullscreen = g.fullscreen;
	window_w = g.w;
	window_h = g.h;

	c.window = SDL_CreateWindow(quarn::window_title.c_str(), g.x, g.y, g.w, g.h, g.flags);
	if (!c.window) {
		throw util::Error(std::string("SDL_CreateWindow failed (") + SDL_GetError() + ")");
	}
	c.hwnd = c.window;
	platform::paint_window(c.hwnd, quarn::black, window_w, window_h);
	c.window_id = SDL_GetWindowID(c.window);

	util::Size<int> drawable = {window_w, window_h};
	if (quarn::opengl) {
		create_opengl_context(drawable.w, drawable.h);
	}
	else {
		if (!c.fullscreen) {
			SDL_GetWindowSize(c.window, &drawable.w, &drawable.h);
		}
		create_d3d_device(drawable.w, drawable.h);
	}
	quarn::real_screen_size = drawable;
}

void fill_d3d_pp(int w, int h)
{
	bool windowed = !gfx_context.fullscreen;
	d3d_pp = D3DPRESENT_PARAMETERS();
	d3d_pp.BackBufferWidth = static_cast<UINT>(w);
	d3d_pp.BackBufferHeight = static_cast<UINT>(h);
	d3d_pp.BackBufferFormat = windowed ? D3DFMT_UNKNOWN : D3DFMT_X8R8G8B8;
	d3d_pp.BackBufferCount = 1;
	d3d_pp.MultiSampleType = d3d_multisample_type();
	d3d_pp.MultiSampleQuality = 0;
	d3d_pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
	d3d_pp.hDeviceWindow = gfx_context.hwnd;
	d3d_pp.Windowed = windowed;
	d3d_pp.PresentationInterval = vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
	if (windowed) {
		return;
	}
	// The fastest mode of exactly this size.
	quarn::refresh_rate = 0;
	UINT adapter = static_cast<UINT>(quarn::adapter);
	UINT count = d3d->GetAdapterModeCount(adapter, D3DFMT_X8R8G8B8);
	for (UINT i = 0; i < count; i++) {
		D3DDISPLAYMODE mode;
		if (FAILED(d3d->EnumAdapterModes(adapter, D3DFMT_X8R8G8B8, i, &mode))) {
			continue;
		}
		if (mode.Width == d3d_pp.BackBufferWidth && mode.Height == d3d_pp.BackBufferHeight &&
			static_cast<int>(mode.RefreshRate) > quarn::refresh_rate) {
			quarn::refresh_rate = static_cast<int>(mode.RefreshRate);
			d3d_pp.BackBufferFormat = mode.Format;
		}
	}
	d3d_pp.FullScreen_RefreshRateInHz = static_cast<UINT>(quarn::refresh_rate);
}

void d3d_begin_scene()
{
	if (!d3d_in_scene && SUCCEEDED(quarn::d3d_device->BeginScene())) {
		d3d_in_scene = true;
	}
}

void d3d_end_scene()
{
	if (d3d_in_scene) {
		quarn::d3d_device->EndScene();
		d3d_in_scene = false;
	}
}

HRESULT d3d_reset()
{
	d3d_end_scene();
	return quarn::d3d_device->Reset(&d3d_pp);
}

void set_initial_d3d_state()
{
	IDirect3DDevice9 *device = quarn::d3d_device;
	d3d_begin_scene();
	device->SetRenderState(D3DRS_LIGHTING, 0);
	device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
	device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
	device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
	device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
	device->SetRenderState(D3DRS_ZENABLE, 0);
	device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
	device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
	device->SetRenderState(D3DRS_STENCILENABLE, 0);

	DWORD filter = quarn::linear_filtering ? D3DTEXF_LINEAR : D3DTEXF_POINT;
	const std::pair<D3DSAMPLERSTATETYPE, DWORD> samplers[] = {
		{D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
		{D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
		{D3DSAMP_MINFILTER, filter},
		{D3DSAMP_MAGFILTER, filter},
	};
	for (const auto &state : samplers) {
		if (FAILED(device->SetSamplerState(0, state.first, state.second))) {
			util::infomsg("SetSamplerState failed.\n");
		}
	}
	// Position, normal, and two texture coordinate sets: two floats, then the
	// vertex colour as four.
	device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE4(1));
}

void d3d_create_depth_buffer()
{
	if (!create_depth_buffer) {
		gfx_context.depth_stencil_buffer = nullptr;
		return;
	}
	if (gfx_context.depth_stencil_buffer) {
		return;
	}
	util::Size<int> size = quarn::depth_buffer_size;
	if (size.w < 0 || size.h < 0) {
		size = quarn::real_screen_size;
	}
	D3DFORMAT format = create_stencil_buffer ? D3DFMT_D24S8 : D3DFMT_D24X8;
	if (FAILED(quarn::d3d_device->CreateDepthStencilSurface(static_cast<UINT>(size.w), static_cast<UINT>(size.h),
			format, d3d_multisample_type(), 0, 1, &gfx_context.depth_stencil_buffer, nullptr))) {
		gfx_context.depth_stencil_buffer = nullptr;
		throw util::Error("CreateDepthStencilSurface failed");
	}
	d3d_device_depth_count++;
	quarn::d3d_device->SetDepthStencilSurface(gfx_context.depth_stencil_buffer);
}

void apply_window_limits()
{
	if (minimum_window_size.w > 0) {
		SDL_SetWindowMinimumSize(gfx_context.window, minimum_window_size.w, minimum_window_size.h);
	}
	if (maximum_window_size.w > 0) {
		SDL_SetWindowMaximumSize(gfx_context.window, maximum_window_size.w, maximum_window_size.h);
	}
}

} // namespace internal

std::vector<util::Size<int>> get_supported_video_modes()
{
	util::Size<int> reference = {-1, -1};
	SDL_DisplayMode mode;
	if ((gfx_context.inited || gfx_context.restarting) && gfx_context.fullscreen) {
		reference = quarn::real_screen_size;
	}
	else if (internal::My_SDL_GetCurrentDisplayMode(quarn::adapter, &mode) == 0) {
		reference = util::Size<int>{mode.w, mode.h};
	}
	std::vector<util::Size<int>> modes;
	int count = SDL_GetNumDisplayModes(quarn::adapter);
	for (int i = 0; i < count; i++) {
		if (SDL_GetDisplayMode(quarn::adapter, i, &mode) != 0) {
			continue;
		}
		util::Size<int> size = {mode.w, mode.h};
		bool landscape = size.w > size.h, portrait = size.w < size.h;
		if (reference.w > 0 && ((landscape && reference.w < reference.h) || (portrait && reference.w > reference.h))) {
			std::swap(size.w, size.h);
		}
		bool seen = std::any_of(modes.begin(), modes.end(),
			[&](const util::Size<int> &m) { return m.w == size.w && m.h == size.h; });
		if (!seen) {
			modes.push_back(size);
		}
	}
	return modes;
}

util::Size<int> get_desktop_resolution()
{
	return desktop_size(quarn::adapter);
}

void set_minimum_window_size(util::Size<int> size)
{
	if (gfx_context.inited) {
		real_set_minimum_window_size(size);
	}
	internal::minimum_window_size = size;
}

void set_maximum_window_size(util::Size<int> size)
{
	if (gfx_context.inited) {
		real_set_maximum_window_size(size);
	}
	internal::maximum_window_size = size;
}

void real_set_minimum_window_size(util::Size<int> size)
{
	SDL_SetWindowMinimumSize(gfx_context.window, size.w, size.h);
}

void real_set_maximum_window_size(util::Size<int> size)
{
	SDL_SetWindowMaximumSize(gfx_context.window, size.w, size.h);
}

bool enable_press_and_hold(bool enable)
{
	internal::press_and_hold_state = enable ? 1 : 0;
	if (!platform::add_global_atom(press_and_hold_property)) {
		return false;
	}
	if (enable) {
		return platform::remove_window_property(gfx_context.hwnd, press_and_hold_property);
	}
	return platform::set_window_property(gfx_context.hwnd, press_and_hold_property, 1);
}

namespace internal {

// At a restart: the property as it was asked for; a state never set stays so.
void reapply_press_and_hold()
{
	if (press_and_hold_state < 0 || !platform::add_global_atom(press_and_hold_property)) {
		return;
	}
	if (press_and_hold_state == 1) {
		platform::remove_window_property(gfx_context.hwnd, press_and_hold_property);
	}
	else {
		press_and_hold_state = 0;
		platform::set_window_property(gfx_context.hwnd, press_and_hold_property, 1);
	}
}

} // namespace internal

} // namespace gfx
} // namespace qel
