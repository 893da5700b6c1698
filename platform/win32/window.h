#ifndef QEL_PLATFORM_WIN32_WINDOW_H
#define QEL_PLATFORM_WIN32_WINDOW_H

#include <cstdint>
#include <string>

#include "win32/types.h"

// Stands in for the window's GDI painting and its USER properties and
// global atoms.
namespace platform {

// Paints the window's client area from (0, 0) to (w, h) in one colour
// before its first frame: the window's surface is filled. A window with an
// OpenGL context paints nothing here; its first frame follows at once.
void paint_window(HWND window, SDL_Color colour, int w, int h);

// Every non-empty name has an atom; false for an empty one.
bool add_global_atom(const std::string &name);
// A named property of the window, kept as the window's SDL data.
bool set_window_property(HWND window, const std::string &name, uintptr_t value);
// False when the window had no such property.
bool remove_window_property(HWND window, const std::string &name);

} // namespace platform

#endif
