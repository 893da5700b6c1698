// The DirectX text model reader: its tokenizer, frames, meshes and animations.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "assets/model_internal.h"
#include "qel/assets/model.h"
#include "qel/core/error.h"
#include "qel/core/libutil.h"
#include "qel/core/strings.h"
#include "qel/gfx/image.h"

namespace qel {
namespace gfx {

namespace {

// isspace in the classic locale, safe for bytes above 0x7F.
bool is_space(int c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// atoi that saturates instead of overflowing.
int to_int(const std::string &word)
{
	errno = 0;
	// Base 10, allowing leading blanks and a sign. Reading stops at the first non-digit, and a
	// word with no digits gives 0. Example: "3000000000" gives INT_MAX.
	long long value = strtoll(word.c_str(), nullptr, 10);
	if (value > INT_MAX) {
		return INT_MAX;
	}
	if (value < INT_MIN) {
		return INT_MIN;
	}
	return int(value);
}

float to_float(const std::string &word)
{
	// Uses atof, so a word that is not a number gives 0.
	return float(atof(word.c_str()));
}

// What a frame's mesh members gather before its arrays are built.
struct Mesh_Data {
	// Set by the first Mesh block; a second one in the same frame fails.
	bool has_mesh = false;
	int vertex_count = 0;
	// Three floats per vertex.
	std::vector<float> positions;
	std::vector<int> triangles;       // 3 corner indices per triangle
	std::vector<int> face_triangles;  // triangles per face, in face order
	bool has_normals = false;
	std::vector<float> normals;
	// Three normal indices per triangle, in the same order as triangles.
	std::vector<int> normal_triangles;
	bool has_texcoords = false;
	// Two floats per vertex, with v already flipped.
	std::vector<float> texcoords;
	bool has_colours = false;
	// Four floats per entry, with the colour multiplied by alpha.
	std::vector<float> colours;
	std::vector<int> materials;       // texture index per triangle
	std::vector<int> weight_lengths;  // entries of each weight set, by the node's weight order
};

} // namespace

int Model::read_byte(SDL_RWops *file)
{
	// Pushed-back bytes come out last in, first out. line is counted only for bytes taken from the
	// file, so a newline pushed back and read again counts once.
	if (!pushed_back.empty()) {
		int c = pushed_back.back();
		pushed_back.pop_back();
		return c;
	}
	int c = util::SDL_fgetc(file);
	if (c == '\n') {
		line++;
	}
	return c;
}

void Model::unget(int c)
{
	// -1 may be pushed too, and it then reads as end of file.
	pushed_back.push_back(c);
}

void Model::skip_whitespace(SDL_RWops *file)
{
	// Skips blanks and comments that run from "#" or "//" to the end of the line. A single '/' is
	// left unread.
	for (;;) {
		int c = read_byte(file);
		if (c == -1) {
			return;
		}
		if (c == '/') {
			int d = read_byte(file);
			if (d != '/') {
				// Pushed in reverse order, so '/' is read first and then d.
				unget(d);
				unget('/');
				return;
			}
			c = '#';
		}
		if (c == '#') {
			do {
				c = read_byte(file);
			} while (c != '\n' && c != -1);
			continue;
		}
		if (!is_space(c)) {
			unget(c);
			return;
		}
	}
}

std::string Model::read_word(SDL_RWops *file)
{
	std::string word;
	// A word ends at end of file, a blank, ',' or ';'. A '#' inside a word skips the rest of the
	// line and the blanks after it, and the word goes on, so "ab#x", a newline, then "cd" reads as
	// "abcd".
	for (;;) {
		int c = read_byte(file);
		if (c == -1 || is_space(c) || c == ',' || c == ';') {
			break;
		}
		if (c == '#') {
			do {
				c = read_byte(file);
			} while (c != '\n' && c != -1);
			skip_whitespace(file);
			continue;
		}
		word += char(c);
	}
	// The run of ';', ',', CR and LF after the word is eaten too, so "1;," then a newline then "2"
	// gives "1" and then "2".
	for (;;) {
		int c = read_byte(file);
		if (c != ';' && c != ',' && c != '\r' && c != '\n') {
			unget(c);
			break;
		}
	}
	return word;
}

void Model::skip_section(SDL_RWops *file)
{
	// Skips to the first '{' and then to its matching '}', counting nested braces; end of file
	// ends it quietly.
	int c;
	do {
		c = read_byte(file);
		if (c == -1) {
			return;
		}
	} while (c != '{');
	int depth = 1;
	while (depth > 0) {
		c = read_byte(file);
		if (c == -1) {
			return;
		}
		if (c == '{') {
			depth++;
		}
		else if (c == '}') {
			depth--;
		}
	}
}

namespace {

// The reader's small steps, each raising the reader's messages.
class Text {
public:
	// The model is held for its line counter and its pushed-back bytes, which every step shares.
	Text(Model &model, SDL_RWops *file) : model(model), file(file) {}

