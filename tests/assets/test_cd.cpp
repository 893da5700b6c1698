// Collision tests: rays, rectangles, segments and a unit cube built in code.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "assets/cd_internal.h"
#include "qel/assets/cd.h"
#include "qel/assets/model.h"

using namespace qel;
using gfx::Model;
using P = util::Point<float>;
using S = util::Size<float>;

namespace {

// The closed cube from (0, 0, 0) to (1, 1, 1), two triangles per face.
Model *unit_cube()
{
	// Corner i takes x from bit 0, y from bit 1 and z from bit 2 of i, so i = 6 (binary 110) is
	// (0, 1, 1) and i = 7 is the far corner (1, 1, 1).
	float positions[8 * 3];
	for (int i = 0; i < 8; i++) {
		positions[i * 3] = float(i & 1);
		positions[i * 3 + 1] = float((i >> 1) & 1);
		positions[i * 3 + 2] = float((i >> 2) & 1);
	}
	// Each row holds one face's two triangles as corner indices, and the pair shares a diagonal.
	// On z = 0, the triangles 0,2,1 and 1,2,3 share the edge from corner 1 (1, 0, 0) to corner 2
	// (0, 1, 0).
	int faces[12 * 3] = {
		0, 2, 1, 1, 2, 3, // z = 0
		4, 5, 6, 5, 7, 6, // z = 1
		0, 1, 4, 1, 5, 4, // y = 0
		2, 6, 3, 3, 6, 7, // y = 1
		0, 4, 2, 2, 4, 6, // x = 0
		1, 3, 5, 3, 7, 5, // x = 1
	};
	Model *model = new Model;
	Model::Node *node = new Model::Node;
	node->name = "Model";
	// Only positions and face indices are passed, for 12 triangles. The mesh gets no normals,
	// texture coordinates or colours.
	node->create_arrays(positions, faces, nullptr, nullptr, nullptr, nullptr, 12);
	model->add_node(node);
	// The caller owns the returned model, and the tests hold it in a unique_ptr.
	return model;
}

} // namespace

TEST(Collision, RaysMeetTrianglesOnEitherFaceEdgesIncluded)
{
	// The triangle lies in the plane z = 0. The barycentric u runs towards c1 and v towards c2, so
	// a point inside has u >= 0, v >= 0 and u + v <= 1.
	const glm::vec3 c0(0, 0, 0), c1(1, 0, 0), c2(0, 1, 0);
	struct Case {
		glm::vec3 origin, direction;
		bool hits;
		glm::vec3 at;
	} cases[] = {
		{{0, 0, -1}, {0, 0, 1}, true, {0, 0, 0}},          // a corner: u = v = 0
		{{0.25f, 0.25f, 2}, {0, 0, -4}, true, {0.25f, 0.25f, 0}}, // the back face, a long direction
		{{0.5f, 0.5f, -1}, {0, 0, 1}, true, {0.5f, 0.5f, 0}},   // on the edge u + v = 1
		{{0, 0, 0}, {0, 0, 1}, false, {}},                  // t = 0
		{{0, 0, 1}, {0, 0, 1}, false, {}},                  // behind
		{{-1, 0.5f, 0}, {1, 0, 0}, false, {}},              // parallel to the plane
		{{0.8f, 0.8f, -1}, {0, 0, 1}, false, {}},           // beyond the edge
		{{-0.1f, 0.5f, -1}, {0, 0, 1}, false, {}},          // u < 0
	};
	for (const Case &c : cases) {
		// The hit is seeded with -7 so that a miss can be checked for leaving it unwritten.
		glm::vec3 hit(-7.0f);
		EXPECT_EQ(cd::ray_collides(c.origin, c.direction, c0, c1, c2, hit), c.hits) << c.origin.x << "," << c.origin.y;
		if (c.hits) {
			EXPECT_NEAR(glm::length(hit - c.at), 0.0f, 1e-6);
		}
		else {
			EXPECT_EQ(hit, glm::vec3(-7.0f)) << "a miss writes nothing";
		}
	}
	// A NaN origin must give a miss. No comparison involving NaN can pass a range test, so nothing
	// else would reject it.
	float nan = std::numeric_limits<float>::quiet_NaN();
	glm::vec3 hit;
	EXPECT_FALSE(cd::ray_collides({nan, 0, -1}, {0, 0, 1}, c0, c1, c2, hit));
}

