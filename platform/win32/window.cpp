/*
 * Paints an SDL window's surface in one colour and keeps named window properties as SDL window
 * data; atoms are only checked for a name, and nothing is stored for them.
 */
#include "win32/window.h"

namespace platform {

void paint_window(HWND window, SDL_Color colour, int w, int h)
{
	// Null windows and OpenGL windows are left unpainted.
	if (!window || (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
		return;
	}
	// The window's own pixels, not a texture that SDL would draw with
	// OpenGL behind the window.
	SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
	SDL_Surface *surface = SDL_GetWindowSurface(window);
	if (!surface) {
		return;
	}
	// The rectangle always starts at the origin; SDL_FillRect clips it to the surface.
	SDL_Rect area = {0, 0, w, h};
	SDL_FillRect(surface, &area, SDL_MapRGB(surface->format, colour.r, colour.g, colour.b));
	SDL_UpdateWindowSurface(window);
}

bool add_global_atom(const std::string &name)
{
	// Nothing is recorded, so each call for the same name succeeds again.
	return !name.empty();
}

bool set_window_property(HWND window, const std::string &name, uintptr_t value)
{
	if (!window) {
		return false;
	}
	SDL_SetWindowData(window, name.c_str(), reinterpret_cast<void *>(value));
	return true;
}

bool remove_window_property(HWND window, const std::string &name)
{
	// SDL_SetWindowData returns the previous value, so a property set to 0 counts as absent and
	// its removal reports false.
	return window && SDL_SetWindowData(window, name.c_str(), nullptr) != nullptr;
}

} // namespace platform