	[[noreturn]] void fail(const char *message)
	{
		// message holds one %d, which gets the current line.
		throw util::LoadError(util::string_printf(message, model.line));
	}

	std::string word()
	{
		model.skip_whitespace(file);
		return model.read_word(file);
	}

	std::string word_not_eof()
	{
		// An empty word means end of file, or a separator with nothing before it.
		std::string w = word();
		if (w.empty()) {
			fail("Unexpected EOF on line %d");
		}
		return w;
	}

	int integer() { return to_int(word_not_eof()); }
	float number() { return to_float(word_not_eof()); }

	void open()
	{
		// After blanks and comments, exactly the next byte must be the brace.
		model.skip_whitespace(file);
		if (model.read_byte(file) != '{') {
			fail("Expected { on line %d");
		}
	}

	void close()
	{
		model.skip_whitespace(file);
		if (model.read_byte(file) != '}') {
			fail("Expected } on line %d");
		}
	}

	// A count of items of at least words_each words (two bytes each at the
	// least: a digit and a separator) that the rest of the file can hold.
	int count(int words_each)
	{
		int n = integer();
		// Each word takes at least two bytes. So count(3) with 100 bytes left allows 16 items (96
		// bytes) but not 17 (102 > 101); the +1 allows a last word with no separator after it.
		int64_t room = model_internal::bytes_left(file) + int64_t(model.pushed_back.size());
		if (n < 0 || int64_t(n) * words_each * 2 > room + 1) {
			throw util::LoadError(util::string_printf("Count is %d on line %d", n, model.line));
		}
		return n;
	}

	int index(int below)
	{
		// Only 0 up to below - 1 is taken.
		int i = integer();
		if (i < 0 || i >= below) {
			throw util::LoadError(util::string_printf("Index %d out of range on line %d", i, model.line));
		}
		return i;
	}

	// Faces as triangles fanned around their first corner.
	void faces(int vertex_count, std::vector<int> &triangles, std::vector<int> *face_triangles)
	{
		// A face is at least four words: its corner count and three indices.
		int face_count = count(4);
		for (int f = 0; f < face_count; f++) {
			int corners = count(1);
			int first = index(vertex_count);
			int second = index(vertex_count);
			int third = index(vertex_count);
			triangles.insert(triangles.end(), {first, second, third});
			// A face 0 1 2 3 4 becomes (0,1,2), (0,2,3) and (0,3,4). Three indices are read even
			// for a face that claims fewer corners.
			for (int k = 3; k < corners; k++) {
				int next = index(vertex_count);
				triangles.insert(triangles.end(), {first, third, next});
				third = next;
			}
			if (face_triangles) {
				// face_triangles lets material_list spread per-face indices over the triangles.
				face_triangles->push_back(corners > 3 ? corners - 2 : 1);
			}
		}
	}

	void mesh(Mesh_Data &mesh, Model::Node *node)
	{
		if (mesh.has_mesh) {
			fail("Second Mesh in one frame on line %d");
		}
		mesh.has_mesh = true;
		model.skip_whitespace(file);
		// The mesh name is optional. Without a '{' next, one word is read as the name, and the
		// brace must follow.
		int c = model.read_byte(file);
		if (c != '{') {
			model.unget(c);
			word();
			open();
		}
		// Each vertex is at least three words.
		mesh.vertex_count = count(3);
		mesh.positions.reserve(size_t(mesh.vertex_count) * 3);
		for (int i = 0; i < mesh.vertex_count * 3; i++) {
			float value = number();
			mesh.positions.push_back(value);
			int axis = i % 3;
			node->min[axis] = std::min(node->min[axis], value);
			node->max[axis] = std::max(node->max[axis], value);
		}
		// Faces index into this mesh's vertices.
		faces(mesh.vertex_count, mesh.triangles, &mesh.face_triangles);
	}

