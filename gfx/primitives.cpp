// Untextured shapes as triangles in the vertex cache, grouped into one run.
#include "qel/gfx/primitives.h"

#include <algorithm>
#include <cmath>

#include "qel/assets/cd.h"
#include "qel/core/quarn.h"
#include "qel/gfx/vertex_cache.h"

namespace qel {
namespace gfx {

namespace {

// True while a group of shapes is open. Nested shape calls see it and add to the open group
// without opening another; only the call that set it clears it, through close_group.
bool primitives_held = false;
// Set when a caller had already started an untextured run; close_group then leaves that run going
// instead of ending it.
bool vertex_cache_already_held = false;
// An image run the group interrupted, started again when the group closes.
Image *interrupted_image = nullptr;
bool interrupted_repeat = false;
// Read only by close_group; interrupted_repeat matters only while this is set.
bool interrupted = false;

const float pi = 3.1415927f;
const float half_pi = 1.5707964f;
// Double-precision half turn used by get_pts, where the rays reach 1e9 units and float error would
// move the mitre points.
const double half_pi_d = 1.5707963267948966;

// Step 1 of every shape: true when this call opened the group.
bool open_group()
{
	// A nested call returns false, so its matching close_group does nothing and only the outermost
	// shape ends the run.
	if (primitives_held) {
		return false;
	}
	Vertex_Cache *cache = Vertex_Cache::instance();
	// A running textured run is ended and remembered, and an untextured run starts in its place.
	if (cache->is_started() && cache->get_image()) {
		// Untextured shapes cannot join an image's run.
		interrupted = true;
		interrupted_image = cache->get_image();
		interrupted_repeat = cache->get_repeat();
		cache->end();
		cache->start(false);
	}
	else if (cache->is_started()) {
		// An untextured run is already running: the shapes join it and nothing is started.
		vertex_cache_already_held = true;
	}
	else {
		cache->start(false);
	}
	primitives_held = true;
	return true;
}

void close_group(bool opened)
{
	// Pairs with open_group's result: a call that did not open the group must not close it.
	if (!opened) {
		return;
	}
	Vertex_Cache *cache = Vertex_Cache::instance();
	if (vertex_cache_already_held) {
		vertex_cache_already_held = false;
	}
	else {
		// The run this group started is ended; a textured run it interrupted is started again with
		// its own image and repeat setting.
		cache->end();
		if (interrupted) {
			interrupted = false;
			cache->start(interrupted_image, interrupted_repeat);
		}
	}
	primitives_held = false;
}

void fill(SDL_Color *colours, int n, SDL_Color colour)
{
	for (int i = 0; i < n; i++) {
		colours[i] = colour;
	}
}

void free_quad(SDL_Color colour, util::Point<float> c1, util::Point<float> c2, util::Point<float> c3,
	util::Point<float> c4)
{
	SDL_Color colours[4];
	fill(colours, 4, colour);
	Vertex_Cache::instance()->cache(colours, {0.0f, 0.0f}, {0.0f, 0.0f}, c1, c2, c3, c4, 0);
}

// The band lies below a horizontal line and to the right of a vertical one.
void draw_straight_line_worker(SDL_Color colour, float x1, float y1, float x2, float y2, float t)
{
	// Any line whose x ends differ is treated as horizontal and thickened downward; otherwise it
	// is thickened to the right. For example (0,0)-(10,0) with t=2 gives the quad
	// (0,0),(10,0),(10,2),(0,2).
	if (x1 != x2) {
		free_quad(colour, {x1, y1}, {x2, y2}, {x2, y2 + t}, {x1, y1 + t});
	}
	else {
		free_quad(colour, {x1, y1}, {x1 + t, y1}, {x2 + t, y2}, {x2, y2});
	}
}

struct Edge {
	util::Point<float> start, end;
};

// The two mitre points of the corner where the edges end, one on each side.
bool get_pts(Edge e1, Edge e2, float thickness, util::Point<float> &first, util::Point<float> &second)
{
	double h = thickness / 2.0;
	// Each ray starts at the edge's midpoint, moved half the thickness to one side, and runs 1e9
	// units along the edge's direction, past the corner, so the two rays can meet at the mitre
	// point.
	auto ray = [h](Edge e, double side) {
		double mx = (double(e.start.x) + e.end.x) / 2.0, my = (double(e.start.y) + e.end.y) / 2.0;
		double phi = atan2(double(e.end.y) - e.start.y, double(e.end.x) - e.start.x);
		double x = mx + h * cos(phi + side), y = my + h * sin(phi + side);
		Edge r;
		r.start = {float(x), float(y)};
		r.end = {float(x + 1e9 * cos(phi)), float(y + 1e9 * sin(phi))};
		return r;
	};
	// The turns are opposite because both edges point into the same corner from opposite
	// directions, so +90 on one and -90 on the other land on the same side of the outline. The
	// result is false when cd::line_line finds no crossing, for example for parallel edges.
	Edge a = ray(e1, half_pi_d), b = ray(e2, -half_pi_d);
	if (!cd::line_line(&a.start, &a.end, &b.start, &b.end, &first)) {
		return false;
	}
	a = ray(e1, -half_pi_d);
	b = ray(e2, half_pi_d);
	return cd::line_line(&a.start, &a.end, &b.start, &b.end, &second);
}

// Outline triangles turn clockwise on the y-down screen, as culling wants.
void clockwise_triangle(SDL_Color colour, util::Point<float> p, util::Point<float> q, util::Point<float> r)
{
	// Cross product of pq and pr; on the y-down screen a positive value is clockwise. For p(0,0),
	// q(1,0), r(0,1) it is 1, so the order is kept; a negative value swaps q and r.
	float cross = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
	if (cross < 0.0f) {
		std::swap(q, r);
	}
	draw_filled_triangle(colour, p, q, r);
}

int section_count(float rx, float ry, int sections)
{
	// -1 picks twice the larger radius, capped at 4096: rx=10, ry=30 gives 60 sections.
	if (sections == -1) {
		float size = 2.0f * std::max(rx, ry);
		sections = size >= 4096.0f ? 4096 : int(size);
	}
	// Any count under 4 becomes 4, so radius 1 (size 2), 0 or other negative counts still give a
	// closed shape.
	return std::max(sections, 4);
}

float section_angle(int i, int sections, float start_angle)
{
	// The angle of section i is i/sections of a full turn plus the start: i=1 of 4 gives
	// start_angle + pi/2.
	return 2.0f * (float(i) / float(sections) * pi) + start_angle;
}

} // namespace

void static_start_primitives()
{
	// Resets every group flag and the remembered image.
	primitives_held = false;
	vertex_cache_already_held = false;
	interrupted = false;
	interrupted_image = nullptr;
}

void draw_primitives_start()
{
	// The result is not kept: draw_primitives_end reads primitives_held instead.
	open_group();
}

void draw_primitives_end()
{
	// Closes whatever group is open, so it needs an earlier draw_primitives_start; without an open
	// group it does nothing.
	close_group(primitives_held);
}

void draw_line(SDL_Color colour, util::Point<float> a, util::Point<float> b, float thickness)
{
	bool opened = open_group();
	// theta points from b to a, and n is its perpendicular of length h, so the quad reaches h to
	// both sides of the segment. For a=(0,0), b=(10,0) and thickness 4, n=(0,-2), giving
	// (0,-2),(10,-2),(10,2),(0,2).
	float theta = atan2f(a.y - b.y, a.x - b.x);
	float h = thickness / 2.0f;
	util::Point<float> n = {h * cosf(theta + half_pi), h * sinf(theta + half_pi)};
	free_quad(colour, {a.x + n.x, a.y + n.y}, {b.x + n.x, b.y + n.y}, {b.x - n.x, b.y - n.y}, {a.x - n.x, a.y - n.y});
	close_group(opened);
}

void draw_triangle(SDL_Color colour, util::Point<float> a, util::Point<float> b, util::Point<float> c,
	float thickness)
{
	// Corner b from a->b and c->b, c from b->c and a->c, a from c->a and b->a.
	util::Point<float> first[3], second[3];
	// Mitre points are stored by corner index (a=0, b=1, c=2). The && stops at the first corner
	// that fails, and then the fallback below is used.
	bool mitred = get_pts({a, b}, {c, b}, thickness, first[1], second[1]) &&
		get_pts({b, c}, {a, c}, thickness, first[2], second[2]) &&
		get_pts({c, a}, {b, a}, thickness, first[0], second[0]);
	bool opened = open_group();
	if (mitred) {
		const util::Point<float> corner[3] = {a, b, c};
		// For each edge and each side, two triangles fill the quad between the edge's two corners
		// and their mitre points: 3 edges × 2 sides × 2 = 12 triangles.
		const int edges[3][2] = {{0, 1}, {0, 2}, {1, 2}};
		for (const auto &edge : edges) {
			for (util::Point<float> *kind : {first, second}) {
				util::Point<float> p = corner[edge[0]], q = corner[edge[1]];
				util::Point<float> p2 = kind[edge[0]], q2 = kind[edge[1]];
				// The vertex order here need not be clockwise; clockwise_triangle fixes the
				// winding.
				clockwise_triangle(colour, q, q2, p);
				clockwise_triangle(colour, p, p2, q2);
			}
		}
	}
	else {
		// Degenerate: one triangle through the vertices moved outwards.
		util::Point<float> v[3] = {a, b, c};
		util::Point<float> moved[3];
		for (int i = 0; i < 3; i++) {
			util::Point<float> o1 = v[(i + 1) % 3], o2 = v[(i + 2) % 3];
			// Each vertex is pushed half the thickness away from the midpoint of the other two.
			// The result is a filled triangle, not an outline.
			float angle = atan2f(v[i].y - (o1.y + o2.y) / 2.0f, v[i].x - (o1.x + o2.x) / 2.0f);
			moved[i] = {v[i].x + thickness / 2.0f * cosf(angle), v[i].y + thickness / 2.0f * sinf(angle)};
		}
		clockwise_triangle(colour, moved[0], moved[1], moved[2]);
	}
	close_group(opened);
}

void draw_filled_triangle(SDL_Color *colours, util::Point<float> a, util::Point<float> b, util::Point<float> c)
{
	bool opened = open_group();
	Vertex_Cache::instance()->cache(colours, a, b, c);
	close_group(opened);
}

void draw_filled_triangle(SDL_Color colour, util::Point<float> a, util::Point<float> b, util::Point<float> c)
{
	// A static buffer, refilled on every call before use.
	static SDL_Color colours[3];
	fill(colours, 3, colour);
	draw_filled_triangle(colours, a, b, c);
}

void draw_triangle_3d(SDL_Color *colours, util::Vec3D<float> a, util::Vec3D<float> b, util::Vec3D<float> c)
{
	// Static buffers hold x,y,z per vertex and RGBA per vertex, with each channel scaled from
	// 0..255 to 0..1 (255 becomes 1.0).
	static float positions[9];
	static int indices[3] = {0, 1, 2};
	static float vertex_colours[12];
	const util::Vec3D<float> v[3] = {a, b, c};
	for (int i = 0; i < 3; i++) {
		positions[i * 3] = v[i].x;
		positions[i * 3 + 1] = v[i].y;
		positions[i * 3 + 2] = v[i].z;
		vertex_colours[i * 4] = colours[i].r / 255.0f;
		vertex_colours[i * 4 + 1] = colours[i].g / 255.0f;
		vertex_colours[i * 4 + 2] = colours[i].b / 255.0f;
		vertex_colours[i * 4 + 3] = colours[i].a / 255.0f;
	}
	bool opened = open_group();
	Vertex_Cache::instance()->cache_3d(quarn::white, positions, indices, nullptr, nullptr, vertex_colours, 1);
	close_group(opened);
}

void draw_triangle_3d(SDL_Color colour, util::Vec3D<float> a, util::Vec3D<float> b, util::Vec3D<float> c)
{
	static SDL_Color colours[3];
	fill(colours, 3, colour);
	draw_triangle_3d(colours, a, b, c);
}

void draw_rectangle(SDL_Color colour, util::Point<float> position, util::Size<float> size, float thickness)
{
	float x = position.x, y = position.y, w = size.w, h = size.h, t = thickness;
	bool opened = open_group();
	// The top and bottom bands span the full width; the side bands run only from y+t to y+h-t, so
	// corners are not drawn twice. For x=0, y=0, w=10, h=6, t=1 the left band covers x 0..1, y
	// 1..5.
	draw_straight_line_worker(colour, x, y, x + w, y, t);
	draw_straight_line_worker(colour, x, y + h - t, x + w, y + h - t, t);
	draw_straight_line_worker(colour, x, y + t, x, y + h - t, t);
	draw_straight_line_worker(colour, x + w - t, y + t, x + w - t, y + h - t, t);
	close_group(opened);
}

void draw_filled_rectangle(SDL_Color *colours, util::Point<float> position, util::Size<float> size)
{
	bool opened = open_group();
	Vertex_Cache::instance()->cache(colours, {0.0f, 0.0f}, {0.0f, 0.0f}, position, size, 0);
	close_group(opened);
}

void draw_filled_rectangle(SDL_Color colour, util::Point<float> position, util::Size<float> size)
{
	static SDL_Color colours[4];
	fill(colours, 4, colour);
	draw_filled_rectangle(colours, position, size);
}

void draw_ellipse(SDL_Color colour, util::Point<float> centre, float rx, float ry, float thickness, int sections,
	float start_angle)
{
	sections = section_count(rx, ry, sections);
	// The inner radii are the outer ones less the thickness; the ring lies between the two.
	float irx = rx - thickness, iry = ry - thickness;
	bool opened = open_group();
	for (int i = 0; i < sections; i++) {
		// The modulo makes the last section end exactly at the first angle, closing the ring.
		float a1 = section_angle(i, sections, start_angle), a2 = section_angle((i + 1) % sections, sections, start_angle);
		util::Point<float> o1 = {centre.x + rx * cosf(a1), centre.y + ry * sinf(a1)};
		util::Point<float> o2 = {centre.x + rx * cosf(a2), centre.y + ry * sinf(a2)};
		util::Point<float> i1 = {centre.x + irx * cosf(a1), centre.y + iry * sinf(a1)};
		util::Point<float> i2 = {centre.x + irx * cosf(a2), centre.y + iry * sinf(a2)};
		// The two triangles fill the section's quad o1,o2,i2,i1.
		draw_filled_triangle(colour, o1, o2, i1);
		draw_filled_triangle(colour, o2, i2, i1);
	}
	close_group(opened);
}

void draw_filled_ellipse(SDL_Color colour, util::Point<float> centre, float rx, float ry, int sections,
	float start_angle)
{
	sections = section_count(rx, ry, sections);
	bool opened = open_group();
	for (int i = 0; i < sections; i++) {
		float a1 = section_angle(i, sections, start_angle), a2 = section_angle((i + 1) % sections, sections, start_angle);
		// A fan from the centre, one triangle per section.
		draw_filled_triangle(colour, centre, {centre.x + rx * cosf(a1), centre.y + ry * sinf(a1)},
			{centre.x + rx * cosf(a2), centre.y + ry * sinf(a2)});
	}
	close_group(opened);
}

void draw_circle(SDL_Color colour, util::Point<float> centre, float r, float thickness, int sections,
	float start_angle)
{
	draw_ellipse(colour, centre, r, r, thickness, sections, start_angle);
}

void draw_filled_circle(SDL_Color colour, util::Point<float> centre, float r, int sections, float start_angle)
{
	draw_filled_ellipse(colour, centre, r, r, sections, start_angle);
}

} // namespace gfx
} // namespace qel
