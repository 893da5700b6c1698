/*
 * Checks three window-icon helpers: the big-icon size chosen from a task-bar height and a system
 * major version, the conversion of bottom-up RGBA bytes into an SDL surface, and setting the
 * window icon when the surface's pixel block is refused. The last test saves SDL's memory
 * functions, installs wrappers that refuse blocks of at least refuse_from bytes and count each
 * refusal in refused, then restores the saved functions.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "gfx/icons.h"
#include "images_support.h"

using namespace qel;

namespace {

// SDL's own allocator, refusing every block from a size on.
SDL_malloc_func sdl_malloc;
SDL_calloc_func sdl_calloc;
SDL_realloc_func sdl_realloc;
SDL_free_func sdl_free;
// SIZE_MAX keeps the wrappers passing every request on until a test lowers it.
size_t refuse_from = SIZE_MAX;
int refused = 0;

bool refuse(size_t size)
{
	// The bool adds 0 or 1, so refused counts refusals.
	refused += size >= refuse_from;
	return size >= refuse_from;
}

void *refusing_malloc(size_t size)
{
	return refuse(size) ? nullptr : sdl_malloc(size);
}

void *refusing_calloc(size_t count, size_t size)
{
	// A zero-count request skips the size check and goes straight to SDL.
	return count && refuse(count * size) ? nullptr : sdl_calloc(count, size);
}

void *refusing_realloc(void *block, size_t size)
{
	return refuse(size) ? nullptr : sdl_realloc(block, size);
}

} // namespace

TEST(Icons, BigIconSizeFollowsTheTaskBar)
{
	struct Case {
		int taskbar, major, size;
	};
	// With major 0 the size steps up at heights 27, 35, 43 and 59, to 16, 24, 32 and 48; a height
	// of 0 gives 0.
	const Case cases[] = {
		{40, 6, 32}, {35, 6, 32}, {45, 6, 32}, {40, 10, 24}, {0, 6, 0}, {0, 0, 0}, {26, 0, 0}, {27, 0, 16},
		{34, 0, 16}, {35, 0, 24}, {42, 0, 24}, {43, 0, 32}, {58, 0, 32}, {59, 0, 48}, {200, 6, 48}, {46, 6, 32},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(gfx::internal::big_icon_size(c.taskbar, c.major), c.size) << c.taskbar << " " << c.major;
	}
	EXPECT_NE(gfx::internal::system_major_version, 6) << "the version here is another";
}

TEST(Icons, PixelsBecomeATopRowFirstIconThatIsOpaqueOrTransparent)
{
	// Two rows bottom-up: a transparent pixel and a half-transparent red one
	// below, opaque green and blue above.
	const unsigned char pixels[] = {9, 9, 9, 0, 128, 0, 0, 128, 0, 255, 0, 255, 0, 0, 255, 255};
	SDL_Surface *icon = gfx::internal::win_create_icon(nullptr, pixels, util::Size<int>{2, 2}, 0, 0, false);
	ASSERT_NE(icon, nullptr);
	auto at = [icon](int x, int y) {
		Uint8 r, g, b, a;
		// pitch is in bytes, so pitch / 4 is the number of 32-bit pixels in a row.
		Uint32 p = static_cast<Uint32 *>(icon->pixels)[size_t(y) * size_t(icon->pitch / 4) + size_t(x)];
		SDL_GetRGBA(p, icon->format, &r, &g, &b, &a);
		return std::vector<int>{r, g, b, a};
	};
	EXPECT_EQ(at(0, 0), (std::vector<int>{0, 255, 0, 255}));
	EXPECT_EQ(at(1, 0), (std::vector<int>{0, 0, 255, 255}));
	EXPECT_EQ(at(0, 1), (std::vector<int>{0, 0, 0, 0}));
	// Half-transparent red comes out opaque, keeping red 128.
	EXPECT_EQ(at(1, 1), (std::vector<int>{128, 0, 0, 255}));
	SDL_FreeSurface(icon);
}

TEST(Icons, AnIconWithoutMemoryForItsSurfaceFreesItsPixels)
{
	const int side = 16;
	test::Served_Data data({{"gfx/images/misc/icon16.png",
		test::png_file({side, side, test::Pixels(size_t(side) * side * 4, 255)})}});
	SDL_GetMemoryFunctions(&sdl_malloc, &sdl_calloc, &sdl_realloc, &sdl_free);
	SDL_SetMemoryFunctions(refusing_malloc, refusing_calloc, refusing_realloc, sdl_free);
	// Only the surface's pixels are that large.
	refuse_from = size_t(side) * side * 4;
	gfx::internal::set_window_icon();
	refuse_from = SIZE_MAX;
	SDL_SetMemoryFunctions(sdl_malloc, sdl_calloc, sdl_realloc, sdl_free);
	EXPECT_GT(refused, 0);
	gfx::internal::destroy_window_icons();
}
