// The custom mouse cursor, made from an image, and the pointer's visibility.
#include "qel/gfx/cursor.h"

#include <algorithm>
#include <cstring>

#include "gfx/context.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"
#include "qel/gfx/image.h"
#include "qel/gfx/present.h"
#include "qel/gfx/screen.h"

namespace qel {
namespace gfx {

using internal::gfx_context;

namespace {

SDL_Cursor *_mouse_cursor = nullptr;
SDL_Surface *_mouse_cursor_surface = nullptr;
unsigned char *_mouse_cursor_pixels = nullptr; // behind the surface, as long as it lives

void switch_target(Image *image)
{
	// The target switch runs under the draw mutex, so it does not interleave with other code that
	// holds it.
	SDL_LockMutex(gfx_context.draw_mutex);
	set_target_image(image);
	SDL_UnlockMutex(gfx_context.draw_mutex);
}

// The cursor image stretched to a whole multiple of the scale; rows bottom-up.
unsigned char *read_scaled(util::Size<int> &size)
{
	Image *cursor = new Image("ui/mouse_cursor.png");
	Image *scaled = nullptr;
	Image *previous = get_target_image();
	try {
		// The scale is truncated and at least 1: at scale 2.5 a 16 by 16 cursor becomes 32 by 32.
		int s = std::max(1, int(quarn::scale));
		size = util::Size<int>{cursor->size.w * s, cursor->size.h * s};
		scaled = new Image(size);
		switch_target(scaled);
		clear(quarn::transparent);
		cursor->stretch_region(util::Point<float>{0.0f, 0.0f}, cursor->size, util::Point<float>{0.0f, 0.0f}, size);
		switch_target(previous);
		unsigned char *pixels = Image::read_texture(scaled);
		delete scaled;
		delete cursor;
		return pixels;
	}
	catch (util::Error &) {
		// On failure the earlier target comes back and both images are freed before the error goes
		// on.
		if (get_target_image() != previous) {
			switch_target(previous);
		}
		delete scaled;
		delete cursor;
		throw;
	}
}

unsigned char *read_cursor(util::Size<int> &size)
{
	if (quarn::scale_mouse_cursor) {
		return read_scaled(size);
	}
	// Unscaled, the PNG is read straight into memory at its own size.
	unsigned char *pixels =
		Image::read_png("gfx/images/ui/mouse_cursor.png", size, nullptr, nullptr, nullptr, nullptr, false);
	if (!pixels) {
		throw util::LoadError("gfx/images/ui/mouse_cursor.png");
	}
	return pixels;
}

} // namespace

void create_mouse_cursors()
{
	util::Size<int> size;
	unsigned char *pixels;
	try {
		pixels = read_cursor(size);
	}
	catch (util::Error &e) {
		util::infomsg(e.error_message + "\n");
		internal::use_custom_cursor = false;
		return;
	}
	if (!pixels) {
		util::infomsg("Cannot read the mouse cursor image.\n");
		internal::use_custom_cursor = false;
		return;
	}
	size_t row = size_t(size.w) * 4;
	_mouse_cursor_pixels = new unsigned char[row * size_t(size.h)];
	// Rows are flipped to top-down for SDL: with height 32, row 0 comes from row 31.
	for (int y = 0; y < size.h; y++) {
		memcpy(_mouse_cursor_pixels + size_t(y) * row, pixels + size_t(size.h - 1 - y) * row, row);
	}
	delete[] pixels;
	// SDL_CreateRGBSurfaceFrom uses the pixels in place, which is why they stay allocated until
	// delete_mouse_cursors; the masks put red in each pixel's lowest byte and alpha in its
	// highest.
	_mouse_cursor_surface = SDL_CreateRGBSurfaceFrom(_mouse_cursor_pixels, size.w, size.h, 32, int(row), 0x000000FF,
		0x0000FF00, 0x00FF0000, 0xFF000000);
	_mouse_cursor = _mouse_cursor_surface ?
		SDL_CreateColorCursor(_mouse_cursor_surface, quarn::cursor_hotspot.x, quarn::cursor_hotspot.y) :
		nullptr;
	// A failure here leaves _mouse_cursor null, and set_custom_mouse_cursor then keeps the system
	// pointer.
	if (!_mouse_cursor) {
		util::infomsg("Cannot create the mouse cursor: %s\n", SDL_GetError());
	}
}

void delete_mouse_cursors()
{
	// The cursor goes first, then the surface, and the pixels last, since the surface points into
	// them.
	if (_mouse_cursor) {
		SDL_FreeCursor(_mouse_cursor);
		_mouse_cursor = nullptr;
	}
	if (_mouse_cursor_surface) {
		SDL_FreeSurface(_mouse_cursor_surface);
		_mouse_cursor_surface = nullptr;
	}
	delete[] _mouse_cursor_pixels;
	_mouse_cursor_pixels = nullptr;
}

void show_mouse_cursor(bool shown)
{
	// Only records the choice; set_custom_mouse_cursor applies it.
	internal::mouse_cursor_shown = shown;
}

void set_custom_mouse_cursor()
{
	// Nothing changes while the video is down or the pointer is outside the window.
	if (!gfx_context.inited || !gfx_context.mouse_in_window) {
		return;
	}
	if (internal::mouse_cursor_shown) {
		SDL_ShowCursor(1);
		if (internal::use_custom_cursor && _mouse_cursor) {
			SDL_SetCursor(_mouse_cursor);
		}
	}
	else {
		SDL_ShowCursor(0);
	}
}

} // namespace gfx
} // namespace qel
