// Image drawing: every member appends its quads to the vertex cache inside
// one frame, so that draws outside a batch are one call each and draws
// inside a batch of one root share one.
#include <algorithm>
#include <climits>

#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/gfx/image.h"
#include "qel/gfx/vertex_cache.h"

namespace qel {
namespace gfx {

namespace {

void fill(SDL_Color *colours, SDL_Color tint)
{
	for (int i = 0; i < 4; i++) {
		colours[i] = tint;
	}
}

// Inside its root's batch a draw joins the batch's run. Otherwise (no
// batch, or the batch's run was interrupted by a primitive group) it opens a
// run of its own and draws it at once; whatever run it interrupted is
// started again after it.
template <typename Append> void framed(Image *image, Append append)
{
	// A released image has no texture to draw.
	if (!image->internal_data) {
		return;
	}
	Image *root = image->get_root();
	Vertex_Cache *cache = Vertex_Cache::instance();
	if (root->batching && cache->is_started() && cache->get_image() == root) {
		append(cache);
		return;
	}
	bool held = cache->is_started();
	Image *held_image = cache->get_image();
	bool held_repeat = cache->get_repeat();
	bool batching = root->batching;
	// Also when the append throws (a refused count, a failed allocation):
	// a run left open would take every later draw of the image and draw none.
	auto close = [&] {
		cache->end();
		root->batching = batching;
		if (held) {
			if (held_image) {
				cache->start(held_image, held_repeat);
			}
			else {
				cache->start(held_repeat);
			}
		}
	};
	cache->start(root, false);
	root->batching = true;
	try {
		append(cache);
	}
	catch (...) {
		close();
		throw;
	}
	close();
}

util::Point<float> plus(util::Point<int> offset, util::Point<float> source)
{
	return {float(offset.x) + source.x, float(offset.y) + source.y};
}

util::Size<float> as_float(util::Size<int> size)
{
	return {float(size.w), float(size.h)};
}

} // namespace

void Image::draw_region_lit_z_range(SDL_Color *colours, util::Point<float> source, util::Size<int> size,
	util::Point<float> dest, float z_top, float z_bottom, int flags)
{
	framed(this, [&](Vertex_Cache *cache) {
		util::Point<float> from = plus(get_offset(), source);
		cache->cache_z_range(colours, from, as_float(size), dest, z_top, z_bottom, as_float(size), flags);
	});
}

void Image::draw_region_lit_z(SDL_Color *colours, util::Point<float> source, util::Size<int> size,
	util::Point<float> dest, float z, int flags)
{
	draw_region_lit_z_range(colours, source, size, dest, z, z, flags);
}

void Image::draw_region_tinted_z_range(SDL_Color tint, util::Point<float> source, util::Size<int> size,
	util::Point<float> dest, float z_top, float z_bottom, int flags)
{
	SDL_Color colours[4];
	fill(colours, tint);
	draw_region_lit_z_range(colours, source, size, dest, z_top, z_bottom, flags);
}

void Image::draw_region_tinted_z(SDL_Color tint, util::Point<float> source, util::Size<int> size,
	util::Point<float> dest, float z, int flags)
{
	draw_region_tinted_z_range(tint, source, size, dest, z, z, flags);
}

void Image::draw_region_tinted(SDL_Color tint, util::Point<float> source, util::Size<int> size,
	util::Point<float> dest, int flags)
{
	draw_region_tinted_z_range(tint, source, size, dest, 0.0f, 0.0f, flags);
}

void Image::draw_region_z_range(util::Point<float> source, util::Size<int> size, util::Point<float> dest,
	float z_top, float z_bottom, int flags)
{
	draw_region_tinted_z_range(quarn::white, source, size, dest, z_top, z_bottom, flags);
}

void Image::draw_region_z(util::Point<float> source, util::Size<int> size, util::Point<float> dest, float z,
	int flags)
{
	draw_region_tinted_z_range(quarn::white, source, size, dest, z, z, flags);
}

void Image::draw_region(util::Point<float> source, util::Size<int> size, util::Point<float> dest, int flags)
{
	draw_region_tinted_z_range(quarn::white, source, size, dest, 0.0f, 0.0f, flags);
}

void Image::draw_z(util::Point<float> dest, float z, int flags)
{
	draw_region_tinted_z_range(quarn::white, {0.0f, 0.0f}, size, dest, z, z, flags);
}

void Image::draw_tinted(SDL_Color tint, util::Point<float> dest, int flags)
{
	draw_region_tinted_z_range(tint, {0.0f, 0.0f}, size, dest, 0.0f, 0.0f, flags);
}

void Image::draw(util::Point<float> dest, int flags)
{
	draw_region_tinted_z_range(quarn::white, {0.0f, 0.0f}, size, dest, 0.0f, 0.0f, flags);
}

void Image::stretch_region_tinted(SDL_Color tint, util::Point<float> source, util::Size<int> source_size,
	util::Point<float> dest, util::Size<int> dest_size, int flags)
{
	SDL_Color colours[4];
	fill(colours, tint);
	framed(this, [&](Vertex_Cache *cache) {
		util::Point<float> from = plus(get_offset(), source);
		cache->cache(colours, from, as_float(source_size), dest, as_float(dest_size), flags);
	});
}

void Image::stretch_region(util::Point<float> source, util::Size<int> source_size, util::Point<float> dest,
	util::Size<int> dest_size, int flags)
{
	stretch_region_tinted(quarn::white, source, source_size, dest, dest_size, flags);
}

void Image::stretch_region_tinted_repeat(SDL_Color tint, util::Point<float> source, util::Size<int> source_size,
	util::Point<float> dest, util::Size<int> dest_size, int flags)
{
	int sw = source_size.w, sh = source_size.h;
	// Nothing to tile with, or nothing to cover.
	if (sw <= 0 || sh <= 0 || dest_size.w <= 0 || dest_size.h <= 0) {
		return;
	}
	// Rounded up without an addition, which wraps near the int limit.
	int columns = (dest_size.w - 1) / sw + 1, rows = (dest_size.h - 1) / sh + 1;
	// Six vertices a tile: room for them all is made before any is drawn, and
	// a count beyond an int is refused before it is multiplied out.
	if (rows > INT_MAX / 6 / columns) {
		throw util::MemoryError("too many tiles in stretch_region_tinted_repeat");
	}
	SDL_Color colours[4];
	fill(colours, tint);
	framed(this, [&](Vertex_Cache *cache) {
		// Made in the run that takes the tiles, once any run it interrupts
		// is drawn and emptied, so the room is for the tiles alone.
		cache->maybe_resize_cache(6 * rows * columns);
		util::Point<float> from = plus(get_offset(), source);
		for (int i = 0; i < rows; i++) {
			float th = float(std::min(sh, dest_size.h - sh * i));
			for (int j = 0; j < columns; j++) {
				float tw = float(std::min(sw, dest_size.w - sw * j));
				cache->cache(colours, from, {tw, th}, {dest.x + float(sw * j), dest.y + float(sh * i)}, {tw, th},
					flags);
			}
		}
	});
}

void Image::draw_tinted_rotated_scaledxy_z(SDL_Color tint, util::Point<float> pivot, util::Point<float> dest,
	float angle, float scale_x, float scale_y, float z, int flags)
{
	SDL_Color colours[4];
	fill(colours, tint);
	framed(this, [&](Vertex_Cache *cache) {
		cache->cache_z(colours, pivot, get_offset(), size, dest, angle, scale_x, scale_y, z, flags);
	});
}

void Image::draw_tinted_rotated_scaled_z(SDL_Color tint, util::Point<float> pivot, util::Point<float> dest,
	float angle, float scale, float z, int flags)
{
	draw_tinted_rotated_scaledxy_z(tint, pivot, dest, angle, scale, scale, z, flags);
}

void Image::draw_rotated_scaled_z(util::Point<float> pivot, util::Point<float> dest, float angle, float scale,
	float z, int flags)
{
	draw_tinted_rotated_scaledxy_z(quarn::white, pivot, dest, angle, scale, scale, z, flags);
}

void Image::draw_tinted_rotated_scaledxy(SDL_Color tint, util::Point<float> pivot, util::Point<float> dest,
	float angle, float scale_x, float scale_y, int flags)
{
	draw_tinted_rotated_scaledxy_z(tint, pivot, dest, angle, scale_x, scale_y, 0.0f, flags);
}

void Image::draw_tinted_rotated_scaled(SDL_Color tint, util::Point<float> pivot, util::Point<float> dest,
	float angle, float scale, int flags)
{
	draw_tinted_rotated_scaledxy_z(tint, pivot, dest, angle, scale, scale, 0.0f, flags);
}

void Image::draw_rotated_scaled(util::Point<float> pivot, util::Point<float> dest, float angle, float scale,
	int flags)
{
	draw_tinted_rotated_scaledxy_z(quarn::white, pivot, dest, angle, scale, scale, 0.0f, flags);
}

void Image::draw_tinted_rotated(SDL_Color tint, util::Point<float> pivot, util::Point<float> dest, float angle,
	int flags)
{
	draw_tinted_rotated_scaledxy_z(tint, pivot, dest, angle, 1.0f, 1.0f, 0.0f, flags);
}

void Image::draw_rotated(util::Point<float> pivot, util::Point<float> dest, float angle, int flags)
{
	draw_tinted_rotated_scaledxy_z(quarn::white, pivot, dest, angle, 1.0f, 1.0f, 0.0f, flags);
}

void Image::start_batch(bool repeat)
{
	Image *root = get_root();
	Vertex_Cache::instance()->start(root, repeat);
	root->batching = true;
}

void Image::end_batch()
{
	Vertex_Cache::instance()->end();
	get_root()->batching = false;
}

} // namespace gfx
} // namespace qel
