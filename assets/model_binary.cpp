// The engine's binary model form "kfx ", written and read.
#include <algorithm>
#include <cstring>
#include <memory>

#include "assets/model_internal.h"
#include "qel/assets/model.h"
#include "qel/core/error.h"
#include "qel/core/libutil.h"
#include "qel/core/strings.h"
#include "qel/gfx/image.h"

namespace qel {
namespace gfx {

namespace {

// Smallest records in bytes, which bound the counts a file can hold.
constexpr int64_t min_frame_bytes = 4 + 4 + 64 + 4 + 4 + 4 + 4;
// A set needs at least its name length and bone count; a frame needs at least its name length,
// child count, 64-byte matrix and four more 4-byte counts, 88 bytes.
constexpr int64_t min_set_bytes = 4 + 4;
// A bone needs at least its name length and its frame count.
constexpr int64_t min_bone_bytes = 4 + 4;

[[noreturn]] void cut_short()
{
	throw util::LoadError("Binary model is cut short");
}

// Reads four bytes as a little-endian value, and a short read ends the load with a LoadError.
// Stored values above INT_MAX come back negative, and read_count and read_index refuse them.
int read_int(SDL_RWops *file)
{
	Uint32 value;
	if (SDL_RWread(file, &value, 4, 1) != 1) {
		cut_short();
	}
	return int(SDL_SwapLE32(value));
}

// A count of items of at least bytes_each bytes that the rest of the file holds.
int read_count(SDL_RWops *file, int64_t bytes_each)
{
	int n = read_int(file);
	// Example: 10 vertices of 48 bytes need 480 bytes still unread, or the count is refused. When
	// the stream cannot tell its size, every non-negative count passes.
	if (n < 0 || int64_t(n) * bytes_each > model_internal::bytes_left(file)) {
		throw util::LoadError(util::string_printf("Impossible count %d in binary model", n));
	}
	return n;
}

// Accepts low up to below - 1 only, so read_index(file, -1, 3) takes -1, 0, 1 or 2.
int read_index(SDL_RWops *file, int low, int below)
{
	int i = read_int(file);
	if (i < low || i >= below) {
		throw util::LoadError(util::string_printf("Index %d out of range in binary model", i));
	}
	return i;
}

void read_floats(SDL_RWops *file, float *out, size_t count)
{
	// Reads all floats raw and then swaps each one to host order through a Uint32 copy. With count
	// 0 nothing is read, so out may be null.
	if (count > 0 && SDL_RWread(file, out, 4, count) != count) {
		cut_short();
	}
	for (size_t i = 0; i < count; i++) {
		Uint32 bits;
		memcpy(&bits, out + i, 4);
		bits = SDL_SwapLE32(bits);
		memcpy(out + i, &bits, 4);
	}
}

void write_int(SDL_RWops *file, int value)
{
	SDL_WriteLE32(file, Uint32(value));
}

void write_floats(SDL_RWops *file, const float *values, size_t count)
{
	// The swap goes into a separate buffer, so the caller's floats stay unchanged, and all of them
	// are then written in one call.
	std::vector<Uint32> bits(count);
	for (size_t i = 0; i < count; i++) {
		memcpy(&bits[i], values + i, 4);
		bits[i] = SDL_SwapLE32(bits[i]);
	}
	if (count > 0) {
		SDL_RWwrite(file, bits.data(), 4, count);
	}
}

// Every bone of every set, sets and bones in name order.
std::vector<Model::Bone *> model_bones(Model::Instance *instance)
{
	// A bone is saved as its position in this list, so the writer and the reader must build it
	// from the same sets.
	std::vector<Model::Bone *> bones;
	for (auto &set : instance->animations) {
		for (auto &bone : set.second->bones) {
			bones.push_back(bone.second);
		}
	}
	return bones;
}

// An item not in the list gets 0, the same as the first entry.
template <typename T> int position_of(const std::vector<T *> &list, T *item)
{
	auto found = std::find(list.begin(), list.end(), item);
	return found == list.end() ? 0 : int(found - list.begin());
}

} // namespace

void Model::write_string(SDL_RWops *file, const std::string &text)
{
	// A 4-byte length comes first, then the bytes with no terminator.
	write_int(file, int(text.size()));
	for (char c : text) {
		util::SDL_fputc(static_cast<unsigned char>(c), file);
	}
}

std::string Model::read_string(SDL_RWops *file)
{
	// The length may not exceed the bytes left. NUL bytes read are then dropped, so a stored
	// "a\0b" comes back as "ab".
	int length = read_count(file, 1);
	std::string bytes(size_t(length), '\0');
	if (length > 0 && SDL_RWread(file, &bytes[0], 1, size_t(length)) != size_t(length)) {
		cut_short();
	}
	bytes.erase(std::remove(bytes.begin(), bytes.end(), '\0'), bytes.end());
	return bytes;
}

void Model::write_matrix(SDL_RWops *file, glm::mat4 &matrix)
{
	// Writes 16 floats in glm's column order, starting at m[0][0].
	write_floats(file, &matrix[0][0], 16);
}

glm::mat4 Model::read_matrix(SDL_RWops *file)
{
	glm::mat4 m(1.0f);
	read_floats(file, &m[0][0], 16);
	return m;
}

// Layout: the 4-byte tag, the sets, the top frames each with its children nested inside, then
// ticks per second. Only a failed open returns false.
bool Model::save_binary_model(const std::string &path)
{
	SDL_RWops *file = SDL_RWFromFile(path.c_str(), "wb");
	if (!file) {
		return false;
	}
	for (char c : std::string("kfx ")) {
		util::SDL_fputc(c, file);
	}
	write_int(file, int(instance->animations.size()));
	for (auto &set : instance->animations) {
		save_binary_animation(file, set.second);
	}
	write_int(file, int(frames.size()));
	for (Node *node : frames) {
		save_binary_frame(file, node);
	}
	write_int(file, instance->ticks_per_second);
	SDL_RWclose(file);
	return true;
}

void Model::save_binary_animation(SDL_RWops *file, Animation *set)
{
	// For each set: its name and bone count, then for each bone its name, frame count and one
	// matrix per frame.
	write_string(file, set->name);
	write_int(file, int(set->bones.size()));
	for (auto &entry : set->bones) {
		Bone *bone = entry.second;
		write_string(file, bone->name);
		write_int(file, int(bone->frames.size()));
		for (glm::mat4 &m : bone->frames) {
			write_matrix(file, m);
		}
	}
}

void Model::save_binary_frame(SDL_RWops *file, Node *node)
{
	// The children follow the name and child count, before this frame's own matrix and mesh, and
	// read_binary_frame reads in the same order.
	write_string(file, node->name);
	write_int(file, int(node->children.size()));
	for (Node *child : node->children) {
		save_binary_frame(file, child);
	}
	write_matrix(file, node->transform);
	write_int(file, node->num_vertices);
	// Writes 12 floats per vertex.
	write_floats(file, node->vertices, size_t(node->num_vertices) * 12);
	write_int(file, int(node->textures.size()));
	for (Image *image : node->textures) {
		write_string(file, image->filename);
	}
	write_int(file, node->num_triangles);
	// Material indices are written only when there are textures, one per triangle, and -1 for each
	// triangle when the node has no materials array.
	if (!node->textures.empty()) {
		for (int t = 0; t < node->num_triangles; t++) {
			write_int(file, node->materials ? node->materials[t] : -1);
		}
	}
	write_int(file, int(node->weights.size()));
	for (Weights *set : node->weights) {
		write_string(file, set->name);
		write_floats(file, set->weights, size_t(node->num_vertices));
		write_matrix(file, set->offset);
	}
	std::vector<Bone *> bones = model_bones(instance);
	static const Influence none;
	// Each vertex lists its weight sets and its bones as indices. A node without an influence
	// array writes two zero counts per vertex.
	for (int v = 0; v < node->num_vertices; v++) {
		const Influence &influence = node->influences ? node->influences[v] : none;
		write_int(file, int(influence.weights.size()));
		for (Weights *set : influence.weights) {
			write_int(file, position_of(node->weights, set));
		}
		write_int(file, int(influence.bones.size()));
		for (Bone *bone : influence.bones) {
			write_int(file, position_of(bones, bone));
		}
	}
}

// Reads no tag, so the stream must already be past the four bytes save_binary_model writes first.
// Sets are read before frames, so model_bones finds every bone when the frames' influences are
// resolved.
void Model::read_binary_model(SDL_RWops *file)
{
	int set_count = read_count(file, min_set_bytes);
	for (int s = 0; s < set_count; s++) {
		Animation *set = read_binary_animation(file);
		Animation *&slot = instance->animations[set->name];
		// A set with a name already loaded replaces the old one, which is destroyed.
		if (slot) {
			destroy(slot);
		}
		slot = set;
	}
	int frame_count = read_count(file, min_frame_bytes);
	// Top frames are added after any frames already held.
	for (int f = 0; f < frame_count; f++) {
		Node *node = read_binary_frame(file);
		node->parent = nullptr;
		frames.push_back(node);
	}
	instance->ticks_per_second = read_int(file);
}

Model::Animation *Model::read_binary_animation(SDL_RWops *file)
{
	Animation *set = new Animation;
	// On any throw the part-built set is destroyed and the error passed on.
	try {
		set->name = read_string(file);
		int bone_count = read_count(file, min_bone_bytes);
		for (int b = 0; b < bone_count; b++) {
			// The bone stays owned here until it is in the map, so a throw while reading it frees
			// it.
			std::unique_ptr<Bone> bone(new Bone);
			bone->name = read_string(file);
			// 64 bytes per matrix bound the frame count.
			int frame_count = read_count(file, 64);
			bone->frames.resize(size_t(frame_count));
			for (glm::mat4 &m : bone->frames) {
				m = read_matrix(file);
			}
			// A second bone of the same name deletes the first one. For a new name the slot is
			// null, and delete does nothing.
			Bone *&slot = set->bones[bone->name];
			delete slot;
			slot = bone.release();
		}
	}
	catch (...) {
		destroy(set);
		throw;
	}
	return set;
}

Model::Node *Model::read_binary_frame(SDL_RWops *file, int depth)
{
	// depth grows by one per nesting level, and the limit keeps a crafted file from recursing
	// without end.
	if (depth > model_internal::max_frame_depth) {
		throw util::LoadError(util::string_printf("Frames nested deeper than %d in binary model",
			model_internal::max_frame_depth));
	}
	Node *node = new Node;
	try {
		node->name = read_string(file);
		int child_count = read_count(file, min_frame_bytes);
		for (int c = 0; c < child_count; c++) {
			Node *child = read_binary_frame(file, depth + 1);
			child->parent = node;
			node->children.push_back(child);
		}
		node->transform = read_matrix(file);

		// 48 bytes per vertex, 12 floats each.
		int vertex_count = read_count(file, 48);
		// Every three vertices form one triangle, so 36 vertices must come with exactly 12
		// triangles, checked below.
		if (vertex_count % 3 != 0) {
			throw util::LoadError(util::string_printf("Vertex count %d in binary model is not a multiple of 3", vertex_count));
		}
		size_t floats = size_t(vertex_count) * 12;
		node->num_vertices = vertex_count;
		if (vertex_count > 0) {
			node->vertices = new float[floats];
			node->animated_vertices = new float[floats];
			node->influences = new Influence[size_t(vertex_count)];
		}
		read_floats(file, node->vertices, floats);
		// The bounds grow from the first three floats of each 12-float vertex.
		for (size_t i = 0; i < floats; i += 12) {
			for (int axis = 0; axis < 3; axis++) {
				node->min[axis] = std::min(node->min[axis], node->vertices[i + axis]);
				node->max[axis] = std::max(node->max[axis], node->vertices[i + axis]);
			}
		}
		// animated_vertices starts equal to vertices.
		std::copy(node->vertices, node->vertices + floats, node->animated_vertices);

		int texture_count = read_count(file, 4);
		for (int t = 0; t < texture_count; t++) {
			node->textures.push_back(new Image(read_string(file), true));
		}
		node->num_triangles = read_int(file);
		// The product is formed in 64 bits, so a huge triangle count cannot wrap around to match.
		if (int64_t(node->num_triangles) * 3 != vertex_count) {
			throw util::LoadError(util::string_printf("Triangle count %d in binary model does not match %d vertices",
				node->num_triangles, vertex_count));
		}
		// -1 is accepted as untextured; the other values run up to the last texture index.
		if (texture_count > 0) {
			node->materials = new int[size_t(node->num_triangles)];
			for (int t = 0; t < node->num_triangles; t++) {
				node->materials[t] = read_index(file, -1, texture_count);
			}
		}

		// Each set is at least a name length, one float per vertex and a 64-byte matrix.
		int weight_count = read_count(file, 4 + 4 * int64_t(vertex_count) + 64);
		for (int w = 0; w < weight_count; w++) {
			std::unique_ptr<Weights> set(new Weights);
			set->name = read_string(file);
			// A vertexless set keeps a null array, and read_floats then reads nothing.
			set->weights = vertex_count > 0 ? new float[size_t(vertex_count)] : nullptr;
			read_floats(file, set->weights, size_t(vertex_count));
			set->offset = read_matrix(file);
			node->weights.push_back(set.release());
		}

		// Indices refer to every bone of every set read so far, in model_bones order.
		std::vector<Bone *> bones = model_bones(instance);
		for (int v = 0; v < vertex_count; v++) {
			Influence &influence = node->influences[v];
			int w = read_count(file, 4);
			influence.weights.reserve(size_t(w));
			for (int k = 0; k < w; k++) {
				influence.weights.push_back(node->weights[size_t(read_index(file, 0, weight_count))]);
			}
			// The writer gives 0 for a bone it cannot find, also when there
			// are none: that entry is empty.
			int b = read_count(file, 4);
			influence.bones.reserve(size_t(b));
			for (int k = 0; k < b; k++) {
				// With no bones, only index 0 is taken, and it is stored as a null bone.
				int i = bones.empty() ? read_index(file, 0, 1) : read_index(file, 0, int(bones.size()));
				influence.bones.push_back(bones.empty() ? nullptr : bones[size_t(i)]);
			}
		}
	}
	catch (...) {
		destroy(node);
		throw;
	}
	return node;
}

} // namespace gfx
} // namespace qel