	void normals(Mesh_Data &mesh)
	{
		open();
		int n = count(3);
		// A later MeshNormals replaces an earlier one. Its faces index the normals, not the
		// vertices.
		mesh.normals.clear();
		mesh.normal_triangles.clear();
		for (int i = 0; i < n * 3; i++) {
			mesh.normals.push_back(number());
		}
		faces(n, mesh.normal_triangles, nullptr);
		mesh.has_normals = true;
		close();
	}

	void texcoords(Mesh_Data &mesh)
	{
		open();
		int n = count(2);
		mesh.texcoords.clear();
		for (int i = 0; i < n; i++) {
			mesh.texcoords.push_back(number());
			// v is flipped, so 0.25 is stored as 0.75.
			mesh.texcoords.push_back(1.0f - number());
		}
		mesh.has_texcoords = true;
		close();
	}

	void colours(Mesh_Data &mesh)
	{
		open();
		int n = count(5);
		mesh.colours.clear();
		for (int i = 0; i < n; i++) {
			// The leading index word of each entry is skipped, and entries are kept in file order.
			word_not_eof();
			float r = number(), g = number(), b = number(), a = number();
			// Example: (1, 0, 0, 0.5) is stored as (0.5, 0, 0, 0.5).
			mesh.colours.insert(mesh.colours.end(), {r * a, g * a, b * a, a});
		}
		mesh.has_colours = true;
		close();
	}

	// One "Material" block; its texture index, -1 without a texture file.
	int material(Model::Node *node)
	{
		// Accepts both "Material name {" and "Material {".
		if (word() != "Material") {
			fail("Expected Material on line %d");
		}
		std::string name = word();
		if (name.empty()) {
			fail("Unexpteced EOF on line %d");
		}
		if (name != "{") {
			open();
		}
		// The eleven words before an optional texture block are skipped unread.
		for (int i = 0; i < 11; i++) {
			word_not_eof();
		}
		std::string next = word();
		if (next == "}") {
			return -1;
		}
		if (next != "TextureFilename") {
			fail("Expected } on line %d");
		}
		std::string filename;
		int quotes = 0;
		// Keeps the bytes between the first and second '"' up to the block's '}', so
		// TextureFilename { "a.png"; } gives a.png.
		for (;;) {
			int c = model.read_byte(file);
			if (c == -1) {
				fail("Unexpected EOF on line %d");
			}
			if (c == '}') {
				break;
			}
			if (c == '"') {
				quotes++;
			}
			else if (quotes == 1) {
				filename += char(c);
			}
		}
		node->textures.push_back(new Image("gfx/textures/" + filename, true));
		model.skip_whitespace(file);
		// One more byte after the blanks is taken as the material's closing brace, without
		// checking it.
		model.read_byte(file);
		return int(node->textures.size()) - 1;
	}

	// Indices come per face (as DirectX writes them) or per triangle; with
	// fewer, the last one stands for the rest.
	void material_list(Mesh_Data &mesh, Model::Node *node)
	{
		open();
		// The material count bounds every index, and each index is at least one word.
		int material_count = count(2);
		int index_count = count(1);
		std::vector<int> indices;
		for (int i = 0; i < index_count; i++) {
			indices.push_back(index(material_count));
		}
		std::vector<int> texture_of;
		for (int m = 0; m < material_count; m++) {
			texture_of.push_back(material(node));
		}
		close();

		// Triangles come from the Mesh read so far in this frame, and every triangle starts
		// untextured.
		size_t triangle_count = mesh.triangles.size() / 3;
		mesh.materials.assign(triangle_count, -1);
		if (indices.empty()) {
			return;
		}
		// With one index per triangle or more, triangle t takes index t.
		if (indices.size() >= triangle_count) {
			for (size_t t = 0; t < triangle_count; t++) {
				mesh.materials[t] = texture_of[indices[t]];
			}
			return;
		}
		// Otherwise the indices go per face. Two quads (2 triangles each) with indices 0 1 give t0
		// t0 t1 t1, and faces past the last index reuse it.
		size_t t = 0;
		for (size_t f = 0; f < mesh.face_triangles.size(); f++) {
			int m = indices[std::min(f, indices.size() - 1)];
			for (int k = 0; k < mesh.face_triangles[f]; k++) {
				mesh.materials[t++] = texture_of[m];
			}
		}
	}

