// The animation clock of loaded models, posing bones, skinning and precalculation.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "assets/model_internal.h"
#include "qel/assets/model.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"

namespace qel {
namespace gfx {

using model_internal::frame_count;
using model_internal::tick_length;

namespace {

// Each vertex's bones become the set's bones of its weight sets' names.
void bind_bones(Model::Node *node, Model::Animation *set)
{
	// Builds a bones list parallel to each vertex's weights list, with null where the set has no
	// bone of that name; skin skips those entries.
	for (int v = 0; v < node->num_vertices; v++) {
		Model::Influence &influence = node->influences[v];
		influence.bones.clear();
		influence.bones.reserve(influence.weights.size());
		for (Model::Weights *weights : influence.weights) {
			auto bone = set->bones.find(weights->name);
			influence.bones.push_back(bone == set->bones.end() ? nullptr : bone->second);
		}
	}
}

inline glm::vec3 normalized(glm::vec3 v)
{
	float squared = glm::dot(v, v);
	// A zero vector comes back unchanged rather than as NaN.
	return squared > 0.0f ? v * (1.0f / std::sqrt(squared)) : v;
}

Model::Node *root_of(Model::Node *node)
{
	while (node->parent) {
		node = node->parent;
	}
	return node;
}

} // namespace

void Model::static_start()
{
	loaded_models.clear();
}

void Model::update_all()
{
	// Milliseconds per logic tick, with the rate kept at least 1. Example: 60 gives 16.
	int step = 1000 / std::max(1, quarn::logic_rate);
	// A callback may delete models: walk a copy and skip entries gone since.
	std::map<std::string, Instance *> models = loaded_models;
	for (auto &entry : models) {
		auto live = loaded_models.find(entry.first);
		// Also skipped when the name now belongs to a different instance.
		if (live == loaded_models.end() || live->second != entry.second) {
			continue;
		}
		Instance *in = entry.second;
		if (!in->started) {
			continue;
		}
		auto found = in->animations.find(in->current_animation);
		Animation *set = found == in->animations.end() ? nullptr : found->second;
		// The loop's length in milliseconds, taken in 64 bits so the product cannot overflow.
		int64_t length = set ? int64_t(tick_length(in)) * frame_count(set) : 0;
		// Wraps elapsed by the loop length before the step could overflow it, keeping its phase.
		if (in->elapsed > INT_MAX - step) {
			in->elapsed = length > 0 ? int(in->elapsed % length) : 0;
		}
		in->elapsed += step;
		// Without a callback, elapsed just keeps growing, and get_current_frame takes it modulo
		// the frame count.
		if (!set || set->bones.empty() || !in->callback || in->elapsed < length) {
			continue;
		}
		void (*callback)(void *) = in->callback;
		void *data = in->callback_data;
		in->callback = nullptr;
		// The callback is cleared before it runs, so it fires once and may set a new one. Example:
		// 10 frames of 33 ms give length 330, and elapsed 320 + 16 = 336 fires it and leaves 6.
		in->elapsed = length > 0 ? int(in->elapsed % length) : 0;
		callback(data);
	}
}

void Model::set_animation(const std::string &name, void (*callback)(void *), void *data)
{
	// An unknown name changes nothing, while an empty name is taken and selects the bind pose.
	// Bones are rebound only when the name changes, and elapsed is kept.
	if (name != instance->current_animation && !name.empty()) {
		Animation *set = get_animation(name);
		if (!set) {
			return;
		}
		Node *node = mesh_node();
		if (node && node->influences) {
			bind_bones(node, set);
		}
	}
	instance->current_animation = name;
	instance->callback = callback;
	instance->callback_data = data;
}

Model::Animation *Model::get_animation(const std::string &name)
{
	auto found = instance->animations.find(name);
	return found == instance->animations.end() ? nullptr : found->second;
}

std::string Model::get_current_animation()
{
	return instance->current_animation;
}

int Model::get_current_frame()
{
	if (instance->current_animation.empty()) {
		return 0;
	}
	Animation *set = get_animation(instance->current_animation);
	if (!set) {
		// Returns -1 when the current name has no set.
		return -1;
	}
	int frames = frame_count(set);
	if (frames == 0) {
		return 0;
	}
	// Example: elapsed 100 ms with 33 ms ticks gives tick 3, wrapped by the frame count.
	return (instance->elapsed / tick_length(instance)) % frames;
}

void Model::start()
{
	// Only a model whose current name has a set starts its clock.
	if (get_animation(instance->current_animation)) {
		instance->started = true;
	}
}

void Model::stop()
{
	instance->started = false;
}

void Model::reset()
{
	instance->elapsed = 0;
}

void Model::Node::animate(Animation *set, int tick, glm::mat4 *parent_matrix)
{
	// A node without a bone of its name passes its parent's matrix straight on to its children.
	glm::mat4 *matrix = parent_matrix;
	auto found = set->bones.find(name);
	if (found != set->bones.end()) {
		Bone *bone = found->second;
		if (bone->frames.empty()) {
			bone->combined = *parent_matrix;
		}
		else {
			int last = int(bone->frames.size()) - 1;
			// The tick is clamped to the bone's frames, so a short bone holds its last pose.
			bone->combined = *parent_matrix * bone->frames[size_t(std::min(std::max(tick, 0), last))];
		}
		matrix = &bone->combined;
	}
	for (Node *child : children) {
		child->animate(set, tick, matrix);
	}
}

// Floats 0 to 5 of every vertex of out, from the bind pose weighed by the
// bones as last posed and placed by the root's transform.
void Model::skin(Node *node, Animation *set, int tick, float *out)
{
	// Without an "Armature" node, the bones keep the matrices from whatever last posed them.
	if (Node *armature = find("Armature")) {
		glm::mat4 identity(1.0f);
		armature->animate(set, tick, &identity);
	}
	for (Weights *weights : node->weights) {
		// The bones have just moved, so each set's cached skin matrix is recomputed on first use
		// in this call.
		weights->skin_bone = nullptr;
	}
	const glm::mat4 &root = root_of(node)->transform;
	// An empty influence for a node with no influences, so every vertex keeps its bind pose.
	static const Influence none;
	for (int v = 0; v < node->num_vertices; v++) {
		const float *in = node->vertices + size_t(v) * 12;
		glm::vec4 p(in[0], in[1], in[2], 1.0f);
		glm::vec4 n(in[3], in[4], in[5], 0.0f);
		glm::vec4 position(0.0f), normal(0.0f);
		const Influence &influence = node->influences ? node->influences[v] : none;
		// Before bind_bones has run, bones is empty, and the vertex gets no bone.
		size_t entries = std::min(influence.weights.size(), influence.bones.size());
		for (size_t k = 0; k < entries; k++) {
			Weights *weights = influence.weights[k];
			Bone *bone = influence.bones[k];
			if (!bone) {
				continue;
			}
			if (weights->skin_bone != bone) {
				// combined times offset is computed once for each set per call and reused for
				// every vertex it weighs.
				weights->skin = bone->combined * weights->offset;
				weights->skin_bone = bone;
			}
			// M (p, 1) and M (n, 0) by columns, which the compiler keeps in registers.
			const glm::mat4 &m = weights->skin;
			float w = weights->weights[v];
			position += w * (m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3]);
			normal += w * (m[0] * n.x + m[1] * n.y + m[2] * n.z);
		}
		// A vertex that no bone weighs keeps its bind pose.
		if (position.w != 0.0f) {
			// Each matrix keeps w = 1, so position.w is the total weight, and dividing by it
			// rescales weights that do not sum to 1: two weights of 0.3 give w 0.6. The normal is
			// not divided, but it is normalized below.
			position = glm::vec4(glm::vec3(position) / position.w, 1.0f);
		}
		else {
			position = p;
			normal = n;
		}
		// The root's transform places the position as a point and turns the normal as a direction.
		// Floats 6-11 are left as the caller filled them.
		glm::vec4 placed = root[0] * position.x + root[1] * position.y + root[2] * position.z + root[3];
		glm::vec3 turned = normalized(glm::vec3(root[0] * normal.x + root[1] * normal.y + root[2] * normal.z));
		float *o = out + size_t(v) * 12;
		o[0] = placed.x;
		o[1] = placed.y;
		o[2] = placed.z;
		o[3] = turned.x;
		o[4] = turned.y;
		o[5] = turned.z;
	}
}

float *Model::calc_frame(const std::string &name, int tick)
{
	Node *node = mesh_node();
	if (!node) {
		return nullptr;
	}
	Animation *set = name.empty() ? nullptr : get_animation(name);
	if (set && set->precalculated) {
		auto arrays = precalculated_frames.find(name);
		if (arrays != precalculated_frames.end() && !arrays->second.empty()) {
			double ratio = double(set->rate) / model_internal::ticks_per_second(instance);
			int last = int(arrays->second.size()) - 1;
			// The stored poses run at the set's rate, so the tick is rescaled. Example: rate 60
			// with 30 ticks per second gives ratio 2, and tick 5 picks pose 10, clamped to the
			// last one.
			int i = int(float(tick * ratio));
			return arrays->second[size_t(std::min(std::max(i, 0), last))];
		}
	}
	// This shared buffer is overwritten by the next calc_frame call.
	float *out = node->animated_vertices;
	if (instance->animations.empty()) {
		// With no animations at all, the records are returned as create_arrays left them, without
		// the root's transform.
		return out;
	}
	if (name.empty()) {
		// An empty name gives the bind pose placed by the root's transform.
		const glm::mat4 &root = root_of(node)->transform;
		for (int v = 0; v < node->num_vertices; v++) {
			const float *in = node->vertices + size_t(v) * 12;
			glm::vec3 placed = glm::vec3(root * glm::vec4(in[0], in[1], in[2], 1.0f));
			glm::vec3 turned = normalized(glm::vec3(root * glm::vec4(in[3], in[4], in[5], 0.0f)));
			float *o = out + size_t(v) * 12;
			memcpy(o, &placed[0], 3 * sizeof(float));
			memcpy(o + 3, &turned[0], 3 * sizeof(float));
		}
		return out;
	}
	if (!set) {
		util::errormsg("Animation %s not found in model!\n", name.c_str());
		// Collision code reads a null result as no collision.
		return nullptr;
	}
	skin(node, set, tick, out);
	return out;
}

void Model::precalculate_animation(const std::string &name, int rate)
{
	Node *node = mesh_node();
	Animation *set = get_animation(name);
	if (!node || !set || rate <= 0) {
		return;
	}
	int tps = model_internal::ticks_per_second(instance);
	// Example: 10 frames at rate 60 with 30 ticks per second give 20 poses, step 0.5, and pose 3
	// skinned at tick 1.
	long double frames = static_cast<long double>(frame_count(set)) * rate / tps;
	int n = frames >= INT_MAX ? INT_MAX : int(frames);
	if (n <= 0) {
		return;
	}

	// Another set than the current one is posed with its own bones; the
	// current set's come back afterwards.
	std::vector<std::vector<Bone *>> saved;
	bool other = name != instance->current_animation && node->influences;
	if (other) {
		for (int v = 0; v < node->num_vertices; v++) {
			saved.push_back(node->influences[v].bones);
		}
		bind_bones(node, set);
	}
	// Owned by unique_ptr until kept, so an exception during skinning frees the poses built so
	// far.
	std::vector<std::unique_ptr<float[]>> arrays;
	size_t floats = size_t(node->num_vertices) * 12;
	float step = float(tps) / float(rate);
	for (int i = 0; i < n; i++) {
		arrays.emplace_back(new float[floats]);
		if (floats > 0) {
			// Starts each pose as a copy of the bind records, so floats 6-11 are filled before
			// skin writes 0-5.
			memcpy(arrays.back().get(), node->vertices, floats * sizeof(float));
		}
		skin(node, set, int(float(i) * step), arrays.back().get());
	}
	if (other) {
		for (int v = 0; v < node->num_vertices; v++) {
			node->influences[v].bones = saved[size_t(v)];
		}
	}

	// Replaces any poses stored under this name before, and the stored rate feeds calc_frame's
	// ratio.
	std::vector<float *> &kept = precalculated_frames[name];
	for (float *array : kept) {
		delete[] array;
	}
	kept.clear();
	for (auto &array : arrays) {
		kept.push_back(array.release());
	}
	set->rate = rate;
	set->precalculated = true;
}

void Model::precalculate_animations(int rate)
{
	for (auto &entry : instance->animations) {
		std::string name = entry.first;
		// Makes each set current in turn, so afterwards the last set in map order is current and
		// its callback is cleared.
		set_animation(name, nullptr, nullptr);
		precalculate_animation(name, rate);
	}
}

} // namespace gfx
} // namespace qel
