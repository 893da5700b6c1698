#ifndef QEL_GFX_VERTEX_CACHE_H
#define QEL_GFX_VERTEX_CACHE_H

#include <map>

#include <SDL2/SDL.h>

#include "qel/core/types.h"

namespace qel {
namespace gfx {

class Image;

// The batcher every drawing goes through: a run of triangles, optionally on
// one root image's texture, drawn with one call when it ends. Vertices are
// 12 floats: position, normal, texture coordinates, colour. Colour arrays
// give the corners top-left, top-right, bottom-right, bottom-left; flags
// bit 0 mirrors horizontally, bit 1 vertically.
class Vertex_Cache {
public:
	static const int floats_per_vertex = 12;

	static Vertex_Cache *instance();
	static void static_start();
	static void destroy();

	// Untextured; a run on an image is drawn first.
	void start(bool repeat = false);
	// On the image's root; a run on another root, or on the same root with
	// another repeat, is drawn first.
	void start(Image *image, bool repeat = false);
	void end();
	bool is_started();
	// Drops the run without drawing it.
	void reset();
	// Room for n more vertices; util::MemoryError when there is none.
	void maybe_resize_cache(int n);
	void select_cache(unsigned id);
	unsigned get_current_cache();

	// A triangle (three colours), untextured.
	void cache(SDL_Color *colours, util::Point<float> a, util::Point<float> b, util::Point<float> c);
	// A free quad: the source rectangle onto corners 1 to 4 (clockwise from top-left).
	void cache(SDL_Color *colours, util::Point<float> source_position, util::Size<float> source_size,
		util::Point<float> c1, util::Point<float> c2, util::Point<float> c3, util::Point<float> c4, int flags);
	void cache_z_range(SDL_Color *colours, util::Point<float> source_position, util::Size<float> source_size,
		util::Point<float> dest, float z_top, float z_bottom, util::Size<float> dest_size, int flags);
	void cache_z(SDL_Color *colours, util::Point<float> source_position, util::Size<float> source_size,
		util::Point<float> dest, float z, util::Size<float> dest_size, int flags);
	// Stretched, z 0.
	void cache(SDL_Color *colours, util::Point<float> source_position, util::Size<float> source_size,
		util::Point<float> dest, util::Size<float> dest_size, int flags);
	// Rotated (radians, clockwise on screen) and scaled about the pivot;
	// nothing without a bound image.
	void cache_z(SDL_Color *colours, util::Point<float> pivot, util::Point<int> source_position,
		util::Size<int> source_size, util::Point<float> dest, float angle, float scale_x, float scale_y, float z,
		int flags);
	void cache(SDL_Color *colours, util::Point<float> pivot, util::Point<int> source_position,
		util::Size<int> source_size, util::Point<float> dest, float angle, float scale, int flags);
	// Indexed triangles; normals, texture coordinates and colours may be null.
	void cache_3d(SDL_Color colour, float *positions, int *indices, float *normals, float *texcoords,
		float *colours, int triangles);
	// Draws the caller's vertices, already in this format, without a copy,
	// after what is pending; the run stays open.
	void cache_3d_immediate(float *vertices, int triangles);

	// The current cache's vertices, for those who read them back.
	const float *get_vertices() const { return current->vertices; }
	int get_vertex_count() const { return current->count; }
	int get_capacity() const { return current->capacity; }
	Image *get_image() const { return current->image; }
	bool get_repeat() const { return current->repeat; }

	static Vertex_Cache *v;

private:
	struct Cache {
		float *vertices = nullptr;
		int count = 0;
		int capacity = 0;
		bool started = false;
		bool repeat = false;
		Image *image = nullptr; // a root image, or null
	};

	Vertex_Cache();
	~Vertex_Cache();
	Vertex_Cache(const Vertex_Cache &) = delete;
	Vertex_Cache &operator=(const Vertex_Cache &) = delete;

	// Draws what is pending and keeps the run as it is, emptied.
	void draw_pending();
	// maybe_resize_cache for any count; n vertices at the end.
	void make_room(size_t n);
	float *append(size_t n);
	// How quads address the texture: axis-aligned quads (which alone tile
	// with repeat), free quads and rotated quads differ in their insets and
	// clamping.
	enum class Addressing { AXIS_ALIGNED, FREE, ROTATED };

	// Per corner, top-left first; zeros without a bound image.
	void texture_coordinates(float *out, util::Point<float> position, util::Size<float> size,
		util::Size<float> dest_size, int flags, Addressing addressing);
	void write_quad(SDL_Color *colours, const util::Point<float> corners[4], const float z[4], const float *uv);

	std::map<unsigned, Cache> caches;
	Cache *current = nullptr;
	unsigned current_id = 0;
};

} // namespace gfx
} // namespace qel

#endif
