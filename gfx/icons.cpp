// The window's icons: a small one and a big one whose size follows the
// task bar's height.
#include "gfx/icons.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "gfx/context.h"
#include "qel/core/error.h"
#include "qel/core/util.h"
#include "qel/gfx/image.h"

namespace qel {
namespace gfx {

using internal::gfx_context;

namespace {

// Surfaces behind the current icons. set_icon frees the previous surface before it stores a new
// one, so each slot holds at most one live surface.
SDL_Surface *icon_small = nullptr;
SDL_Surface *icon_big = nullptr;

// The name is built from the number, so 16 gives gfx/images/misc/icon16.png. util::LoadError
// naming the file is thrown when the reader returns null.
unsigned char *read_icon(int n, util::Size<int> &size)
{
	std::string name = "gfx/images/misc/icon" + std::to_string(n) + ".png";
	unsigned char *pixels = Image::read_png(name, size, nullptr, nullptr, nullptr, nullptr, false);
	if (!pixels) {
		throw util::LoadError(name);
	}
	return pixels;
}

SDL_Surface *make_icon(int n)
{
	util::Size<int> size;
	// unique_ptr frees the pixels once the surface is made, and also when win_create_icon throws.
	std::unique_ptr<unsigned char[]> pixels(read_icon(n, size));
	return internal::win_create_icon(gfx_context.hwnd, pixels.get(), size, 0, 0, false);
}

int taskbar_height()
{
	SDL_Rect bounds, usable;
	// Without a window, display 0 is measured.
	int display = gfx_context.window ? SDL_GetWindowDisplayIndex(gfx_context.window) : 0;
	if (SDL_GetDisplayBounds(display, &bounds) != 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) {
		throw util::Error("SystemParametersInfo failed!");
	}
	// A display 1080 high with 1040 usable gives 40.
	return bounds.h - usable.h;
}

void set_icon(SDL_Surface *&slot, SDL_Surface *icon)
{
	if (slot) {
		SDL_FreeSurface(slot);
	}
	slot = icon;
	if (icon && gfx_context.window) {
		SDL_SetWindowIcon(gfx_context.window, icon);
	}
}

} // namespace

namespace internal {

int system_major_version = 0;

// Version 6 with a task bar within 5 of 40 gets 32. Otherwise ten is taken off and the rest picks
// a band: 40 on another version gives 30, so 24, and 60 gives 50, so 48.
int big_icon_size(int taskbar, int major_version)
{
	if (major_version == 6 && std::abs(40 - taskbar) <= 5) {
		return 32;
	}
	int t = taskbar - 10;
	if (t <= 16) {
		return 0;
	}
	if (t <= 24) {
		return 16;
	}
	if (t <= 32) {
		return 24;
	}
	if (t <= 48) {
		return 32;
	}
	return 48;
}

SDL_Surface *win_create_icon(HWND, const unsigned char *pixels, util::Size<int> size, int, int, bool)
{
	SDL_Surface *icon = SDL_CreateRGBSurfaceWithFormat(0, size.w, size.h, 32, SDL_PIXELFORMAT_ARGB8888);
	if (!icon) {
		throw util::Error(std::string("Cannot create an icon: ") + SDL_GetError());
	}
	for (int y = 0; y < size.h; y++) {
		// Destination row y takes source row h-1-y, so the rows are turned over.
		const unsigned char *from = pixels + size_t(size.h - 1 - y) * size_t(size.w) * 4;
		Uint32 *to = reinterpret_cast<Uint32 *>(static_cast<unsigned char *>(icon->pixels) + size_t(y) * icon->pitch);
		for (int x = 0; x < size.w; x++, from += 4) {
			bool opaque = from[3] != 0;
			// Any non-zero alpha becomes fully opaque. Bytes 0, 1 and 2 go to the red, green and
			// blue of ARGB8888.
			to[x] = opaque ? 0xFF000000u | (Uint32(from[0]) << 16) | (Uint32(from[1]) << 8) | from[2] : 0;
		}
	}
	return icon;
}

void set_window_icon()
{
	try {
		// The small icon is set first, so it stays when anything after it fails. Every util::Error
		// in this block is only logged.
		set_icon(icon_small, make_icon(16));
		int n = big_icon_size(taskbar_height(), system_major_version);
		SDL_Surface *big;
		try {
			big = make_icon(n);
		}
		catch (util::Error &e) {
			util::infomsg(e.error_message + "\n");
			big = make_icon(24);
		}
		set_icon(icon_big, big);
	}
	catch (util::Error &e) {
		util::infomsg(e.error_message + "\n");
	}
}

void destroy_window_icons()
{
	// Null frees each surface and empties its slot.
	set_icon(icon_small, nullptr);
	set_icon(icon_big, nullptr);
}

} // namespace internal
} // namespace gfx
} // namespace qel
