#ifndef QEL_TEST_ENGINE_FIXTURE_H
#define QEL_TEST_ENGINE_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "d3d9/d3d9.h"
#include "engine_state.h"
#include "gfx/context.h"
#include "qel/core/quarn.h"
#include "qel/gfx/gfx.h"
#include "qel/gfx/shader.h"
#include "test_support.h"

// The whole engine in a temporary home, started as a program would: the
// static phase, the program's settings, the normal phase.
class Engine_Test : public ::testing::Test {
	test::Engine_State engine_state;

protected:
	void SetUp() override
	{
		test::enter_home(home);
		args({});
	}

	void TearDown() override
	{
		if (started) {
			stop();
		}
		EXPECT_TRUE(d3d9::live_objects().empty()) << d3d9::live_objects()[0];
	}

	// The command line after the program's name.
	void args(const std::vector<std::string> &after_name)
	{
		arg_strings = {"engine-test"};
		arg_strings.insert(arg_strings.end(), after_name.begin(), after_name.end());
		arg_pointers.clear();
		for (std::string &a : arg_strings) {
			arg_pointers.push_back(&a[0]);
		}
		arg_pointers.push_back(nullptr);
		qel::quarn::argc = static_cast<int>(arg_strings.size());
		qel::quarn::argv = arg_pointers.data();
	}

	// The user's configuration file, read by the static phase (the game
	// has no name, so it lies in the saved-games folder itself).
	void configure(const std::string &json)
	{
		mkdir((home / "profile").c_str(), 0777);
		mkdir((home / "profile/Saved Games").c_str(), 0777);
		test::write_file(home / "profile/Saved Games/quarn5.json", json);
	}

	// The static phase, then what a program sets before the normal phase.
	void static_start()
	{
		ASSERT_TRUE(qel::quarn::static_start_all(0));
		qel::quarn::hide_window = true;
		started = true;
	}

	void start(int w = 100, int h = 100, int window_w = 100, int window_h = 100)
	{
		static_start();
		qel::quarn::start_all(w, h, false, window_w, window_h);
	}

	void stop()
	{
		qel::quarn::end_all();
		qel::quarn::static_end_all();
		started = false;
	}

	// Nothing of the video is left.
	void expect_video_gone()
	{
		const qel::gfx::GFX_Context &c = qel::gfx::internal::gfx_context;
		EXPECT_FALSE(c.inited);
		EXPECT_EQ(c.window, nullptr);
		EXPECT_EQ(c.opengl_context, nullptr);
		EXPECT_EQ(c.work_image, nullptr);
		EXPECT_EQ(c.textured_shader, nullptr);
		EXPECT_EQ(c.default_shader, nullptr);
		EXPECT_EQ(qel::quarn::default_shader, nullptr);
		EXPECT_EQ(qel::quarn::model_shader, nullptr);
		EXPECT_EQ(qel::quarn::current_shader, nullptr);
		EXPECT_EQ(qel::quarn::font, nullptr);
		EXPECT_EQ(qel::quarn::d3d_device, nullptr);
		EXPECT_TRUE(qel::gfx::Shader::loaded_shaders.empty());
		EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
		EXPECT_TRUE(d3d9::live_objects().empty()) << d3d9::live_objects()[0];
	}

	test::Temp_Dir home;
	bool started = false;
	std::vector<std::string> arg_strings;
	std::vector<char *> arg_pointers;
};

#endif