	void skin_weights(Mesh_Data &mesh, Model::Node *node)
	{
		open();
		std::unique_ptr<Model::Weights> set(new Model::Weights);
		std::string name = word_not_eof();
		// Strips the first and last characters, the quotes around the name.
		set->name = name.size() >= 2 ? name.substr(1, name.size() - 2) : "";
		// Each listed vertex takes an index word here and a weight word after all the indices.
		int n = count(2);
		std::vector<int> indices;
		for (int i = 0; i < n; i++) {
			indices.push_back(index(mesh.vertex_count));
		}
		// Vertices not listed keep weight 0, and a vertex listed twice keeps its last weight.
		set->weights = new float[size_t(mesh.vertex_count)]();
		for (int i = 0; i < n; i++) {
			set->weights[indices[i]] = number();
		}
		set->offset = matrix();
		close();
		node->weights.push_back(set.release());
		// This records the vertex count at this point, which is 0 when the Mesh comes later; build
		// corrects that case.
		mesh.weight_lengths.push_back(mesh.vertex_count);
	}

	glm::mat4 matrix()
	{
		glm::mat4 m(1.0f);
		for (int i = 0; i < 16; i++) {
			// Fills the matrix column by column, so the sixth number (i = 5) goes to m[1][1].
			m[i / 4][i % 4] = number();
		}
		return m;
	}

	// The node's arrays from what its mesh members gathered; lists that fall
	// short of the mesh are filled with the defaults.
	void build(Mesh_Data &mesh, Model::Node *node)
	{
		int triangle_count = int(mesh.triangles.size() / 3);
		size_t corners = mesh.triangles.size();
		float *normals = nullptr;
		int *normal_indices = nullptr;
		if (mesh.has_normals) {
			// An extra zero normal is added at index zero, the old normal count. Corners past the
			// end of the normal faces point at it, so they get (0, 0, 0).
			int zero = int(mesh.normals.size() / 3);
			mesh.normals.insert(mesh.normals.end(), {0.0f, 0.0f, 0.0f});
			mesh.normal_triangles.resize(corners, zero);
			normals = mesh.normals.data();
			normal_indices = mesh.normal_triangles.data();
		}
		size_t vertices = size_t(mesh.vertex_count);
		if (mesh.has_texcoords) {
			// Missing texture coordinates become 0, and missing colour channels become 1, opaque
			// white.
			mesh.texcoords.resize(vertices * 2, 0.0f);
		}
		if (mesh.has_colours) {
			mesh.colours.resize(vertices * 4, 1.0f);
		}
		// A weight set read before the mesh knew no vertices: it weighs none.
		for (size_t w = 0; w < node->weights.size(); w++) {
			// The set's array is replaced by zeros sized for the vertices, since it was allocated
			// for fewer vertices.
			if (mesh.weight_lengths[w] < mesh.vertex_count) {
				float *all = new float[vertices]();
				delete[] node->weights[w]->weights;
				node->weights[w]->weights = all;
			}
		}
		// Optional lists go as null when their block never appeared.
		node->create_arrays(mesh.positions.data(), mesh.triangles.data(), normals, normal_indices,
			mesh.has_texcoords ? mesh.texcoords.data() : nullptr, mesh.has_colours ? mesh.colours.data() : nullptr,
			triangle_count);
		// Empty when no material list came after some triangles; the node then keeps no materials
		// array.
		if (!mesh.materials.empty()) {
			node->materials = new int[size_t(triangle_count)];
			std::copy(mesh.materials.begin(), mesh.materials.end(), node->materials);
		}
	}

