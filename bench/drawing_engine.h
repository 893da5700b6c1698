#ifndef QEL_BENCH_DRAWING_ENGINE_H
#define QEL_BENCH_DRAWING_ENGINE_H

#include <cstdlib>

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

#include "qel/core/quarn.h"

namespace bench {

// The whole engine for a drawing benchmark: the headless drivers and a hidden
// window of the game's size without multisampling; true when it is up on OpenGL.
inline bool start_drawing_engine(const char *name, int w = 640, int h = 360)
{
	setenv("SDL_VIDEODRIVER", "offscreen", 0);
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	qel::quarn::set_arguments({name, "-multisampling"});
	if (!qel::quarn::static_start_all(0)) {
		return false;
	}
	qel::quarn::hide_window = true;
	qel::quarn::start_all(w, h, false, w, h);
	return qel::quarn::opengl;
}

// Waits until the driver has drawn everything, so a frame's time is whole.
inline void finish()
{
	static auto gl_finish = reinterpret_cast<decltype(&glFinish)>(SDL_GL_GetProcAddress("glFinish"));
	gl_finish();
}

} // namespace bench

#endif
