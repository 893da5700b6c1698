// The rendering core's start, restart and shutdown on both back ends: real
// OpenGL through the offscreen driver, the Direct3D stand-in with "-opengl".
#include <cstring>
#include <functional>

#include "back_ends.h"
#include "engine_fixture.h"
#include "gfx/context.h"
#include "gfx/d3d9/present.h"
#include "gfx/d3d9/window.h"
#include "gfx/opengl/gl.h"
#include "qel/core/error.h"
#include "qel/core/json.h"
#include "qel/core/util.h"
#include "qel/gfx/image.h"
#include "tests/assets/font_support.h"

using namespace qel;
using gfx::internal::gfx_context;

namespace {

// Assigned to quarn::black so that the first-frame test can see this clear colour reach every
// pixel.
const SDL_Color first_frame_colour = {12, 34, 56, 255};

// The engine font comes from the archive in the home folder.
class GfxStart : public Engine_Test {
protected:
	void SetUp() override
	{
		Engine_Test::SetUp();
		test::serve_engine_font(home.path());
	}
};

// The same start on each back end: "-opengl" picks Direct3D.
class VideoStart : public Engine_Test, public ::testing::WithParamInterface<test::Back_End> {
protected:
	void SetUp() override
	{
		Engine_Test::SetUp();
		test::serve_engine_font(home.path());
	}

	static bool opengl()
	{
		return GetParam() == test::Back_End::opengl;
	}

	// The command line after the program's name, with the back end's option.
	void args_on_back_end(std::vector<std::string> after_name)
	{
		// Inserted at the front, so options passed in after_name come later and win, as the option
		// test shows the last option wins.
		if (!opengl()) {
			after_name.insert(after_name.begin(), "-opengl");
		}
		args(after_name);
	}
};

// What a started video holds, whichever the back end.
void expect_video_up(int w, int h)
{
	EXPECT_TRUE(gfx_context.inited);
	ASSERT_NE(gfx_context.window, nullptr);
	EXPECT_EQ(gfx_context.window_id, SDL_GetWindowID(gfx_context.window));
	// On both back ends, hwnd holds the same pointer as the SDL window.
	EXPECT_EQ(gfx_context.hwnd, gfx_context.window);
	int ww = 0, wh = 0;
	SDL_GetWindowSize(gfx_context.window, &ww, &wh);
	EXPECT_EQ(ww, w);
	EXPECT_EQ(wh, h);
	EXPECT_EQ(quarn::real_screen_size.w, w);
	EXPECT_EQ(quarn::real_screen_size.h, h);
	Uint32 flags = SDL_GetWindowFlags(gfx_context.window);
	EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN);
	EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
	EXPECT_FALSE(gfx_context.fullscreen);
	EXPECT_NE(quarn::default_shader, nullptr);
	EXPECT_EQ(gfx_context.default_shader, quarn::default_shader);
	EXPECT_NE(gfx_context.textured_shader, nullptr);
	EXPECT_NE(quarn::model_shader, nullptr);
	EXPECT_EQ(quarn::current_shader, quarn::default_shader);
	EXPECT_EQ(gfx::Shader::last_shader, quarn::default_shader);
	// A start loads exactly three shaders, and the default one is current both for the engine and
	// for the Shader class.
	EXPECT_EQ(gfx::Shader::loaded_shaders.size(), 3u);
	EXPECT_NE(gfx_context.work_image, nullptr);
	EXPECT_NE(quarn::font, nullptr);
	EXPECT_FALSE(gfx_context.d3d_lost);
	EXPECT_EQ(gfx_context.target_image, nullptr);
}

} // namespace

// Each VideoStart test runs once per back end, named by back_end_name.
INSTANTIATE_TEST_SUITE_P(BackEnds, VideoStart, ::testing::Values(test::Back_End::opengl, test::Back_End::direct3d),
	test::back_end_name);

