#ifndef QEL_TEST_BACK_ENDS_H
#define QEL_TEST_BACK_ENDS_H

#include <gtest/gtest.h>

#include <string>

#include "d3d9/d3d9.h"
#include "d3d9_fixture.h"
#include "engine_state.h"
#include "gfx/context.h"
#include "gfx/opengl/gl.h"
#include "qel/core/quarn.h"

namespace test {

enum class Back_End { opengl, direct3d };

inline std::string back_end_name(const ::testing::TestParamInfo<Back_End> &info)
{
	return info.param == Back_End::opengl ? "OpenGL" : "Direct3D";
}

// A hidden 64 by 32 window with the back end of the parameter behind it:
// real OpenGL on a context of the test's own without multisampling, or a
// windowed device of the Direct3D stand-in, whose objects must all be gone
// when the test ends.
class Back_End_Test : public ::testing::TestWithParam<Back_End> {
	test::Engine_State engine_state;

protected:
	void SetUp() override
	{
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
		qel::quarn::opengl = opengl();
		if (opengl()) {
			SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
			SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
			window = SDL_CreateWindow("back end", 0, 0, 64, 32, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
			ASSERT_NE(window, nullptr) << SDL_GetError();
			context = SDL_GL_CreateContext(window);
			ASSERT_NE(context, nullptr) << SDL_GetError();
			ASSERT_TRUE(qel::gfx::internal::load_gl_entry_points().empty());
			return;
		}
		window = SDL_CreateWindow("back end", 0, 0, 64, 32, SDL_WINDOW_HIDDEN);
		ASSERT_NE(window, nullptr) << SDL_GetError();
		d3d = Direct3DCreate9(D3D_SDK_VERSION);
		ASSERT_NE(d3d, nullptr);
		D3DPRESENT_PARAMETERS pp = windowed_parameters(window, 64, 32);
		ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
			D3D_OK);
		qel::quarn::d3d_device = device;
		qel::gfx::internal::gfx_context.d3d_lost = false;
	}

	void TearDown() override
	{
		if (opengl()) {
			EXPECT_EQ(qel::gfx::glGetError_ptr(), static_cast<GLenum>(GL_NO_ERROR));
			qel::gfx::internal::clear_gl_entry_points();
			SDL_GL_DeleteContext(context);
		}
		else {
			qel::quarn::d3d_device = nullptr;
			release_stand_in(device, d3d);
		}
		if (window) {
			SDL_DestroyWindow(window);
		}
		SDL_Quit();
	}

	static bool opengl()
	{
		return GetParam() == Back_End::opengl;
	}

	SDL_Window *window = nullptr;
	SDL_GLContext context = nullptr;
	IDirect3D9 *d3d = nullptr;
	IDirect3DDevice9 *device = nullptr;
};

} // namespace test

#endif
