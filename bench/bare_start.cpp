// The floor of the engine's start and end: SDL's video and audio, a hidden
// 100 by 100 window with a four-sample OpenGL context, one cleared frame.
#include <cstdio>

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>

int main(int, char **)
{
	if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) {
		fprintf(stderr, "bare_start: %s\n", SDL_GetError());
		return 1;
	}
	SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
	SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 4);
	SDL_Window *window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 100, 100,
		SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
	SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
	if (!context) {
		fprintf(stderr, "bare_start: %s\n", SDL_GetError());
		SDL_Quit();
		return 1;
	}
	auto clear_colour = reinterpret_cast<decltype(&glClearColor)>(SDL_GL_GetProcAddress("glClearColor"));
	auto clear = reinterpret_cast<decltype(&glClear)>(SDL_GL_GetProcAddress("glClear"));
	clear_colour(0.0f, 0.0f, 0.0f, 1.0f);
	clear(GL_COLOR_BUFFER_BIT);
	SDL_GL_SwapWindow(window);
	SDL_GL_DeleteContext(context);
	SDL_DestroyWindow(window);
	SDL_Quit();
	return 0;
}
