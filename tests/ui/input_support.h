#ifndef QEL_TEST_INPUT_SUPPORT_H
#define QEL_TEST_INPUT_SUPPORT_H

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <SDL2/SDL.h>

#include "engine_state.h"
#include "qel/core/quarn.h"
#include "qel/ui/cairn6_sdl.h"
#include "qel/ui/input.h"

namespace test {

// The clock the timed rules read.
inline Uint32 fake_now = 0;
inline Uint32 fake_ticks()
{
	return fake_now;
}

// One real SDL game controller on the virtual driver; counts its rumbles.
struct Virtual_Controller {
	std::string name;
	int device = -1;
	SDL_Joystick *handle = nullptr;
	int rumbles = 0;
	Uint16 last_low = 0, last_high = 0;

	static int SDLCALL rumble(void *userdata, Uint16 low, Uint16 high)
	{
		Virtual_Controller *c = static_cast<Virtual_Controller *>(userdata);
		c->rumbles++;
		c->last_low = low;
		c->last_high = high;
		return 0;
	}

	// nbuttons below 5 makes a controller the input module leaves out.
	void attach(const std::string &controller_name, int nbuttons = SDL_CONTROLLER_BUTTON_MAX)
	{
		name = controller_name;
		SDL_VirtualJoystickDesc desc = {};
		desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
		desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
		desc.naxes = SDL_CONTROLLER_AXIS_MAX;
		desc.nbuttons = static_cast<Uint16>(nbuttons);
		desc.button_mask = nbuttons >= 32 ? 0xffffffffu : (1u << nbuttons) - 1;
		desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
		desc.name = name.c_str();
		desc.userdata = this;
		desc.Rumble = rumble;
		device = SDL_JoystickAttachVirtualEx(&desc);
		ASSERT_GE(device, 0) << SDL_GetError();
		handle = SDL_JoystickOpen(device);
		ASSERT_NE(handle, nullptr) << SDL_GetError();
	}

	int id() const
	{
		return SDL_JoystickInstanceID(handle);
	}

	void detach()
	{
		int index = -1;
		for (int i = 0; i < SDL_NumJoysticks(); i++) {
			if (SDL_JoystickGetDeviceInstanceID(i) == id()) {
				index = i;
			}
		}
		SDL_JoystickClose(handle);
		handle = nullptr;
		ASSERT_GE(index, 0);
		ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
	}

	void button(int b, bool down)
	{
		SDL_JoystickSetVirtualButton(handle, b, down ? SDL_PRESSED : SDL_RELEASED);
	}

	void axis(int a, Sint16 value)
	{
		SDL_JoystickSetVirtualAxis(handle, a, value);
	}
};

// The controllers' new state becomes SDL events, converted and handed to the
// input module as the engine does; the converted events, in order.
inline std::vector<Cairn_Event> deliver()
{
	SDL_JoystickUpdate();
	SDL_GameControllerUpdate();
	std::vector<Cairn_Event> out;
	SDL_Event e;
	while (SDL_PollEvent(&e)) {
		Cairn_Event c = cairn_sdl_convert_event(&e);
		if (c.type == CAIRN_UNKNOWN) {
			continue;
		}
		qel::input::handle_event(&c);
		out.push_back(c);
	}
	return out;
}

// A stick position as raw SDL units from -1 .. 1.
inline Sint16 raw_axis(float v)
{
	float r = (v + 1.0f) / 2.0f * 65535.0f - 32768.0f;
	return static_cast<Sint16>(r < -32768.0f ? -32768 : r > 32767.0f ? 32767 : r);
}

} // namespace test

// SDL's controllers and events without a window, the engine's settings as a
// game configures them, and the fake clock.
class InputTest : public ::testing::Test {
	test::Engine_State engine_state;

protected:
	void SetUp() override
	{
		ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
		SDL_GameControllerEventState(SDL_ENABLE);
		test::fake_now = 1000;
		qel::quarn::set_tick_function(test::fake_ticks);
		qel::quarn::set_arguments({"input-test"});
		qel::quarn::key_l = SDLK_LEFT;
		qel::quarn::key_r = SDLK_RIGHT;
		qel::quarn::key_u = SDLK_UP;
		qel::quarn::key_d = SDLK_DOWN;
		qel::quarn::mouse_button_repeats = true;
		qel::quarn::mouse_button_repeat_max_movement = -1;
		qel::quarn::scale = 1.0f;
		qel::quarn::screen_offset = {0, 0};
		qel::quarn::joystick_disconnect_callback = nullptr;
		qel::quarn::pushed_events.clear();
	}

	void TearDown() override
	{
		qel::input::end();
		qel::input::drop_repeats(true, true);
		for (test::Virtual_Controller *c : controllers) {
			if (c->handle) {
				c->detach();
			}
			delete c;
		}
		qel::quarn::pushed_events.clear();
		qel::quarn::set_tick_function(nullptr);
		SDL_Quit();
	}

	test::Virtual_Controller &attach(const std::string &name, int nbuttons = SDL_CONTROLLER_BUTTON_MAX)
	{
		controllers.push_back(new test::Virtual_Controller);
		controllers.back()->attach(name, nbuttons);
		return *controllers.back();
	}

	// The pushed events since the last call.
	std::vector<Cairn_Event> take_pushed()
	{
		std::vector<Cairn_Event> out = qel::quarn::pushed_events;
		qel::quarn::pushed_events.clear();
		return out;
	}

	std::vector<test::Virtual_Controller *> controllers;
};

#endif