TEST(Collision, RectanglesTouchingCountAsColliding)
{
	// In the corner form, touching counts as colliding. The first case meets only at the shared
	// corner (10, 10) and still collides, while a 0.5 gap does not.
	struct Case {
		P a1, a2, b1, b2;
		bool collide;
	} corners[] = {
		{{0, 0}, {10, 10}, {10, 10}, {20, 20}, true},
		{{0, 0}, {10, 10}, {10.5f, 0}, {20, 10}, false},
		{{0, 0}, {10, 10}, {2, 2}, {3, 3}, true},
		{{0, 0}, {10, 10}, {0, 11}, {10, 20}, false},
		{{5, 11}, {6, 12}, {0, 0}, {10, 10}, false},
	};
	for (const Case &c : corners) {
		EXPECT_EQ(cd::box_box(c.a1, c.a2, c.b1, c.b2), c.collide) << c.b1.x << "," << c.b1.y;
	}
	struct Sized {
		P a;
		S as;
		P b;
		S bs;
		bool collide;
	} sized[] = {
		{{0, 0}, {10, 10}, {10, 0}, {5, 5}, true},
		{{0, 0}, {10, 10}, {10.01f, 0}, {5, 5}, false},
		{{20, 20}, {1, 1}, {0, 0}, {19.5f, 30}, false},
		{{0, 0}, {10, 10}, {3, -5}, {1, 5}, true},
	};
	for (const Sized &c : sized) {
		EXPECT_EQ(cd::box_box(c.a, c.as, c.b, c.bs), c.collide) << c.b.x << "," << c.b.y;
	}
}

