// The rendering core's life cycle: static start, the video start shared by
// start and restart, restart, and shutdown.
#include "qel/gfx/gfx.h"

#include <algorithm>
#include <memory>

#include <SDL2/SDL_ttf.h>

#include "qel/assets/font.h"
#include "qel/assets/model.h"
#include "qel/assets/pixel_font.h"
#include "qel/assets/sprite.h"
#include "qel/assets/tilemap.h"
#include "qel/assets/ttf.h"
#include "qel/core/error.h"
#include "qel/core/json.h"
#include "qel/core/libutil.h"
#include "qel/core/mt19937ar.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"
#include "qel/gfx/cursor.h"
#include "qel/gfx/device.h"
#include "qel/gfx/gl.h"
#include "qel/gfx/icons.h"
#include "qel/gfx/image.h"
#include "qel/gfx/palette.h"
#include "qel/gfx/plasma.h"
#include "qel/gfx/primitives.h"
#include "qel/gfx/screen.h"
#include "qel/gfx/shader.h"
#include "qel/gfx/vertex_cache.h"

namespace qel {
namespace gfx {

using internal::gfx_context;

namespace {

const int work_image_size = 4096;

// A program the system opens would start behind an exclusive fullscreen window.
void minimise_exclusive_fullscreen()
{
	if (gfx_context.fullscreen && gfx_context.window) {
		SDL_MinimizeWindow(gfx_context.window);
	}
}

// The built-in GLSL texts, for the files that are missing.
const char *const default_vertex_source =
	"uniform mat4 modelview;\n"
	"uniform mat4 proj;\n"
	"attribute vec3 in_position;\n"
	"attribute vec2 in_texcoord;\n"
	"attribute vec4 in_colour;\n"
	"varying vec2 texcoord;\n"
	"varying vec4 colour;\n"
	"void main()\n"
	"{\n"
	"	texcoord = in_texcoord;\n"
	"	colour = in_colour;\n"
	"	gl_Position = proj * modelview * vec4(in_position, 1.0);\n"
	"}\n";

const char *const default_fragment_source =
	"varying vec4 colour;\n"
	"void main()\n"
	"{\n"
	"	gl_FragColor = colour;\n"
	"}\n";

const char *const default_textured_fragment_source =
	"uniform sampler2D tex;\n"
	"varying vec2 texcoord;\n"
	"varying vec4 colour;\n"
	"void main()\n"
	"{\n"
	"	vec4 c = texture2D(tex, texcoord) * colour;\n"
	"	if (c.a == 0.0) {\n"
	"		discard;\n"
	"	}\n"
	"	gl_FragColor = c;\n"
	"}\n";

const char *const model_vertex_source =
	"uniform mat4 modelview;\n"
	"uniform mat4 proj;\n"
	"attribute vec3 in_position;\n"
	"attribute vec3 in_normal;\n"
	"attribute vec2 in_texcoord;\n"
	"attribute vec4 in_colour;\n"
	"varying vec2 texcoord;\n"
	"varying vec4 colour;\n"
	"void main()\n"
	"{\n"
	"	texcoord = in_texcoord;\n"
	"	colour = in_colour;\n"
	"	gl_Position = proj * modelview * vec4(in_position, 1.0);\n"
	"}\n";

// The texture over the vertex colour by its alpha, opaque, tinted.
const char *const model_fragment_source =
	"uniform sampler2D tex;\n"
	"uniform vec4 tint;\n"
	"varying vec2 texcoord;\n"
	"varying vec4 colour;\n"
	"void main()\n"
	"{\n"
	"	vec4 pix = texture2D(tex, texcoord);\n"
	"	vec4 result = vec4(pix.rgb + colour.rgb * (1.0 - pix.a), 1.0);\n"
	"	gl_FragColor = result * tint;\n"
	"}\n";

std::string glsl_source(const std::string &file, const char *built_in)
{
	try {
		return util::load_text(file);
	}
	catch (util::Error &) {
		return built_in;
	}
}

void set_gl_attributes()
{
	SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 1);
	SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, internal::create_depth_buffer ? 24 : 0);
	SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, internal::create_stencil_buffer ? 8 : 0);
	SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, quarn::multisampling ? 1 : 0);
	SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, quarn::multisampling ? quarn::aa_samples : 0);
}

