/*
 * Exercises a loaded model without drawing it. It poses the bind pose, steps each animation on the
 * clock, and then reads the precalculated poses. read_pose reads every vertex of each pose, so a
 * buffer that is too short shows up. read_and_pose keeps the served archive alive for as long as
 * the model is read from it.
 */
#include "pose_model.h"

#include <algorithm>
#include <vector>

#include "assets/model_internal.h"
#include "harness.h"
#include "images_support.h"
#include "qel/core/error.h"

using namespace qel;
using gfx::Model;

namespace fuzz {

namespace {

void read_pose(Model &model, const float *vertices)
{
	Model::Node *mesh = model.mesh_node();
	if (vertices && mesh) {
		// This reads 12 floats per vertex of the mesh node. Nothing is read when there is no pose
		// or no mesh.
		touch(vertices, size_t(mesh->num_vertices) * 12 * sizeof(float));
	}
}

} // namespace

void pose_model(Model &model)
{
	read_pose(model, model.calc_frame("", 0));
	std::vector<std::string> names;
	for (auto &entry : model.instance->animations) {
		names.push_back(entry.first);
	}
	for (const std::string &name : names) {
		model.set_animation(name);
		model.start();
		int frames = gfx::model_internal::frame_count(model.get_animation(name));
		// The ticks run from -1 to frames, one step outside the animation at each end, capped
		// below 16 so long animations stay cheap. Whatever tick is asked for, the current frame
		// must stay within 0..max(frames-1, 0).
		for (int tick = -1; tick <= frames && tick < 16; tick++) {
			read_pose(model, model.calc_frame(name, tick));
			Model::update_all();
			require(model.get_current_frame() >= 0 && model.get_current_frame() <= std::max(frames - 1, 0));
		}
		model.stop();
	}
	model.precalculate_animations(30);
	for (const std::string &name : names) {
		read_pose(model, model.calc_frame(name, 0));
		// Tick 1000 lies far past the end of any precalculated animation.
		read_pose(model, model.calc_frame(name, 1000));
	}
}

void read_and_pose(const std::vector<test::Zok_Member> &files, const std::string &name)
{
	try {
		// An input whose names no archive can hold reaches no reader.
		test::Served_Data served(files);
		Model model(name, false);
		pose_model(model);
	}
	catch (util::Error &) {
	}
}

} // namespace fuzz
