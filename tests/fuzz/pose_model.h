#ifndef QEL_FUZZ_POSE_MODEL_H
#define QEL_FUZZ_POSE_MODEL_H

#include <string>
#include <vector>

#include "qel/assets/model.h"
#include "zok_writer.h"

namespace fuzz {

// What a game does with a model it read, short of drawing: its bind pose,
// and every animation set posed tick by tick, on the clock and
// precalculated; every posed vertex is read.
void pose_model(qel::gfx::Model &model);

// The files served as the engine's archive, and the model of that name
// (below "gfx/models/") read through it and posed; bad files answer the
// engine's errors.
void read_and_pose(const std::vector<test::Zok_Member> &files, const std::string &name);

} // namespace fuzz

#endif
