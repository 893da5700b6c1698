#ifndef QEL_ASSETS_CD_H
#define QEL_ASSETS_CD_H

#include "qel/core/types.h"

namespace qel {
namespace cd {

// Whether segments a1-a2 and b1-b2 meet (touching ends count; parallel and
// collinear segments never do), and where, into out unless it is null.
bool line_line(const util::Point<float> *a1, const util::Point<float> *a2, const util::Point<float> *b1,
	const util::Point<float> *b2, util::Point<float> *out);

} // namespace cd
} // namespace qel

#endif