TEST_P(VideoStart, StartsAndEndsTwice)
{
	args_on_back_end({});
	// Two rounds check that stop leaves nothing behind that would break a second start in the same
	// process.
	for (int round = 0; round < 2; round++) {
		start();
		expect_video_up(100, 100);
		EXPECT_EQ(quarn::opengl, opengl());
		EXPECT_EQ(gfx_context.opengl_context != nullptr, opengl());
		EXPECT_EQ((SDL_GetWindowFlags(gfx_context.window) & SDL_WINDOW_OPENGL) != 0, opengl());
		if (opengl()) {
			EXPECT_EQ(SDL_GL_GetCurrentContext(), gfx_context.opengl_context);
			EXPECT_NE(gfx::glUseProgram_ptr, nullptr);
			EXPECT_EQ(quarn::d3d_device, nullptr);
			// Under OpenGL, no Direct3D object is made at all.
			EXPECT_TRUE(d3d9::live_objects().empty());
			GLint program = 0;
			// The program current in the GL context must be the default shader's own program.
			reinterpret_cast<decltype(&glGetIntegerv)>(SDL_GL_GetProcAddress("glGetIntegerv"))(GL_CURRENT_PROGRAM,
				&program);
			EXPECT_EQ(static_cast<GLuint>(program), quarn::default_shader->get_opengl_shader());
		}
		else {
			ASSERT_NE(quarn::d3d_device, nullptr);
			EXPECT_EQ(quarn::d3d_device->parameters().hDeviceWindow, gfx_context.window);
			EXPECT_EQ(gfx_context.render_target, quarn::d3d_device->back_buffer());
			EXPECT_EQ(gfx_context.depth_stencil_buffer, nullptr) << "no depth buffer asked for";
			EXPECT_EQ(gfx::internal::d3d_count, 1);
			EXPECT_EQ(gfx::internal::d3d_device_count, 1);
			EXPECT_EQ(gfx::Shader::d3d_vertex_shader_count, 1);
			// Three pixel shaders exist alongside a single vertex shader.
			EXPECT_EQ(gfx::Shader::d3d_fragment_shader_count, 3);
			EXPECT_EQ(quarn::d3d_device->vertex_shader()->version(), 0xFFFE0200u);
			EXPECT_NE(quarn::d3d_device->pixel_shader(), nullptr);
			// The Direct3D object, the device, its back buffer, one vertex and three pixel shaders,
			// the plasma's texture and its level; at its first use the work image's texture and
			// system copy with their levels and its depth surface.
			EXPECT_EQ(d3d9::live_objects().size(), 9u);
			// Reading the work image's texture forces its first use, which adds the five objects
			// listed above, taking the count from 9 to 14.
			delete[] gfx::Image::read_texture(gfx_context.work_image);
			EXPECT_EQ(d3d9::live_objects().size(), 14u);
		}
		stop();
		expect_video_gone();
		if (opengl()) {
			EXPECT_EQ(gfx::glUseProgram_ptr, nullptr);
		}
		// These counters drop to zero after stop on both back ends.
		EXPECT_EQ(gfx::internal::d3d_count, 0);
		EXPECT_EQ(gfx::internal::d3d_device_count, 0);
	}
}