// Whether the sample count took part in the video start.
bool multisampling_asked()
{
	if (!quarn::multisampling) {
		return false;
	}
	return quarn::opengl || (quarn::aa_samples >= 2 && quarn::aa_samples <= 16);
}

// The default vertex stage is shared: the default shader owns it.
void build_opengl_shaders()
{
	std::string sources[5] = {
		glsl_source("gfx/shaders/glsl/default_vertex.txt", default_vertex_source),
		glsl_source("gfx/shaders/glsl/default_fragment.txt", default_fragment_source),
		glsl_source("gfx/shaders/glsl/default_textured_fragment.txt", default_textured_fragment_source),
		glsl_source("gfx/shaders/glsl/model_vertex.txt", model_vertex_source),
		glsl_source("gfx/shaders/glsl/model_fragment.txt", model_fragment_source),
	};
	std::unique_ptr<Shader::OpenGL_Shader> vertex(Shader::load_opengl_vertex_shader(sources[0], Shader::PRECISION_HIGH));
	std::unique_ptr<Shader::OpenGL_Shader> fragment(Shader::load_opengl_fragment_shader(sources[1], Shader::PRECISION_LOW));
	std::unique_ptr<Shader::OpenGL_Shader> textured(Shader::load_opengl_fragment_shader(sources[2], Shader::PRECISION_HIGH));
	std::unique_ptr<Shader::OpenGL_Shader> model_vertex(Shader::load_opengl_vertex_shader(sources[3], Shader::PRECISION_LOW));
	std::unique_ptr<Shader::OpenGL_Shader> model_fragment(Shader::load_opengl_fragment_shader(sources[4], Shader::PRECISION_LOW));
	Shader::OpenGL_Shader *shared = vertex.get();
	quarn::default_shader = new Shader(vertex.release(), fragment.release(), true, true);
	gfx_context.default_shader = quarn::default_shader;
	gfx_context.textured_shader = new Shader(shared, textured.release(), false, true);
	quarn::model_shader = new Shader(model_vertex.release(), model_fragment.release(), true, true);
}

void build_d3d_shaders()
{
	Shader::D3D_Vertex_Shader *vertex = Shader::load_d3d_vertex_shader("qel_default_vertex");
	Shader::D3D_Fragment_Shader *fragment;
	try {
		fragment = Shader::load_d3d_fragment_shader("qel_default_fragment");
	}
	catch (util::Error &) {
		delete vertex;
		throw;
	}
	quarn::default_shader = new Shader(vertex, fragment, true, true);
	gfx_context.default_shader = quarn::default_shader;
	gfx_context.textured_shader =
		new Shader(vertex, Shader::load_d3d_fragment_shader("qel_default_textured_fragment"), false, true);
	quarn::model_shader = new Shader(vertex, Shader::load_d3d_fragment_shader("qel_model_fragment"), false, true);
}

