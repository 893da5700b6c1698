// Model records, their aligned storage, opening a model file and the tree.
#include "qel/assets/model.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "assets/model_internal.h"
#include "qel/core/error.h"
#include "qel/core/libutil.h"
#include "qel/gfx/image.h"

namespace qel {
namespace gfx {

// Maps a loaded name to the instance holding its animation state. read fills it, and ~Model
// removes every entry for its own instance.
std::map<std::string, Model::Instance *> Model::loaded_models;

namespace model_internal {

void *aligned_malloc(size_t size)
{
	if (size == 0) {
		return nullptr;
	}
	// The block is raw + 16 rounded down to 16, so it never ends past raw + 16 + size. Example:
	// raw 1000 gives block 1008, with raw stored at 1000; raw 1008 gives block 1024. The pointer's
	// room below the block relies on malloc aligning to at least a pointer's size.
	void *raw = malloc(size + 16);
	if (!raw) {
		return nullptr;
	}
	uintptr_t block = (reinterpret_cast<uintptr_t>(raw) + 16) & ~uintptr_t(15);
	reinterpret_cast<void **>(block)[-1] = raw;
	return reinterpret_cast<void *>(block);
}

void aligned_free(void *block)
{
	if (block) {
		free(static_cast<void **>(block)[-1]);
	}
}

int64_t bytes_left(SDL_RWops *file)
{
	Sint64 size = SDL_RWsize(file);
	Sint64 position = SDL_RWtell(file);
	if (size < 0 || position < 0) {
		// An unknown size or position gives INT64_MAX, so any "enough bytes left" check passes.
		return INT64_MAX;
	}
	return size > position ? size - position : 0;
}

int frame_count(const Model::Animation *set)
{
	if (!set || set->bones.empty()) {
		return 0;
	}
	// Takes the frame count of the first bone in the map, on the premise that every bone has as
	// many frames.
	return int(set->bones.begin()->second->frames.size());
}

int ticks_per_second(const Model::Instance *instance)
{
	// Kept at least 1, since tick_length divides by it.
	return instance->ticks_per_second < 1 ? 1 : instance->ticks_per_second;
}

int tick_length(const Model::Instance *instance)
{
	// Milliseconds per tick, at least 1. Example: 30 ticks per second give 33, and 2000 give 0,
	// raised to 1.
	int length = 1000 / ticks_per_second(instance);
	return length < 1 ? 1 : length;
}

} // namespace model_internal

namespace {

// The class operators must never hand null to a constructor.
void *new_aligned(size_t size)
{
	// aligned_malloc also returns null for a zero size, so such a request throws too.
	void *block = model_internal::aligned_malloc(size);
	if (!block) {
		throw util::MemoryError("out of memory for a model record");
	}
	return block;
}

} // namespace

void *Model::Node::operator new(size_t size)
{
	return new_aligned(size);
}

void Model::Node::operator delete(void *block)
{
	model_internal::aligned_free(block);
}

void *Model::Weights::operator new(size_t size)
{
	return new_aligned(size);
}

void Model::Weights::operator delete(void *block)
{
	model_internal::aligned_free(block);
}

void *Model::Bone::operator new(size_t size)
{
	return new_aligned(size);
}

void Model::Bone::operator delete(void *block)
{
	model_internal::aligned_free(block);
}

// offset and skin start as identity matrices; skin_bone null means skin has not been computed.
Model::Weights::Weights() : weights(nullptr), offset(1.0f), skin(1.0f), skin_bone(nullptr)
{
}

Model::Weights::~Weights()
{
	delete[] weights;
}

Model::Bone::Bone() : combined(1.0f)
{
}

Model::Node::Node()
	: parent(nullptr), transform(1.0f), vertices(nullptr), animated_vertices(nullptr), materials(nullptr),
	  num_triangles(0), num_vertices(0), influences(nullptr)
{
	for (int i = 0; i < 3; i++) {
		// Inverted bounds, so that the first vertex set against them sets both.
		min[i] = FLT_MAX;
		max[i] = -FLT_MAX;
	}
}

Model::Node::~Node()
{
	delete[] vertices;
	delete[] animated_vertices;
	delete[] materials;
	delete[] influences;
	for (Weights *w : weights) {
		delete w;
	}
	for (Image *image : textures) {
		delete image;
	}
}

void Model::Node::create_arrays(float *positions, int *indices, float *normals, int *normal_indices,
	float *texcoords, float *colours, int triangles)
{
	if (triangles < 0) {
		triangles = 0;
	}
	// Each triangle becomes three corner records of 12 floats: position 0-2, normal 3-5, texture
	// coordinate 6-7 and colour 8-11. Example: 2 triangles give 6 corners and 72 floats.
	int count = 3 * triangles;
	num_triangles = triangles;
	num_vertices = count;
	if (count == 0) {
		// With no corners the per-position weights are dropped, so no set is left indexed by
		// positions; vertices and influences stay null.
		for (Weights *set : weights) {
			delete[] set->weights;
			set->weights = nullptr;
		}
		return;
	}
	vertices = new float[size_t(count) * 12];
	influences = new Influence[size_t(count)];
	for (int v = 0; v < count; v++) {
		float *out = vertices + size_t(v) * 12;
		int i = indices[v];
		memcpy(out, positions + size_t(i) * 3, 3 * sizeof(float));
		if (normals && normal_indices) {
			// Normals have indices of their own, while texture coordinates and colours follow the
			// position index.
			memcpy(out + 3, normals + size_t(normal_indices[v]) * 3, 3 * sizeof(float));
		}
		else {
			out[3] = out[4] = out[5] = 0.0f;
		}
		if (texcoords) {
			out[6] = texcoords[size_t(i) * 2];
			out[7] = texcoords[size_t(i) * 2 + 1];
		}
		else {
			out[6] = out[7] = 0.0f;
		}
		if (colours) {
			memcpy(out + 8, colours + size_t(i) * 4, 4 * sizeof(float));
		}
		else {
			// Missing colours default to opaque white and missing normals to zero.
			out[8] = out[9] = out[10] = out[11] = 1.0f;
		}
	}
	animated_vertices = new float[size_t(count) * 12];
	// calc_frame later rewrites only floats 0-5 of these records, so the texture coordinates and
	// colours copied here stay.
	std::copy(vertices, vertices + size_t(count) * 12, animated_vertices);

	for (Weights *set : weights) {
		float *per_corner = new float[size_t(count)];
		for (int v = 0; v < count; v++) {
			// Each set must hold a weight for every position index; the result holds one per
			// corner, in corner order.
			per_corner[v] = set->weights[indices[v]];
		}
		delete[] set->weights;
		set->weights = per_corner;
	}
	// Vertex by vertex, so that skinning walks the lists in memory order.
	for (int v = 0; v < count; v++) {
		for (Weights *set : weights) {
			// Only non-zero weights are listed, so skinning visits just the bones that move this
			// corner.
			if (set->weights[v] != 0.0f) {
				influences[v].weights.push_back(set);
			}
		}
	}
}

Model::Node *Model::Node::find(const std::string &wanted)
{
	// A depth-first search, so the first node with the name in that order wins.
	if (name == wanted) {
		return this;
	}
	for (Node *child : children) {
		if (Node *found = child->find(wanted)) {
			return found;
		}
	}
	return nullptr;
}

Model::Model() : instance(new Instance)
{
}

Model::Model(const std::string &name, bool from_filesystem) : line(1), instance(new Instance)
{
	try {
		read(name, from_filesystem);
	}
	catch (...) {
		// A destructor does not run for a failed constructor, so everything built so far is freed
		// here.
		free_all();
		throw;
	}
}

Model::~Model()
{
	auto entry = loaded_models.begin();
	while (entry != loaded_models.end()) {
		// Erases every name bound to this instance, so update_all never reaches a freed one.
		entry = entry->second == instance ? loaded_models.erase(entry) : std::next(entry);
	}
	free_all();
}

void Model::free_all()
{
	// Frees the precalculated poses, the node trees, the animation sets and the instance. instance
	// is null afterwards.
	for (auto &entry : precalculated_frames) {
		for (float *array : entry.second) {
			delete[] array;
		}
	}
	precalculated_frames.clear();
	for (Node *node : frames) {
		destroy(node);
	}
	frames.clear();
	for (auto &entry : instance->animations) {
		destroy(entry.second);
	}
	delete instance;
	instance = nullptr;
}

namespace {

// The whole stream: the readers ask for the bytes left at every count,
// which a memory stream answers without seeking.
std::vector<unsigned char> whole_stream(SDL_RWops *file)
{
	std::vector<unsigned char> bytes;
	Sint64 size = SDL_RWsize(file);
	// SDL_RWFromConstMem in read takes an int size, so nothing larger can be wrapped.
	if (size > INT_MAX) {
		throw util::LoadError("Model file is too large");
	}
	if (size > 0) {
		bytes.resize(size_t(size));
		// Trimmed to what actually arrived, which may be less than the reported size.
		bytes.resize(SDL_RWread(file, bytes.data(), 1, bytes.size()));
		return bytes;
	}
	// A size of zero or less is unknown, so the stream is read in 64 KiB chunks until a read
	// brings nothing.
	const size_t chunk = 65536;
	for (;;) {
		size_t used = bytes.size();
		if (used > size_t(INT_MAX) - chunk) {
			throw util::LoadError("Model file is too large");
		}
		bytes.resize(used + chunk);
		size_t got = SDL_RWread(file, bytes.data() + used, 1, chunk);
		bytes.resize(used + got);
		if (got == 0) {
			return bytes;
		}
	}
}

} // namespace

void Model::read(const std::string &name, bool from_filesystem)
{
	// From the filesystem the name is a path; otherwise it is looked up under "gfx/models/".
	SDL_RWops *file = from_filesystem ? SDL_RWFromFile(name.c_str(), "rb")
					  : util::open_file("gfx/models/" + name, nullptr, false);
	if (!file) {
		throw util::FileNotFoundError("Model " + name + " not found!");
	}
	// A plain file is not the data layer's to close.
	auto close = [&]() {
		if (from_filesystem) {
			SDL_RWclose(file);
		}
		else {
			util::close_file(file);
		}
	};
	std::vector<unsigned char> bytes;
	try {
		bytes = whole_stream(file);
	}
	catch (...) {
		close();
		throw;
	}
	close();
	if (bytes.empty()) {
		throw util::LoadError("Error reading model header!");
	}
	// bytes must outlive this memory stream, which reads from its storage.
	SDL_RWops *memory = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
	try {
		read_stream(memory);
	}
	catch (...) {
		SDL_RWclose(memory);
		throw;
	}
	SDL_RWclose(memory);
	// Registered only after a successful parse, so update_all never animates a half-read model.
	loaded_models[name] = instance;
}

void Model::read_stream(SDL_RWops *file)
{
	char header[16];
	if (SDL_RWread(file, header, 1, 4) != 4) {
		throw util::LoadError("Error reading model header!");
	}
	// A 16-byte header whose third field must be "txt "; the other type is told by its first four
	// bytes alone.
	if (memcmp(header, "xof ", 4) == 0) {
		if (SDL_RWread(file, header + 4, 1, 12) != 12) {
			throw util::LoadError("Error reading model header!");
		}
		if (memcmp(header + 8, "txt ", 4) != 0) {
			throw util::LoadError("Binary .X not supported!");
		}
		read_text_model(file);
	}
	else if (memcmp(header, "kfx ", 4) == 0) {
		read_binary_model(file);
	}
	else {
		throw util::LoadError("This model type cannot be loaded by this program");
	}
}

Model::Node *Model::find(const std::string &name)
{
	for (Node *node : frames) {
		if (Node *found = node->find(name)) {
			return found;
		}
	}
	return nullptr;
}

std::vector<Model::Node *> Model::get_nodes()
{
	// A copy of the top-level list; the nodes stay owned by the model.
	return frames;
}

void Model::add_node(Node *node)
{
	// The model takes ownership, since free_all destroys every top-level tree.
	frames.push_back(node);
}

void Model::destroy(Node *node)
{
	// Children go first, so each node is deleted after its subtree.
	for (Node *child : node->children) {
		destroy(child);
	}
	delete node;
}

void Model::destroy(Animation *set)
{
	for (auto &entry : set->bones) {
		delete entry.second;
	}
	delete set;
}

Model::Node *Model::mesh_node()
{
	// A node named "Model" anywhere wins; otherwise the first top-level node holds the mesh.
	if (Node *node = find("Model")) {
		return node;
	}
	return frames.empty() ? nullptr : frames[0];
}

} // namespace gfx
} // namespace qel
