// Collision tests of segments.
#include "qel/assets/cd.h"

namespace qel {
namespace cd {

bool line_line(const util::Point<float> *a1, const util::Point<float> *a2, const util::Point<float> *b1,
	const util::Point<float> *b2, util::Point<float> *out)
{
	float denominator = (b2->y - b1->y) * (a2->x - a1->x) - (b2->x - b1->x) * (a2->y - a1->y);
	// Parallel or collinear: refused here rather than through infinite or
	// undefined parameters below.
	if (denominator == 0.0f) {
		return false;
	}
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

} // namespace cd
} // namespace qel