TEST_P(VideoStart, TheFirstFrameIsBlack)
{
	// "-multisampling" is asked for, and the start then shows multisampling off.
	args_on_back_end({"-multisampling"});
	static_start();
	quarn::black = first_frame_colour;
	quarn::start_all(100, 100, false, 100, 100);
	EXPECT_FALSE(quarn::multisampling);
	// The frame's pixel as red, green and blue.
	std::vector<unsigned char> read(100 * 100 * 4);
	std::function<SDL_Color(int, int)> pixel;
	if (opengl()) {
		// Every pixel should hold the same colour, so glReadPixels's bottom-up row order does not
		// affect the check.
		gfx::glReadPixels_ptr(0, 0, 100, 100, GL_RGBA, GL_UNSIGNED_BYTE, read.data());
		pixel = [&read](int x, int y) {
			const unsigned char *p = &read[(size_t(y) * 100 + x) * 4];
			return SDL_Color{p[0], p[1], p[2], 255};
		};
	}
	else {
		IDirect3DDevice9 *device = quarn::d3d_device;
		ASSERT_NE(device, nullptr);
		EXPECT_EQ(device->presents(), 1);
		const d3d9::Frame &frame = device->presented_frame();
		ASSERT_EQ(frame.width, 100u);
		ASSERT_EQ(frame.height, 100u);
		pixel = [&frame](int x, int y) {
			D3DCOLOR c = frame.pixel(UINT(x), UINT(y));
			// A D3DCOLOR holds red in bits 16 to 23, green in bits 8 to 15 and blue in the low
			// byte.
			return SDL_Color{Uint8(c >> 16), Uint8(c >> 8), Uint8(c), 255};
		};
	}
	for (int y = 0; y < 100; y++) {
		for (int x = 0; x < 100; x++) {
			SDL_Color c = pixel(x, y);
			ASSERT_EQ(c.r, 12) << x << "," << y;
			ASSERT_EQ(c.g, 34) << x << "," << y;
			ASSERT_EQ(c.b, 56) << x << "," << y;
		}
	}
	if (!opengl()) {
		// The window itself was painted before the device existed.
		SDL_Surface *surface = SDL_GetWindowSurface(gfx_context.window);
		ASSERT_NE(surface, nullptr);
		Uint8 r, g, b;
		// Pixel (99, 99) is read at 4 bytes a pixel and decoded through the surface's own format.
		Uint32 value = *reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(surface->pixels) + 99 * surface->pitch + 99 * 4);
		SDL_GetRGB(value, surface->format, &r, &g, &b);
		EXPECT_EQ(r, 12);
		EXPECT_EQ(g, 34);
		EXPECT_EQ(b, 56);
	}
}

