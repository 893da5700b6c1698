// Collision tests: rays, rectangles, segments and posed models.
#include "qel/assets/cd.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "assets/cd_internal.h"
#include "qel/assets/model.h"

namespace qel {
namespace cd {

// Writes the ray as origin + t·direction and the triangle as c0 + u·e1 + v·e2, and solves for t, u
// and v by dividing triple products by the shared determinant det. Example: origin (0,0,-1),
// direction (0,0,1) and corners (0,0,0), (1,0,0), (0,1,0) give h = (-1,0,0), det = -1, u = 0, v =
// 0 and t = 1, so hit is the corner (0,0,0).
bool ray_collides(glm::vec3 origin, glm::vec3 direction, glm::vec3 c0, glm::vec3 c1, glm::vec3 c2, glm::vec3 &hit)
{
	const float epsilon = FLT_EPSILON;
	glm::vec3 e1 = c1 - c0;
	glm::vec3 e2 = c2 - c0;
	glm::vec3 h = glm::cross(direction, e2);
	float det = glm::dot(e1, h);
	// A determinant this near zero means the ray runs parallel to the triangle's plane or the
	// triangle has no area.
	if (det > -epsilon && det < epsilon) {
		return false;
	}
	glm::vec3 s = origin - c0;
	float u = glm::dot(s, h) / det;
	// u and v are the weights of c1 and c2; these bounds keep the point within the triangle.
	if (u < 0.0f || u > 1.0f) {
		return false;
	}
	glm::vec3 q = glm::cross(s, e1);
	float v = glm::dot(direction, q) / det;
	if (v < 0.0f || u + v > 1.0f) {
		return false;
	}
	float t = glm::dot(e2, q) / det;
	// Written as a negation so that a NaN t is refused along with one at or behind the origin.
	if (!(t > epsilon)) {
		return false;
	}
	hit = origin + direction * t;
	return true;
}

bool box_box(util::Point<float> a_top_left, util::Point<float> a_bottom_right, util::Point<float> b_top_left,
	util::Point<float> b_bottom_right)
{
	// The rectangles overlap unless one lies wholly past the other on x or on y. The strict
	// comparisons make shared edges and corners count as overlap. Each top-left must not exceed
	// its bottom-right on either axis.
	return !(b_top_left.x > a_bottom_right.x || a_top_left.x > b_bottom_right.x || b_top_left.y > a_bottom_right.y ||
		a_top_left.y > b_bottom_right.y);
}

bool box_box(util::Point<float> a_position, util::Size<float> a_size, util::Point<float> b_position,
	util::Size<float> b_size)
{
	// A zero size is a point, which still overlaps a rectangle whose border it touches.
	return box_box(a_position, util::Point<float>{a_position.x + a_size.w, a_position.y + a_size.h}, b_position,
		util::Point<float>{b_position.x + b_size.w, b_position.y + b_size.h});
}

bool line_line(const util::Point<float> *a1, const util::Point<float> *a2, const util::Point<float> *b1,
	const util::Point<float> *b2, util::Point<float> *out)
{
	// This is the cross product of the two directions. ua and ub below are the parameters of the
	// crossing along a and along b, 0 at the first point and 1 at the second.
	float denominator = (b2->y - b1->y) * (a2->x - a1->x) - (b2->x - b1->x) * (a2->y - a1->y);
	// Parallel or collinear: refused here rather than through infinite or
	// undefined parameters below.
	if (denominator == 0.0f) {
		return false;
	}
	// Example: a from (0,0) to (2,2) and b from (0,2) to (2,0) give denominator -8, ua = 0.5 and
	// ub = 0.5, so out becomes (1,1). End points count, since the bounds are inclusive.
	float ua = ((b2->x - b1->x) * (a1->y - b1->y) - (b2->y - b1->y) * (a1->x - b1->x)) / denominator;
	if (!(ua >= 0.0f && ua <= 1.0f)) {
		return false;
	}
	float ub = ((a2->x - a1->x) * (a1->y - b1->y) - (a2->y - a1->y) * (a1->x - b1->x)) / denominator;
	if (!(ub >= 0.0f && ub <= 1.0f)) {
		return false;
	}
	if (out) {
		out->x = a1->x + ua * (a2->x - a1->x);
		out->y = a1->y + ua * (a2->y - a1->y);
	}
	return true;
}

namespace {

float distance(util::Point<float> a, util::Point<float> b)
{
	return std::hypot(a.x - b.x, a.y - b.y);
}

// The pose that is drawn and its triangle count; null when there is none.
float *posed_triangles(gfx::Model *model, int &triangles)
{
	// triangles is written only when a pose is returned.
	gfx::Model::Node *node = model->mesh_node();
	if (!node || node->num_triangles <= 0) {
		return nullptr;
	}
	triangles = node->num_triangles;
	return model->calc_frame(model->get_current_animation(), model->get_current_frame());
}

void corners(const float *vertices, int t, const glm::mat4 &matrix, glm::vec3 out[3])
{
	for (int c = 0; c < 3; c++) {
		// Triangle t's corners are the records 3t to 3t+2, each 12 floats long with the position
		// first. w is dropped without a division.
		const float *p = vertices + (size_t(t) * 3 + c) * 12;
		out[c] = glm::vec3(matrix * glm::vec4(p[0], p[1], p[2], 1.0f));
	}
}

} // namespace

float dist_point_line(util::Point<float> p, util::Point<float> a, util::Point<float> b)
{
	float ends = std::min(distance(p, a), distance(p, b));
	if (b.y - a.y != 0.0f) {
		// Builds a line through p across the segment: its direction (1, -dx/dy) has a zero dot
		// product with (dx, dy), and it spans 1000000 on x either side of p. Example: a (0,0), b
		// (0,10) and p (3,4) give k = 0 and a foot at (0,4), so the result is 3.
		float k = -((b.x - a.x) / (b.y - a.y)) * 1000000.0f;
		util::Point<float> first = {p.x - 1000000.0f, p.y - k};
		util::Point<float> second = {p.x + 1000000.0f, p.y + k};
		util::Point<float> foot;
		if (line_line(&a, &b, &first, &second, &foot)) {
			return distance(p, foot);
		}
		// The foot misses the segment, so the nearer end is the closest point.
		return ends;
	}
	// The segment is horizontal, so the vertical gap applies while p lies within its x span.
	if ((p.x >= a.x && p.x <= b.x) || (p.x >= b.x && p.x <= a.x)) {
		return std::fabs(p.y - a.y);
	}
	return ends;
}

bool model_point(gfx::Model *model, glm::mat4 matrix, glm::vec3 point)
{
	int triangles = 0;
	float *vertices = posed_triangles(model, triangles);
	if (!vertices) {
		return false;
	}
	// A ray through an edge or corner shared by two triangles hits both
	// at the same point: that crossing counts once.
	std::vector<glm::vec3> hits;
	// Casts a ray from point along +x and counts the distinct crossings; an odd count means point
	// is inside the surface. With no pose the point counts as outside.
	for (int t = 0; t < triangles; t++) {
		glm::vec3 c[3];
		corners(vertices, t, matrix, c);
		glm::vec3 hit;
		if (!ray_collides(point, glm::vec3(1.0f, 0.0f, 0.0f), c[0], c[1], c[2], hit)) {
			continue;
		}
		bool seen = false;
		for (const glm::vec3 &h : hits) {
			// Hits merge only when they are exactly equal.
			seen = seen || h == hit;
		}
		if (!seen) {
			hits.push_back(hit);
		}
	}
	return hits.size() % 2 == 1;
}

bool model_line_segment(gfx::Model *model, glm::mat4 matrix, glm::vec3 a, glm::vec3 b, glm::vec3 &hit)
{
	int triangles = 0;
	float *vertices = posed_triangles(model, triangles);
	if (!vertices) {
		return false;
	}
	// direction has unit length, so a hit's distance from a compares straight with length.
	float length = glm::length(b - a);
	glm::vec3 direction = (b - a) / length;
	for (int t = 0; t < triangles; t++) {
		glm::vec3 c[3];
		corners(vertices, t, matrix, c);
		// A crossing beyond b also writes hit, and the search goes on.
		if (ray_collides(a, direction, c[0], c[1], c[2], hit) && glm::length(hit - a) <= length) {
			return true;
		}
	}
	// With no crossing, the segment lies wholly inside or wholly outside. Both ends inside counts
	// as a collision, and hit then says nothing about it.
	return model_point(model, matrix, a) && model_point(model, matrix, b);
}

} // namespace cd
} // namespace qel