namespace {

struct Segments_Case {
	P a1, a2, b1, b2;
	bool meet;
	P at;
};

const float nan_value = std::numeric_limits<float>::quiet_NaN();

// Parallel, collinear-overlapping, zero-length and NaN segments all count as not meeting. The only
// meetings are single crossing points that lie within both segments, ends included.
const Segments_Case segment_cases[] = {
	{{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, {1, 1}},
	{{0, 0}, {1, 1}, {1, 1}, {2, 0}, true, {1, 1}},       // touching ends
	{{0, 0}, {1, 0}, {0, 1}, {1, 1}, false, {0, 0}},      // parallel
	{{0, 0}, {2, 0}, {1, 0}, {3, 0}, false, {0, 0}},      // collinear and overlapping
	{{0, 0}, {0, 0}, {0, 0}, {0, 0}, false, {0, 0}},      // points
	{{0, 0}, {1, 1}, {0, 3}, {3, 0}, false, {0, 0}},      // would meet beyond a's end
	{{0, 0}, {4, 0}, {2, -1}, {2, 1}, true, {2, 0}},
	{{nan_value, 0}, {4, 0}, {2, -1}, {2, 1}, false, {0, 0}},
};

} // namespace

TEST(Collision, SegmentsMeetOnlyWhereBothReach)
{
	for (const Segments_Case &c : segment_cases) {
		// The point is seeded with -7 so that a miss can be checked for leaving the output alone.
		P at = {-7, -7};
		EXPECT_EQ(cd::line_line(&c.a1, &c.a2, &c.b1, &c.b2, &at), c.meet)
			<< c.a1.x << "," << c.a1.y << " " << c.b1.x << "," << c.b1.y;
		if (c.meet) {
			EXPECT_FLOAT_EQ(at.x, c.at.x);
			EXPECT_FLOAT_EQ(at.y, c.at.y);
		}
		else {
			EXPECT_EQ(at.x, -7.0f) << "untouched";
		}
		// A null output pointer must give the same verdict without writing anything.
		EXPECT_EQ(cd::line_line(&c.a1, &c.a2, &c.b1, &c.b2, nullptr), c.meet);
	}
}

TEST(Collision, DistanceFromAPointToASegment)
{
	// When the foot of the perpendicular falls outside the segment, the nearer end counts. (3, 1)
	// against (0, 0)-(2, 0) is measured to (2, 0), giving sqrt(1 + 1), and (1, 5) against (0,
	// 0)-(0, 2) is measured to (0, 2), giving sqrt(10).
	struct Case {
		P p, a, b;
		float distance;
	} cases[] = {
		{{1, 1}, {0, 0}, {2, 0}, 1},
		{{3, 1}, {0, 0}, {2, 0}, std::sqrt(2.0f)},
		{{0, 5}, {0, 0}, {0, 2}, 3},
		{{1, 5}, {0, 0}, {0, 2}, std::sqrt(10.0f)},
		{{2, 0}, {0, 0}, {2, 2}, std::sqrt(2.0f)},
		{{-4, 3}, {0, 0}, {0, 0}, 5},
	};
	for (const Case &c : cases) {
		// The perpendicular is a million units long: float precision is coarse.
		EXPECT_NEAR(cd::dist_point_line(c.p, c.a, c.b), c.distance, 1e-3) << c.p.x << "," << c.p.y;
	}
}

TEST(Collision, PointsInsideTheUnitCube)
{
	std::unique_ptr<Model> cube(unit_cube());
	glm::mat4 identity(1.0f);
	struct Case {
		glm::vec3 point;
		bool inside;
	} cases[] = {
		{{0.5f, 0.5f, 0.5f}, true}, // the ray meets the diagonal that two triangles share
		{{0.5f, 0.5f, 0.25f}, true},
		{{2, 0.5f, 0.5f}, false},
		{{-1, 0.5f, 0.5f}, false}, // two crossings
		{{0.5f, 2, 0.5f}, false},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(cd::model_point(cube.get(), identity, c.point), c.inside) << c.point.x << "," << c.point.z;
	}
	// The matrix places the model in the world. Translating by 10 along x moves the cube to x from
	// 10 to 11, so 10.5 is inside it and 0.5 is not.
	glm::mat4 moved = glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0));
	EXPECT_TRUE(cd::model_point(cube.get(), moved, {10.5f, 0.5f, 0.5f}));
	EXPECT_FALSE(cd::model_point(cube.get(), moved, {0.5f, 0.5f, 0.5f}));
	Model empty;
	// A model without nodes contains no point.
	EXPECT_FALSE(cd::model_point(&empty, identity, {0, 0, 0}));
}

TEST(Collision, SegmentsAgainstTheUnitCube)
{
	std::unique_ptr<Model> cube(unit_cube());
	glm::mat4 identity(1.0f);
	glm::vec3 hit;
	// The segment enters the face x = 0 at (0, 0.5, 0.5), and that crossing is written to hit.
	EXPECT_TRUE(cd::model_line_segment(cube.get(), identity, {-1, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, hit));
	EXPECT_NEAR(glm::length(hit - glm::vec3(0, 0.5f, 0.5f)), 0.0f, 1e-5);
	EXPECT_FALSE(cd::model_line_segment(cube.get(), identity, {-3, 0.5f, 0.5f}, {-2, 0.5f, 0.5f}, hit))
		<< "the face lies beyond the segment's end";
	EXPECT_TRUE(cd::model_line_segment(cube.get(), identity, {0.2f, 0.5f, 0.5f}, {0.8f, 0.5f, 0.5f}, hit))
		<< "wholly inside: no crossing, the inside test";
	// This segment runs diagonally away from the cube and never reaches it.
	EXPECT_FALSE(cd::model_line_segment(cube.get(), identity, {2, 2, 2}, {3, 3, 3}, hit));
}