	Model &model;
	SDL_RWops *file;
};

} // namespace

void Model::read_text_model(SDL_RWops *file)
{
	// Loops over top-level words until end of file. Template blocks are skipped whole, and other
	// unknown words are passed over one at a time.
	Text text(*this, file);
	for (;;) {
		std::string word = text.word();
		if (word.empty()) {
			return;
		}
		if (word == "Frame") {
			Node *node = read_text_frame(file);
			node->parent = nullptr;
			frames.push_back(node);
		}
		else if (word == "template") {
			skip_section(file);
		}
		else if (word == "AnimationSet") {
			Animation *set = read_animationset(file);
			Animation *&slot = instance->animations[set->name];
			// A set with a name already loaded replaces the old one, which is destroyed.
			if (slot) {
				destroy(slot);
			}
			slot = set;
		}
		else if (word == "AnimTicksPerSecond") {
			text.open();
			instance->ticks_per_second = text.integer();
			text.close();
		}
	}
}

Model::Node *Model::read_text_frame(SDL_RWops *file, int depth)
{
	Text text(*this, file);
	// depth grows by one per nested Frame, bounding the recursion.
	if (depth > model_internal::max_frame_depth) {
		throw util::LoadError(util::string_printf("Frames nested deeper than %d on line %d",
			model_internal::max_frame_depth, line));
	}
	Node *node = new Node;
	try {
		// The frame name is optional, and a "{" word stands for the brace.
		node->name = text.word();
		if (node->name.empty()) {
			text.fail("Expected frame name on line %d");
		}
		if (node->name != "{") {
			text.open();
		}
		Mesh_Data mesh;
		for (;;) {
			std::string word = text.word();
			if (word.empty()) {
				text.fail("Unexpected EOF on line %d");
			}
			// The arrays are built only at the frame's closing brace, so mesh blocks inside the
			// frame may come in any order before it.
			if (word == "}") {
				text.build(mesh, node);
				return node;
			}
			if (word == "Frame") {
				Node *child = read_text_frame(file, depth + 1);
				child->parent = node;
				node->children.push_back(child);
			}
			else if (word == "FrameTransformMatrix") {
				text.open();
				node->transform = text.matrix();
				text.close();
			}
			else if (word == "Mesh") {
				text.mesh(mesh, node);
			}
			else if (word == "MeshNormals") {
				text.normals(mesh);
			}
			else if (word == "MeshTextureCoords") {
				text.texcoords(mesh);
			}
			else if (word == "MeshVertexColors") {
				text.colours(mesh);
			}
			else if (word == "MeshMaterialList") {
				text.material_list(mesh, node);
			}
			else if (word == "SkinWeights") {
				text.skin_weights(mesh, node);
			}
			else if (word == "XSkinMeshHeader") {
				text.open();
				for (int i = 0; i < 3; i++) {
					text.word_not_eof();
				}
				text.close();
			}
			else {
				// Unknown blocks are reported and skipped whole, nested braces included.
				util::errormsg("Unexpected token %s on line %d.\n", word.c_str(), line);
				skip_section(file);
			}
		}
	}
	catch (...) {
		destroy(node);
		throw;
	}
}

Model::Animation *Model::read_animationset(SDL_RWops *file)
{
	Text text(*this, file);
	Animation *set = new Animation;
	try {
		set->name = text.word();
		if (set->name.empty()) {
			text.fail("Expected AnimationSet name on line %d");
		}
		if (set->name != "{") {
			text.open();
		}
		for (;;) {
			std::string word = text.word();
			if (word.empty()) {
				text.fail("Unexpected EOF on line %d");
			}
			if (word == "}") {
				return set;
			}
			if (word == "Animation") {
				Bone *bone = read_animation(file);
				// A second bone of the same name deletes the first.
				Bone *&slot = set->bones[bone->name];
				delete slot;
				slot = bone;
			}
			else {
				util::errormsg("Unexpected token %s on line %d.\n", word.c_str(), line);
				skip_section(file);
			}
		}
	}
	catch (...) {
		destroy(set);
		throw;
	}
}

namespace {

// The key blocks of a keyed animation, by type.
struct Keys {
	// Each rotation key is stored inverted.
	std::vector<glm::quat> rotations;
	std::vector<glm::vec3> scales;
	std::vector<glm::vec3> positions;
};

// Type 0 holds rotations, type 1 scales and type 2 positions.
void read_key_block(Text &text, Model &model, Keys &keys)
{
	text.open();
	std::string type = text.word_not_eof();
	if (type != "0" && type != "1" && type != "2") {
		throw util::LoadError(util::string_printf("Unknown AnimationKey type %s on line %d", type.c_str(), model.line));
	}
	int count = text.integer();
	// Each key is at least five words of two bytes: the index, the element count and three
	// numbers. At least one key is required.
	int64_t room = model_internal::bytes_left(text.file) + int64_t(model.pushed_back.size());
	if (count < 1 || int64_t(count) * 10 > room + 1) {
		throw util::LoadError(util::string_printf("Count is %d on line %d", count, model.line));
	}
	for (int k = 0; k < count; k++) {
		text.word_not_eof();
		int elements = text.integer();
		if (type == "0") {
			if (elements != 4) {
				text.fail("Element count is not 4 on line %d");
			}
			float w = text.number(), x = text.number(), y = text.number(), z = text.number();
			// Dividing by the squared norm inverts keys of any length. Example: (w, x, y, z) = (0,
			// 1, 0, 0) gives (0, -1, 0, 0).
			float norm = w * w + x * x + y * y + z * z;
			// The inverse of the key; a zero key is taken as no rotation.
			keys.rotations.push_back(norm > 0.0f ? glm::quat(w / norm, -x / norm, -y / norm, -z / norm)
							     : glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
			continue;
		}
		if (elements != 3) {
			text.fail("Element count is not 3 on line %d");
		}
		float x = text.number(), y = text.number(), z = text.number();
		(type == "1" ? keys.scales : keys.positions).push_back(glm::vec3(x, y, z));
	}
	text.close();
}

} // namespace

Model::Bone *Model::read_animation(SDL_RWops *file)
{
	// Reads two forms: a "{Bone}" reference followed by AnimationKey blocks, or one AnimationKey
	// of matrices followed by the reference.
	Text text(*this, file);
	std::unique_ptr<Bone> bone(new Bone);
	text.open();
	std::string first = text.word();
	// The reference must be a single word with its braces, with no blanks inside.
	if (first.size() >= 2 && first.front() == '{' && first.back() == '}') {
		bone->name = first.substr(1, first.size() - 2);
		Keys keys;
		for (;;) {
			std::string word = text.word();
			if (word.empty()) {
				text.fail("Unexpected EOF on line %d");
			}
			if (word == "}") {
				break;
			}
			if (word == "AnimationKey") {
				read_key_block(text, *this, keys);
			}
			else {
				util::errormsg("Unexpected token %s on line %d.\n", word.c_str(), line);
				skip_section(file);
			}
		}
		// Every frame needs one key of each type, matched by position.
		if (keys.rotations.size() != keys.scales.size() || keys.rotations.size() != keys.positions.size()) {
			throw util::LoadError("Unbalanced number of transformations!");
		}
		for (size_t i = 0; i < keys.rotations.size(); i++) {
			// Frame i is translate times rotate times scale, so the scale applies to a vertex
			// first.
			glm::mat4 m = glm::translate(glm::mat4(1.0f), keys.positions[i]) * glm::mat4_cast(keys.rotations[i]);
			bone->frames.push_back(glm::scale(m, keys.scales[i]));
		}
		return bone.release();
	}
	if (first != "AnimationKey") {
		text.fail("Expected AnimationKey on line %d");
	}
	text.open();
	// The key type word is skipped, and every key is read as a matrix.
	text.word_not_eof();
	int count = text.count(3);
	for (int k = 0; k < count; k++) {
		text.word_not_eof();
		// Numbers past the 16th are read and dropped, and fewer than 16 leave identity entries.
		int elements = text.count(1);
		glm::mat4 m(1.0f);
		for (int i = 0; i < elements; i++) {
			float value = text.number();
			if (i < 16) {
				m[i / 4][i % 4] = value;
			}
		}
		bone->frames.push_back(m);
	}
	text.close();
	std::string reference = text.word_not_eof();
	// The reference's first and last characters, its braces, are cut off.
	bone->name = reference.size() >= 2 ? reference.substr(1, reference.size() - 2) : "";
	// This closes the Animation block itself.
	text.close();
	return bone.release();
}

} // namespace gfx
} // namespace qel