void start_video(int w, int h, bool force_integer_scaling, int window_w, int window_h, bool configured_size)
{
	int adapter;
	if (internal::int_option("+adapter", adapter)) {
		quarn::adapter = adapter >= 0 && adapter < SDL_GetNumVideoDisplays() ? adapter : 0;
	}
	quarn::opengl = util::bool_arg(true, quarn::argc, quarn::argv, "opengl");

	if (!quarn::opengl) {
		internal::d3d = Direct3DCreate9(D3D_SDK_VERSION);
		if (!internal::d3d) {
			throw util::Error("Direct3D9Create failed");
		}
		internal::d3d_count++;
	}

	internal::create_window(w, h, force_integer_scaling, window_w, window_h, configured_size);

	if (quarn::opengl) {
		build_opengl_shaders();
	}
	else {
		internal::d3d_create_depth_buffer();
		internal::set_initial_d3d_state();
		if (!gfx_context.render_target &&
			FAILED(quarn::d3d_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &gfx_context.render_target))) {
			gfx_context.render_target = nullptr;
			util::infomsg("GetBackBuffer failed after CreateDevice.\n");
		}
		build_d3d_shaders();
	}

	quarn::current_shader = quarn::default_shader;
	quarn::current_shader->use();
	update_projection();

	set_screen_size(quarn::real_screen_size);
	util::infomsg("Window size: %dx%d, scaled size: %dx%d.\n", quarn::real_screen_size.w, quarn::real_screen_size.h,
		quarn::screen_size.w, quarn::screen_size.h);

	gfx_context.plasma_image = gen_plasma(util::rand(0, 10000), 1.0f, 0.0f, quarn::white);

	delete gfx_context.work_image;
	gfx_context.work_image = nullptr;
	bool depth = Image::create_depth_buffer;
	Image::create_depth_buffer = true;
	try {
		gfx_context.work_image = new Image(util::Size<int>{work_image_size, work_image_size});
	}
	catch (util::Error &) {
		Image::create_depth_buffer = depth;
		throw;
	}
	Image::create_depth_buffer = depth;

	SDL_DisplayMode mode;
	if (SDL_GetCurrentDisplayMode(quarn::adapter, &mode) == 0) {
		quarn::refresh_rate = mode.refresh_rate;
	}
}

// The Direct3D object stays unless asked for; whatever exists goes, so a
// start that failed half way is taken down as well.
void destroy_window(bool release_d3d)
{
	internal::destroy_window_icons();
	if (gfx_context.opengl_context) {
		SDL_GL_DeleteContext(gfx_context.opengl_context);
		gfx_context.opengl_context = nullptr;
		util::internal::set_gl_get_error(nullptr);
		internal::clear_gl_entry_points();
	}
	if (quarn::d3d_device) {
		// The back buffer's surfaces hold the device.
		if (gfx_context.render_target) {
			gfx_context.render_target->Release();
			gfx_context.render_target = nullptr;
		}
		if (gfx_context.depth_stencil_buffer) {
			gfx_context.depth_stencil_buffer->Release();
			gfx_context.depth_stencil_buffer = nullptr;
			internal::d3d_device_depth_count--;
		}
		ULONG left = quarn::d3d_device->Release();
		util::verbosemsg("d3d_device->Release=%d\n", static_cast<int>(left));
		quarn::d3d_device = nullptr;
		internal::d3d_in_scene = false;
		internal::d3d_device_count--;
	}
	if (gfx_context.window) {
		SDL_DestroyWindow(gfx_context.window);
		gfx_context.window = nullptr;
		gfx_context.hwnd = nullptr;
	}
	if (release_d3d && internal::d3d) {
		ULONG left = internal::d3d->Release();
		util::verbosemsg("d3d->Release=%d\n", static_cast<int>(left));
		internal::d3d = nullptr;
		internal::d3d_count--;
	}
}

void delete_shader(Shader *&shader)
{
	delete shader;
	shader = nullptr;
}

void end_video()
{
	delete gfx_context.work_image;
	gfx_context.work_image = nullptr;
	Vertex_Cache::destroy();
	delete_shader(quarn::default_shader);
	delete_shader(gfx_context.textured_shader);
	delete_shader(quarn::model_shader);
	gfx_context.default_shader = nullptr;
	quarn::current_shader = nullptr;
	destroy_window(true);
}

// What a failed video start built, the plasma image included, so the next
// try begins from nothing.
void undo_video()
{
	delete gfx_context.plasma_image;
	gfx_context.plasma_image = nullptr;
	end_video();
}