TEST_P(VideoStart, InitialState)
{
	args_on_back_end({});
	static_start();
	if (!opengl()) {
		// Under OpenGL these settings make Mesa leak under LeakSanitizer;
		// that case keeps the defaults.
		quarn::linear_filtering = true;
		quarn::create_depth_buffer = true;
		quarn::create_stencil_buffer = true;
		// A size of -1 by -1 gives the depth surface the back buffer's size, which is checked
		// below as a width of 100.
		quarn::depth_buffer_size = util::Size<int>{-1, -1};
	}
	quarn::start_all(100, 100, false, 100, 100);
	if (opengl()) {
		auto is_enabled = reinterpret_cast<decltype(&glIsEnabled)>(SDL_GL_GetProcAddress("glIsEnabled"));
		auto get_integer = reinterpret_cast<decltype(&glGetIntegerv)>(SDL_GL_GetProcAddress("glGetIntegerv"));
		GLint value = 0;
		EXPECT_TRUE(is_enabled(GL_BLEND));
		get_integer(GL_BLEND_SRC_RGB, &value);
		EXPECT_EQ(value, GL_ONE);
		get_integer(GL_BLEND_DST_RGB, &value);
		EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
		EXPECT_TRUE(is_enabled(GL_CULL_FACE));
		get_integer(GL_FRONT_FACE, &value);
		EXPECT_EQ(value, GL_CW);
		get_integer(GL_CULL_FACE_MODE, &value);
		EXPECT_EQ(value, GL_BACK);

		// glClearDepthf by what the context offers; the other one stays null.
		auto get_string = reinterpret_cast<decltype(&glGetString)>(SDL_GL_GetProcAddress("glGetString"));
		int major = 0, minor = 0;
		sscanf(reinterpret_cast<const char *>(get_string(GL_VERSION)), "%d.%d", &major, &minor);
		// glClearDepthf is expected for GL 4.1 or later, or when GL_ARB_ES2_compatibility is
		// present; exactly one of the two pointers is loaded.
		bool offered = major > 4 || (major == 4 && minor >= 1) || SDL_GL_ExtensionSupported("GL_ARB_ES2_compatibility");
		EXPECT_EQ(gfx::glClearDepthf_ptr != nullptr, offered);
		EXPECT_EQ(gfx::glClearDepth_ptr != nullptr, !offered);

		// printGLerror reads the context's errors through the loaded entry point.
		quarn::debug = true;
		quarn::error_level = 3;
		quarn::log_tags = false;
		// The bad enum leaves an error in the context for printGLerror to report, with a period
		// and newline added.
		gfx::glEnable_ptr(0xFFFF);
		test::Stdout_Capture capture;
		util::printGLerror("after the bad enum");
		EXPECT_EQ(capture.stop(), "after the bad enum.\n");
	}
	else {
		IDirect3DDevice9 *device = quarn::d3d_device;
		ASSERT_NE(device, nullptr);
		EXPECT_TRUE(device->in_scene()) << "the frame lies inside a scene";
		EXPECT_EQ(device->render_state(D3DRS_LIGHTING), 0u);
		EXPECT_EQ(device->render_state(D3DRS_ALPHABLENDENABLE), 1u);
		EXPECT_EQ(device->render_state(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_ONE));
		EXPECT_EQ(device->render_state(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
		EXPECT_EQ(device->render_state(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
		EXPECT_EQ(device->render_state(D3DRS_ZENABLE), 0u);
		EXPECT_EQ(device->render_state(D3DRS_ZFUNC), static_cast<DWORD>(D3DCMP_LESSEQUAL));
		EXPECT_EQ(device->render_state(D3DRS_ZWRITEENABLE), 0u);
		EXPECT_EQ(device->render_state(D3DRS_STENCILENABLE), 0u);
		EXPECT_EQ(device->sampler_state(0, D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
		EXPECT_EQ(device->sampler_state(0, D3DSAMP_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_CLAMP));
		EXPECT_EQ(device->sampler_state(0, D3DSAMP_MINFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
		EXPECT_EQ(device->sampler_state(0, D3DSAMP_MAGFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
		EXPECT_EQ(device->fvf(), 0x80212u);

		// Present parameters of a windowed, multisampled device without vsync.
		const D3DPRESENT_PARAMETERS &pp = gfx::internal::d3d_pp;
		EXPECT_EQ(pp.BackBufferWidth, 100u);
		EXPECT_EQ(pp.BackBufferHeight, 100u);
		EXPECT_EQ(pp.MultiSampleType, D3DMULTISAMPLE_4_SAMPLES);
		EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_DISCARD);
		EXPECT_EQ(pp.Windowed, 1);
		EXPECT_EQ(pp.PresentationInterval, D3DPRESENT_INTERVAL_ONE) << "vsync is on by default";
		EXPECT_EQ(pp.FullScreen_RefreshRateInHz, 0u);

		// The back buffer's depth-stencil surface, bound.
		IDirect3DSurface9 *depth = gfx_context.depth_stencil_buffer;
		ASSERT_NE(depth, nullptr);
		EXPECT_TRUE(depth->has_stencil());
		EXPECT_EQ(depth->width(), 100u);
		EXPECT_EQ(device->depth_stencil_surface(), depth);
		EXPECT_EQ(gfx::internal::d3d_device_depth_count, 1);
	}
	stop();
	expect_video_gone();
	EXPECT_EQ(gfx::internal::d3d_device_depth_count, 0);
	if (opengl()) {
		test::Stdout_Capture after;
		// With no context left, printGLerror prints nothing.
		util::printGLerror("no context");
		EXPECT_EQ(after.stop(), "");
		quarn::debug = false;
	}
	// These are globals that outlive the test, so they are reset here for the tests that follow.
	quarn::linear_filtering = false;
	quarn::create_depth_buffer = false;
	quarn::create_stencil_buffer = false;
}

TEST_F(GfxStart, TheOpenGLOptionChoosesTheBackEnd)
{
	struct Case {
		std::vector<std::string> args;
		bool configured; // the configuration's "quarn>gfx>opengl"
		bool opengl;
	};
	// static_start leaves quarn::opengl at the key's value, but start_all chooses by the options
	// alone. The last of +opengl and -opengl wins, and with neither, OpenGL is chosen whatever the
	// key says.
	const Case cases[] = {
		{{}, false, true},
		{{}, true, true},
		{{"+opengl"}, false, true},
		{{"-opengl"}, true, false},
		{{"-opengl"}, false, false},
		{{"-opengl", "+opengl"}, false, true},
		{{"+opengl", "-opengl"}, true, false},
	};
	for (const Case &c : cases) {
		configure(std::string("{\"quarn\": {\"gfx\": {\"opengl\": ") + (c.configured ? "true" : "false") + "}}}");
		args(c.args);
		static_start();
		EXPECT_EQ(quarn::opengl, c.configured) << "the key is read";
		quarn::start_all(100, 100, false, 100, 100);
		EXPECT_EQ(quarn::opengl, c.opengl) << c.args.size() << " " << c.configured;
		EXPECT_EQ(gfx_context.opengl_context != nullptr, c.opengl);
		EXPECT_EQ(quarn::d3d_device != nullptr, !c.opengl);
		stop();
	}
}

TEST_F(GfxStart, TheGraphicsKeysAreReadAndAdded)
{
	configure("{\"quarn\": {\"gfx\": {\"vsync\": false, \"aa_samples\": 2, \"show_fps\": true}}}");
	args({"-opengl"});
	start();
	// The false vsync key gives an immediate interval, and the aa_samples key gives two-sample
	// multisampling.
	EXPECT_EQ(gfx::internal::d3d_pp.PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
	EXPECT_EQ(gfx::internal::d3d_pp.MultiSampleType, D3DMULTISAMPLE_2_SAMPLES);
	EXPECT_EQ(quarn::aa_samples, 2);
	EXPECT_TRUE(gfx::internal::show_fps);
	util::JSON::Node *root = quarn::quarn_json->get_root();
	// Each of these keys exists after the start. Width holds the started size, vsync and
	// fullscreen are read-only, and show_fps stays writable.
	for (const char *key : {"quarn>gfx>multisampling", "quarn>gfx>aa_samples", "quarn>gfx>refresh_rate",
		"quarn>gfx>fullscreen", "quarn>gfx>vsync", "quarn>gfx>show_fps", "quarn>gfx>width", "quarn>gfx>height"}) {
		EXPECT_NE(root->find(key), nullptr) << key;
	}
	EXPECT_EQ(root->find("quarn>gfx>width")->value, "100");
	EXPECT_TRUE(root->find("quarn>gfx>vsync")->readonly);
	EXPECT_TRUE(root->find("quarn>gfx>fullscreen")->readonly);
	EXPECT_FALSE(root->find("quarn>gfx>show_fps")->readonly);
	stop();

	// The options win over the keys.
	args({"-opengl", "+vsync", "-fps", "+aa-samples", "8", "-multisampling"});
	start();
	EXPECT_EQ(gfx::internal::d3d_pp.PresentationInterval, D3DPRESENT_INTERVAL_ONE);
	EXPECT_EQ(quarn::aa_samples, 8);
	EXPECT_FALSE(quarn::multisampling);
	EXPECT_EQ(gfx::internal::d3d_pp.MultiSampleType, D3DMULTISAMPLE_NONE);
	EXPECT_FALSE(gfx::internal::show_fps);
}

TEST_F(GfxStart, Direct3DScenesPair)
{
	args({"-opengl"});
	start();
	IDirect3DDevice9 *device = quarn::d3d_device;
	ASSERT_TRUE(device->in_scene());
	EXPECT_TRUE(gfx::internal::d3d_in_scene);
	// Beginning again inside the scene asks the device nothing.
	gfx::d3d9::begin_scene();
	EXPECT_TRUE(device->in_scene());

	// A reset ends the scene first; the back buffer's surface and the work
	// image (default pool) must be given up.
	device->lose();
	EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
	// Reset needs the back buffer's surface released and the default-pool work image deleted; the
	// pointers are cleared so nothing else releases them again.
	gfx_context.render_target->Release();
	gfx_context.render_target = nullptr;
	delete gfx_context.work_image;
	gfx_context.work_image = nullptr;
	// The reset ends the open scene, and set_initial_state begins a new one.
	EXPECT_EQ(gfx::d3d9::reset(), D3D_OK);
	EXPECT_FALSE(device->in_scene());
	EXPECT_FALSE(gfx::internal::d3d_in_scene);
	gfx::d3d9::set_initial_state();
	EXPECT_TRUE(device->in_scene());
	gfx::d3d9::end_scene();
	// A second end_scene outside a scene asks the device nothing, just as begin_scene did inside
	// one.
	gfx::d3d9::end_scene();
	EXPECT_FALSE(device->in_scene());
}

TEST_F(GfxStart, AFailedStartIsRetriedAtTheGameSize)
{
	// The stand-in offers no back buffer wider than 8192.
	args({"-opengl", "+width", "9000", "+error-level", "2"});
	static_start();
	quarn::log_tags = false;
	test::Stdout_Capture capture;
	// The game size of 64 by 48 is the fallback once the 9000-wide start fails.
	quarn::start_all(64, 48, false, 100, 100);
	std::string log = capture.stop();
	EXPECT_NE(log.find("start_video failed: Unable to create D3D device\nRetrying with default w/h...\n"),
		std::string::npos) << log;
	// The first retry succeeds, so no retry without multisampling is logged.
	EXPECT_EQ(log.find("without multisampling"), std::string::npos) << log;
	expect_video_up(64, 48);
	EXPECT_TRUE(quarn::multisampling);
	// Only one Direct3D object and one device remain, so the failed try released its own.
	EXPECT_EQ(gfx::internal::d3d_count, 1) << "the failed try's Direct3D object is gone";
	EXPECT_EQ(gfx::internal::d3d_device_count, 1);
	EXPECT_EQ(d3d9::live_objects().size(), 9u) << "the work image waits for its first use";
}

TEST_F(GfxStart, TheRetryIgnoresTheConfiguredSize)
{
	configure("{\"quarn\": {\"gfx\": {\"width\": 9000, \"height\": 100}}}");
	args({"-opengl", "+error-level", "2"});
	static_start();
	quarn::log_tags = false;
	test::Stdout_Capture capture;
	quarn::start_all(64, 48, false, 100, 100);
	std::string log = capture.stop();
	EXPECT_NE(log.find("Retrying with default w/h...\n"), std::string::npos) << log;
	expect_video_up(64, 48);
	// The retry uses the game size without overwriting the stored key.
	EXPECT_EQ(gfx::internal::configured_window_w, 9000) << "the key keeps its value";
}

TEST_F(GfxStart, AnUnavailableSampleCountIsRetriedWithoutMultisampling)
{
	struct Case {
		const char *back_end;
		const char *samples;
	};
	// Mesa offers no 16-sample visual; the stand-in no 16-sample device.
	const Case cases[] = {{"+opengl", "16"}, {"-opengl", "16"}};
	for (const Case &c : cases) {
		args({c.back_end, "+aa-samples", c.samples, "+error-level", "2"});
		static_start();
		quarn::log_tags = false;
		test::Stdout_Capture capture;
		quarn::start_all(100, 100, false, 100, 100);
		std::string log = capture.stop();
		// Both retries are logged: first at the game size, then, since 16 samples still fail,
		// without multisampling.
		EXPECT_NE(log.find("Retrying with default w/h...\n"), std::string::npos) << log;
		EXPECT_NE(log.find("Retrying without multisampling...\n"), std::string::npos) << log;
		expect_video_up(100, 100);
		EXPECT_FALSE(quarn::multisampling) << c.back_end;
		stop();
		expect_video_gone();
	}
}

TEST_F(GfxStart, AStartThatCannotSucceedLeavesNothing)
{
	args({"-opengl", "+error-level", "0"});
	static_start();
	// Refusing all three vertex-processing behaviours makes every device create fail, so start_all
	// throws.
	d3d9::faults().refused_behaviours = D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING |
		D3DCREATE_SOFTWARE_VERTEXPROCESSING;
	try {
		quarn::start_all(100, 100, false, 100, 100);
		ADD_FAILURE() << "no error";
	}
	catch (util::Error &e) {
		EXPECT_EQ(e.error_message, "Unable to create D3D device");
	}
	d3d9::faults().refused_behaviours = 0;
	// The streamed name is evaluated only if the check fails, so the empty list is never indexed.
	EXPECT_TRUE(d3d9::live_objects().empty()) << d3d9::live_objects()[0];
	EXPECT_EQ(gfx_context.window, nullptr);
	EXPECT_TRUE(gfx::Shader::loaded_shaders.empty());
	stop();

	// Without Direct3D at all.
	static_start();
	// With Direct3D creation failing, the error differs and still no window is left.
	d3d9::faults().create_fails = true;
	try {
		quarn::start_all(100, 100, false, 100, 100);
		ADD_FAILURE() << "no error";
	}
	catch (util::Error &e) {
		EXPECT_EQ(e.error_message, "Direct3D9Create failed");
	}
	d3d9::faults().create_fails = false;
	EXPECT_EQ(gfx_context.window, nullptr);
}

TEST_F(GfxStart, EndIsSafeTwice)
{
	start();
	// A second end finds nothing to undo, and the video is still reported gone.
	gfx::end();
	gfx::end();
	expect_video_gone();
	stop();
}

TEST_F(GfxStart, AnAdapterOutsideTheDisplaysIsTheFirst)
{
	// Each of these values ends as adapter 0 and a normal start.
	for (const char *adapter : {"1", "-1", "7"}) {
		args({"+adapter", adapter});
		start();
		EXPECT_EQ(quarn::adapter, 0) << adapter;
		expect_video_up(100, 100);
		stop();
	}
}

TEST_F(GfxStart, RestartMakesTheWindowAgain)
{
	for (const char *back_end : {"+opengl", "-opengl"}) {
		args({back_end});
		start();
		SDL_Window *first = gfx_context.window;
		// Set before the restart, so the new window takes this minimum size.
		gfx::internal::minimum_window_size = util::Size<int>{50, 40};
		// The configured size that the first window added wins over the
		// arguments; the options win over both, as the display-mode restart uses them.
		args({back_end, "+width", "160", "+height", "120"});
		// The options 160 by 120 win over the stored size and the arguments, and the restart
		// answers true.
		ASSERT_TRUE(gfx::restart(100, 100, false, 160, 120));
		EXPECT_TRUE(gfx_context.inited);
		EXPECT_FALSE(gfx_context.restarting);
		EXPECT_NE(gfx_context.window, nullptr);
		EXPECT_NE(gfx_context.window, first);
		EXPECT_EQ(quarn::real_screen_size.w, 160);
		EXPECT_EQ(quarn::real_screen_size.h, 120);
		EXPECT_EQ(gfx::internal::last_screen_mode.w, -1);
		int min_w = 0, min_h = 0;
		SDL_GetWindowMinimumSize(gfx_context.window, &min_w, &min_h);
		EXPECT_EQ(min_w, 50);
		EXPECT_EQ(min_h, 40);
		EXPECT_EQ(quarn::opengl, gfx_context.opengl_context != nullptr);
		EXPECT_EQ(quarn::opengl, quarn::d3d_device == nullptr);
		stop();
		expect_video_gone();
	}
}
