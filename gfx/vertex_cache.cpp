// The one batcher: runs of triangles in client memory, drawn with one call
// each, on the root texture of the images they come from.
#include "qel/gfx/vertex_cache.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "gfx/context.h"
#include "gfx/d3d9/vertex_cache.h"
#include "gfx/opengl/vertex_cache.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/gfx/image.h"
#include "qel/gfx/screen.h"
#include "qel/gfx/shader.h"

namespace qel {
namespace gfx {

// Created by instance() and cleared by destroy().
Vertex_Cache *Vertex_Cache::v = nullptr;

namespace {

// Pulls texture coordinates slightly inward from the source rectangle's edges.
const float inset = 0.00001f;
// Growth unit for the vertex buffer, counted in vertices.
const int growth_step = 1024;

float clamped(float value)
{
	return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

void draw_triangles(float *vertices, int count)
{
	if (quarn::opengl) {
		opengl::draw_triangles(vertices, count);
	}
	else {
		d3d9::draw_triangles(vertices, count);
	}
}

void set_wrapping(bool wrap)
{
	if (quarn::opengl) {
		opengl::set_wrapping(wrap);
	}
	else {
		d3d9::set_wrapping(wrap);
	}
}

// Sets the global current shader and then calls update_projection, so the projection is applied
// after the switch.
void make_current(Shader *shader)
{
	quarn::current_shader = shader;
	shader->use();
	update_projection();
}

// One vertex: position, a zero normal, texture coordinates, colour.
float *put(float *p, float x, float y, float z, const float *uv, SDL_Color colour)
{
	p[0] = x;
	p[1] = y;
	p[2] = z;
	p[3] = p[4] = p[5] = 0.0f;
	p[6] = uv[0];
	p[7] = uv[1];
	p[8] = colour.r / 255.0f;
	p[9] = colour.g / 255.0f;
	p[10] = colour.b / 255.0f;
	p[11] = colour.a / 255.0f;
	return p + Vertex_Cache::floats_per_vertex;
}

} // namespace

Vertex_Cache *Vertex_Cache::instance()
{
	if (!v) {
		v = new Vertex_Cache();
	}
	return v;
}

// Clears the pointer without deleting anything.
void Vertex_Cache::static_start()
{
	v = nullptr;
}

void Vertex_Cache::destroy()
{
	delete v;
	v = nullptr;
}

Vertex_Cache::Vertex_Cache()
{
	// Cache 0 is selected at construction, so current is set from then on.
	select_cache(0);
}

Vertex_Cache::~Vertex_Cache()
{
	// Each cache's vertex block comes from realloc and is freed here.
	for (auto &entry : caches) {
		free(entry.second.vertices);
	}
}

// Starts an untextured batch; pending vertices are flushed first only if the batch had an image.
void Vertex_Cache::start(bool repeat)
{
	if (current->image) {
		end();
	}
	current->image = nullptr;
	current->repeat = repeat;
	current->started = true;
}

void Vertex_Cache::start(Image *image, bool repeat)
{
	Image *root = image ? image->get_root() : nullptr;
	// Batches are keyed by root image. A different root flushes, and so does a repeat change on
	// the same non-null root; with no image on either side a repeat change does not.
	if (root != current->image || (root && repeat != current->repeat)) {
		end();
	}
	current->image = root;
	current->repeat = repeat;
	current->started = true;
}

// Flushes the current batch. With no vertices or no current shader, the vertices are dropped
// undrawn.
void Vertex_Cache::draw_pending()
{
	Shader *shader = quarn::current_shader;
	if (current->count == 0 || !shader) {
		current->count = 0;
		return;
	}
	Image *image = current->image;
	GFX_Context &context = internal::gfx_context;
	if (image) {
		if (shader == quarn::default_shader && context.textured_shader) {
			make_current(context.textured_shader);
		}
		quarn::current_shader->set_texture("tex", image, 0);
		quarn::current_shader->set_bool("use_tex", true);
	}
	else {
		shader->set_bool("use_tex", false);
	}
	// Wrapping only for this draw: everything else keeps clamp-to-edge.
	bool wrap = image && current->repeat;
	if (wrap) {
		set_wrapping(true);
	}
	draw_triangles(current->vertices, current->count);
	if (wrap) {
		set_wrapping(false);
	}
	if (image && quarn::current_shader == context.textured_shader && quarn::default_shader) {
		make_current(quarn::default_shader);
	}
	// Resetting the count keeps the buffer and its capacity for the next batch.
	current->count = 0;
}

void Vertex_Cache::end()
{
	if (!current->started) {
		return;
	}
	draw_pending();
	// reset clears image, repeat, started and count, so the next batch must call start again.
	reset();
}

bool Vertex_Cache::is_started()
{
	return current->started;
}

void Vertex_Cache::reset()
{
	current->image = nullptr;
	current->repeat = false;
	current->started = false;
	current->count = 0;
}

void Vertex_Cache::maybe_resize_cache(int n)
{
	if (n > 0) {
		make_room(size_t(n));
	}
}

void Vertex_Cache::make_room(size_t n)
{
	// Room is enough when n fits in capacity minus count.
	if (n <= size_t(current->capacity - current->count)) {
		return;
	}
	// The capacity stays an int. n itself is checked too: the step of a
	// count near SIZE_MAX wraps.
	size_t vertex_bytes = floats_per_vertex * sizeof(float);
	size_t room = std::min(size_t(INT_MAX), SIZE_MAX / vertex_bytes) - size_t(current->capacity);
	// Growth is the multiple of 1024 vertices just above n. With capacity 1024, count 1000 and n
	// 100, grow is 1024, giving 2048; n = 2048 would grow by 3072.
	size_t grow = n / growth_step * growth_step + growth_step;
	void *grown = nullptr;
	if (n < room && grow <= room) {
		grown = realloc(current->vertices, (size_t(current->capacity) + grow) * vertex_bytes);
	}
	// When realloc fails, the old block stays in place and MemoryError is thrown.
	if (!grown) {
		throw util::MemoryError("out of memory in maybe_resize_cache");
	}
	current->vertices = static_cast<float *>(grown);
	current->capacity += int(grow);
}

void Vertex_Cache::select_cache(unsigned id)
{
	// The cache for id becomes current; later calls act on it until another is selected.
	current = &caches[id];
	current_id = id;
}

unsigned Vertex_Cache::get_current_cache()
{
	return current_id;
}

// Returns room for n vertices at the end of the batch; growth may move the block, so addresses
// taken before this call can go stale.
float *Vertex_Cache::append(size_t n)
{
	make_room(n);
	float *p = current->vertices + size_t(current->count) * floats_per_vertex;
	current->count += int(n);
	return p;
}

void Vertex_Cache::texture_coordinates(float *out, util::Point<float> position, util::Size<float> size,
	util::Size<float> dest_size, int flags, Addressing addressing)
{
	// The eight floats are u,v for the corners top-left, top-right, bottom-right and bottom-left;
	// without an image they stay zero.
	std::memset(out, 0, 8 * sizeof(float));
	Image *image = current->image;
	if (!image || image->size.w <= 0 || image->size.h <= 0) {
		return;
	}
	float w = float(image->size.w), h = float(image->size.h);
	float ul, ur, vt, vb;
	bool repeat = current->repeat && addressing == Addressing::AXIS_ALIGNED;
	if (repeat) {
		// An empty source cannot be tiled: its coordinates stay at its corner.
		ul = position.x / w + inset;
		vt = position.y / h + inset;
		// u runs to the destination-to-source ratio, so wrapping tiles the source: a 16-wide
		// source drawn 48 wide gives ur = 3 - inset.
		ur = size.w > 0.0f ? dest_size.w / size.w - inset : ul;
		vb = size.h > 0.0f ? dest_size.h / size.h - inset : vt;
	}
	else if (addressing == Addressing::AXIS_ALIGNED) {
		// Here inset is added in pixels before dividing: for w = 64, x = 16 and width 16, ul =
		// 16.00001/64 and ur = 31.99999/64.
		ul = (position.x + inset) / w;
		ur = (position.x + size.w - inset) / w;
		vt = (position.y + inset) / h;
		vb = (position.y + size.h - inset) / h;
	}
	else {
		// For free and rotated quads, inset is added after dividing, in texture units.
		ul = position.x / w + inset;
		ur = (position.x + size.w) / w - inset;
		vt = position.y / h + inset;
		vb = (position.y + size.h) / h - inset;
	}
	// Only non-rotated, non-repeating coordinates are clamped to 0..1.
	if (addressing != Addressing::ROTATED && !repeat) {
		ul = clamped(ul);
		ur = clamped(ur);
		vt = clamped(vt);
		vb = clamped(vb);
	}
	// Stored rows are bottom-up, and OpenGL targets are addressed the same way.
	if (quarn::opengl || image->flipped) {
		vt = 1.0f - vt;
		vb = 1.0f - vb;
	}
	// Flag 1 mirrors horizontally and flag 2 vertically; both are ignored when repeating.
	if (!repeat) {
		if (flags & 1) {
			std::swap(ul, ur);
		}
		if (flags & 2) {
			std::swap(vt, vb);
		}
	}
	const float uv[8] = {ul, vt, ur, vt, ur, vb, ul, vb};
	std::memcpy(out, uv, sizeof uv);
}

void Vertex_Cache::write_quad(SDL_Color *colours, const util::Point<float> corners[4], const float z[4],
	const float *uv)
{
	// Two triangles, 0-1-2 and 0-2-3, share the 0-2 diagonal.
	static const int order[6] = {0, 1, 2, 0, 2, 3};
	float *p = append(6);
	for (int k : order) {
		p = put(p, corners[k].x, corners[k].y, z[k], uv + 2 * k, colours[k]);
	}
}

void Vertex_Cache::cache(SDL_Color *colours, util::Point<float> a, util::Point<float> b, util::Point<float> c)
{
	// Untextured triangles get uv 0,0 at every vertex.
	static const float no_uv[2] = {0.0f, 0.0f};
	float *p = append(3);
	p = put(p, a.x, a.y, quarn::z_add, no_uv, colours[0]);
	p = put(p, b.x, b.y, quarn::z_add, no_uv, colours[1]);
	put(p, c.x, c.y, quarn::z_add, no_uv, colours[2]);
}

void Vertex_Cache::cache(SDL_Color *colours, util::Point<float> source_position, util::Size<float> source_size,
	util::Point<float> c1, util::Point<float> c2, util::Point<float> c3, util::Point<float> c4, int flags)
{
	float uv[8];
	// The corners may form any quad; they pair with the texture corners in the order top-left,
	// top-right, bottom-right, bottom-left.
	texture_coordinates(uv, source_position, source_size, source_size, flags, Addressing::FREE);
	const util::Point<float> corners[4] = {c1, c2, c3, c4};
	const float z[4] = {quarn::z_add, quarn::z_add, quarn::z_add, quarn::z_add};
	write_quad(colours, corners, z, uv);
}

void Vertex_Cache::cache_z_range(SDL_Color *colours, util::Point<float> source_position,
	util::Size<float> source_size, util::Point<float> dest, float z_top, float z_bottom, util::Size<float> dest_size,
	int flags)
{
	float uv[8];
	texture_coordinates(uv, source_position, source_size, dest_size, flags, Addressing::AXIS_ALIGNED);
	const util::Point<float> corners[4] = {
		dest, {dest.x + dest_size.w, dest.y}, {dest.x + dest_size.w, dest.y + dest_size.h}, {dest.x, dest.y + dest_size.h}};
	// z_top applies to the top edge and z_bottom to the bottom edge, each raised by quarn::z_add.
	float top = z_top + quarn::z_add, bottom = z_bottom + quarn::z_add;
	const float z[4] = {top, top, bottom, bottom};
	write_quad(colours, corners, z, uv);
}

void Vertex_Cache::cache_z(SDL_Color *colours, util::Point<float> source_position, util::Size<float> source_size,
	util::Point<float> dest, float z, util::Size<float> dest_size, int flags)
{
	cache_z_range(colours, source_position, source_size, dest, z, z, dest_size, flags);
}

void Vertex_Cache::cache(SDL_Color *colours, util::Point<float> source_position, util::Size<float> source_size,
	util::Point<float> dest, util::Size<float> dest_size, int flags)
{
	cache_z_range(colours, source_position, source_size, dest, 0.0f, 0.0f, dest_size, flags);
}

// Nothing is added without a batch image. Corners are taken relative to the pivot, scaled, rotated
// by angle in radians and moved to dest: pivot (8,8) with a 16×16 source at angle 0 spans dest - 8
// to dest + 8.
void Vertex_Cache::cache_z(SDL_Color *colours, util::Point<float> pivot, util::Point<int> source_position,
	util::Size<int> source_size, util::Point<float> dest, float angle, float scale_x, float scale_y, float z,
	int flags)
{
	if (!current->image) {
		return;
	}
	float x0 = -pivot.x * scale_x, y0 = -pivot.y * scale_y;
	float w = float(source_size.w) * scale_x, h = float(source_size.h) * scale_y;
	const util::Point<float> relative[4] = {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
	float c = cosf(angle), s = sinf(angle);
	util::Point<float> corners[4];
	for (int i = 0; i < 4; i++) {
		corners[i] = {dest.x + relative[i].x * c - relative[i].y * s, dest.y + relative[i].x * s + relative[i].y * c};
	}
	float uv[8];
	util::Size<float> size = {float(source_size.w), float(source_size.h)};
	texture_coordinates(uv, {float(source_position.x), float(source_position.y)}, size, size, flags,
		Addressing::ROTATED);
	float top = z + quarn::z_add;
	const float zs[4] = {top, top, top, top};
	write_quad(colours, corners, zs, uv);
}

void Vertex_Cache::cache(SDL_Color *colours, util::Point<float> pivot, util::Point<int> source_position,
	util::Size<int> source_size, util::Point<float> dest, float angle, float scale, int flags)
{
	cache_z(colours, pivot, source_position, source_size, dest, angle, scale, scale, 0.0f, flags);
}

void Vertex_Cache::cache_3d(SDL_Color colour, float *positions, int *indices, float *normals, float *texcoords,
	float *colours, int triangles)
{
	// Expands indexed triangles into separate vertices: indices needs 3 × triangles entries, a
	// null normals or texcoords array gives zeros, and per-vertex colours multiply the base
	// colour.
	if (triangles <= 0) {
		return;
	}
	float base[4] = {colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f};
	size_t n = 3 * size_t(triangles);
	float *p = append(n);
	for (size_t t = 0; t < n; t++, p += floats_per_vertex) {
		size_t i = size_t(indices[t]);
		std::memcpy(p, positions + 3 * i, 3 * sizeof(float));
		for (int k = 0; k < 3; k++) {
			p[3 + k] = normals ? normals[3 * i + k] : 0.0f;
		}
		for (int k = 0; k < 2; k++) {
			p[6 + k] = texcoords ? texcoords[2 * i + k] : 0.0f;
		}
		for (int k = 0; k < 4; k++) {
			p[8 + k] = colours ? base[k] * colours[4 * i + k] : base[k];
		}
	}
}

// Draws the caller's vertices in place: pending vertices are flushed, the caller's array is lent
// to the cache for one draw, and the cache's own block is put back.
void Vertex_Cache::cache_3d_immediate(float *vertices, int triangles)
{
	if (!current->started) {
		return;
	}
	// The draw takes an int count, checked before anything is drawn; a
	// negative count draws none of the caller's vertices.
	size_t n = triangles > 0 ? 3 * size_t(triangles) : 0;
	if (n > size_t(INT_MAX)) {
		throw util::MemoryError("too many vertices in cache_3d_immediate");
	}
	draw_pending();
	float *own = current->vertices;
	current->vertices = vertices;
	current->count = int(n);
	draw_pending();
	// The own block is restored so later appends never write into the caller's array.
	current->vertices = own;
	current->count = 0;
}

} // namespace gfx
} // namespace qel
