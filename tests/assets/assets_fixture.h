#ifndef QEL_TEST_ASSETS_FIXTURE_H
#define QEL_TEST_ASSETS_FIXTURE_H

#include <gtest/gtest.h>

#include "engine_state.h"
#include "gfx/opengl/gl.h"
#include "qel/assets/sprite.h"
#include "qel/assets/tilemap.h"
#include "qel/core/quarn.h"
#include "qel/gfx/image.h"
#include "qel/gfx/shader.h"
#include "tests/gfx/images_support.h"

namespace test {

// Images on real OpenGL (a hidden window's context of the test's own), in
// a temporary home that is the current directory; sprites and tile maps
// start empty, and every image must be gone when the test ends.
class Assets_Test : public ::testing::Test {
	test::Engine_State engine_state;
	Image_Switches image_switches;

protected:
	void SetUp() override
	{
		enter_home(home);
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
		SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
		SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
		window = SDL_CreateWindow("assets", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
		ASSERT_NE(window, nullptr) << SDL_GetError();
		context = SDL_GL_CreateContext(window);
		ASSERT_NE(context, nullptr) << SDL_GetError();
		ASSERT_TRUE(qel::gfx::internal::load_gl_entry_points().empty());
		qel::quarn::opengl = true;
		qel::quarn::linear_filtering = false;
		qel::quarn::real_screen_size = {16, 16};
		qel::quarn::current_shader = nullptr;
		qel::quarn::logic_rate = 60;
		qel::quarn::tile_size = 16;
		qel::gfx::Shader::static_start();
		qel::gfx::Image::static_start();
		qel::gfx::Sprite::static_start();
		qel::gfx::Tilemap::static_start();
	}

	void TearDown() override
	{
		qel::gfx::Tilemap::release_sheets();
		EXPECT_TRUE(qel::gfx::Sprite::loaded_sprites.empty());
		EXPECT_TRUE(qel::gfx::Image::loaded_images.empty());
		qel::quarn::current_shader = nullptr;
		qel::gfx::internal::clear_gl_entry_points();
		if (context) {
			SDL_GL_DeleteContext(context);
		}
		if (window) {
			SDL_DestroyWindow(window);
		}
		SDL_Quit();
	}

	Temp_Dir home;
	Configuration configuration;
	SDL_Window *window = nullptr;
	SDL_GLContext context = nullptr;
};

} // namespace test

#endif