// Tries the wanted window, then the game's size, then (when the sample
// count took part) the game's size without multisampling.
void start_video_with_retries(int w, int h, bool force_integer_scaling, int window_w, int window_h)
{
	try {
		start_video(w, h, force_integer_scaling, window_w, window_h, true);
		return;
	}
	catch (util::Error &e) {
		util::infomsg("start_video failed: " + e.error_message + "\n");
		util::infomsg("Retrying with default w/h...\n");
		undo_video();
	}
	try {
		start_video(w, h, force_integer_scaling, -1, -1, false);
		return;
	}
	catch (util::Error &e) {
		undo_video();
		if (!multisampling_asked()) {
			throw;
		}
		util::infomsg("start_video failed: " + e.error_message + "\n");
		util::infomsg("Retrying without multisampling...\n");
	}
	quarn::multisampling = false;
	if (quarn::opengl) {
		set_gl_attributes();
	}
	try {
		start_video(w, h, force_integer_scaling, -1, -1, false);
	}
	catch (util::Error &) {
		undo_video();
		throw;
	}
}

// The largest power of two within the screen's smaller side, at least 512.
int glyph_sheet_size()
{
	int smaller = std::min(quarn::screen_size.w, quarn::screen_size.h);
	int size = 512;
	while (size <= smaller / 2) {
		size *= 2;
	}
	return size;
}

void load_fonts()
{
	try {
		quarn::font = new TTF(quarn::font_name, quarn::font_size, glyph_sheet_size(), false);
	}
	catch (util::Error &) {
		try {
			quarn::font = new Pixel_Font("font");
		}
		catch (util::Error &e) {
			quarn::font = nullptr;
			util::infomsg(e.error_message + "\n");
		}
	}
}

} // namespace

namespace internal {

bool config_bool(const std::string &path, bool *variable, bool default_value, bool readonly)
{
	return quarn::quarn_json->get_root()->get_nested_bool(path, variable, default_value, true, readonly);
}

int config_int(const std::string &path, int *variable, int default_value, bool readonly)
{
	return quarn::quarn_json->get_root()->get_nested_int(path, variable, default_value, true, readonly);
}

} // namespace internal

bool static_start()
{
	util::internal::set_before_open_with_system(minimise_exclusive_fullscreen);
	gfx_context.inited = false;
	gfx_context.restarting = false;
	gfx_context.mouse_in_window = true;
	gfx_context.draw_mutex = SDL_CreateMutex();

	internal::lost_device_callback = nullptr;
	internal::found_device_callback = nullptr;
	internal::minimum_window_size = util::Size<int>{-1, -1};
	internal::maximum_window_size = util::Size<int>{-1, -1};
	internal::last_gui_size = util::Size<int>{-1, -1};
	internal::last_screen_mode = util::Size<int>{-1, -1};
	internal::min_aspect_ratio = 4.0f / 3.0f;
	internal::max_aspect_ratio = 16.0f / 9.0f;
	internal::mouse_cursor_shown = true;
	internal::blending_enabled = true;
	internal::press_and_hold_state = -1;
	gfx_context.work_image = nullptr;
	internal::d3d_count = 0;
	internal::d3d_device_count = 0;
	internal::d3d_device_depth_count = 0;
	internal::d3d_in_scene = false;
	internal::handled_lost = false;
	gfx_context.render_target = nullptr;
	gfx_context.depth_stencil_buffer = nullptr;

	Shader::static_start();
	Vertex_Cache::static_start();
	Image::static_start();
	Sprite::static_start();
	Font::static_start();
	Tilemap::static_start();
	Model::static_start();
	static_start_primitives();
	return true;
}

