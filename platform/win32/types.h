#ifndef QEL_PLATFORM_WIN32_TYPES_H
#define QEL_PLATFORM_WIN32_TYPES_H

#include <cstdint>

#include <SDL2/SDL.h>

// The few Windows types that the engine's Windows-facing code and the
// Direct3D stand-in use, with their Windows widths.
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef uint32_t ULONG;
typedef int32_t LONG;
typedef int32_t INT;
typedef int32_t BOOL;
typedef int32_t HRESULT;
typedef void *HANDLE;

// The native window handle. Every stand-in that takes one (painting, window
// properties, the Direct3D device) works on the SDL window itself, so that
// is what the handle is here.
typedef SDL_Window *HWND;

struct RECT {
	LONG left;
	LONG top;
	LONG right;
	LONG bottom;
};

#endif
