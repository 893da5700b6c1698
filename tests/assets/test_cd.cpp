// Segment intersection.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qel/assets/cd.h"

using qel::util::Point;

namespace {

struct Segments_Case {
	Point<float> a1, a2, b1, b2;
	bool meet;
	Point<float> at;
};

const float nan_value = std::numeric_limits<float>::quiet_NaN();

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
		Point<float> at = {-7, -7};
		EXPECT_EQ(qel::cd::line_line(&c.a1, &c.a2, &c.b1, &c.b2, &at), c.meet)
			<< c.a1.x << "," << c.a1.y << " " << c.b1.x << "," << c.b1.y;
		if (c.meet) {
			EXPECT_FLOAT_EQ(at.x, c.at.x);
			EXPECT_FLOAT_EQ(at.y, c.at.y);
		}
		else {
			EXPECT_EQ(at.x, -7.0f) << "untouched";
		}
		EXPECT_EQ(qel::cd::line_line(&c.a1, &c.a2, &c.b1, &c.b2, nullptr), c.meet);
	}
}