bool start(int w, int h, bool force_integer_scaling, int window_w, int window_h)
{
	quarn::multisampling = internal::config_bool("quarn>gfx>multisampling", &quarn::multisampling, true, false);
	quarn::multisampling = util::bool_arg(quarn::multisampling, quarn::argc, quarn::argv, "multisampling");
	quarn::aa_samples = internal::config_int("quarn>gfx>aa_samples", &quarn::aa_samples, 4, false);
	internal::int_option("+aa-samples", quarn::aa_samples);
	quarn::refresh_rate = internal::config_int("quarn>gfx>refresh_rate", &quarn::refresh_rate, 0, false);
	internal::int_option("+refresh-rate", quarn::refresh_rate);
	internal::create_depth_buffer = quarn::create_depth_buffer;
	internal::create_stencil_buffer = quarn::create_stencil_buffer;

	quarn::opengl = util::bool_arg(true, quarn::argc, quarn::argv, "opengl");
	if (quarn::opengl) {
		set_gl_attributes();
	}

	internal::notifications.clear();
	internal::scaled_w = -1;
	internal::scaled_h = -1;
	internal::total_frames = 0;
	internal::fps = 0;
	internal::fancy_draw_start = 0;
	internal::notification_start_time = 0;
	internal::two_sided_stencil = false;
	internal::depth_write_enabled = false;

	start_video_with_retries(w, h, force_integer_scaling, window_w, window_h);

	try {
		quarn::palette_size = load_palette("palette.gpl", quarn::palette, 256);
	}
	catch (util::Error &e) {
		util::infomsg(e.error_message + "\n");
	}

	internal::use_custom_cursor = util::bool_arg(true, quarn::argc, quarn::argv, "custom-cursor");
	if (internal::use_custom_cursor) {
		create_mouse_cursors();
	}
	internal::set_window_icon();
	SDL_PumpEvents();

	gfx_context.d3d_lost = false;
	gfx_context.target_image = nullptr;

	if (TTF_Init() == -1) {
		return false;
	}
	load_fonts();
	gfx_context.inited = true;
	internal::apply_window_limits();
	return true;
}

bool restart(int w, int h, bool force_integer_scaling, int window_w, int window_h)
{
	SDL_LockMutex(gfx_context.draw_mutex);
	gfx_context.restarting = true;
	gfx_context.inited = false;
	SDL_UnlockMutex(gfx_context.draw_mutex);

	util::Size<int> real = quarn::real_screen_size;
	if (gfx_context.fullscreen && (window_w > window_h) != (real.w > real.h)) {
		// A turned screen in real fullscreen: the whole video again.
		internal::handle_lost_device(true, true);
		end_video();
		gfx_context.fullscreen = false;
		start_video(w, h, force_integer_scaling, window_w, window_h, true);
	}
	else {
		internal::handle_lost_device(true, true);
		destroy_window(false);
		gfx_context.fullscreen = false;
		internal::create_window(w, h, force_integer_scaling, window_w, window_h, true);
	}

	internal::apply_window_limits();
	internal::reapply_press_and_hold();
	internal::handle_found_device(true, true);
	internal::set_window_icon();
	SDL_PumpEvents();
	internal::last_screen_mode = util::Size<int>{-1, -1};

	SDL_LockMutex(gfx_context.draw_mutex);
	gfx_context.restarting = false;
	gfx_context.inited = true;
	SDL_UnlockMutex(gfx_context.draw_mutex);
	return true;
}

void end()
{
	SDL_LockMutex(gfx_context.draw_mutex);
	gfx_context.inited = false;
	gfx_context.fullscreen = false;
	Tilemap::release_sheets();
	if (internal::use_custom_cursor) {
		delete_mouse_cursors();
	}
	delete quarn::font;
	quarn::font = nullptr;
	TTF_Quit();
	end_video();
	SDL_UnlockMutex(gfx_context.draw_mutex);
	internal::handled_lost = false;
}

void static_end()
{
	util::internal::set_before_open_with_system(nullptr);
	SDL_DestroyMutex(gfx_context.draw_mutex);
	gfx_context.draw_mutex = nullptr;
}

void reload_fonts()
{
	delete quarn::font;
	quarn::font = nullptr;
	load_fonts();
}

} // namespace gfx
} // namespace qel
