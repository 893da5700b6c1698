// The binary model form: its layout, text to binary round trips and damaged files.
#include <gtest/gtest.h>

#include <functional>

#include "model_fixtures.h"
#include "qel/assets/model.h"
#include "qel/core/error.h"

using namespace qel;
using gfx::Model;
using test::Bytes;

namespace {

// Compares a text-read node a with its binary-read copy b field by field, then recurses into the
// children in pairs, so both trees must have the same shape and child order. Each bone pointer in
// b's influences must be the very Bone object of read_back's "Walk" set whose name matches a's
// bone at the same place.
void expect_same_frames(Model::Node *a, Model::Node *b, Model &read_back)
{
	SCOPED_TRACE(a->name);
	EXPECT_EQ(a->name, b->name);
	EXPECT_EQ(a->transform, b->transform);
	// Asserted, not merely expected, because the byte counts of the comparisons below come from
	// a's vertex count.
	ASSERT_EQ(a->num_vertices, b->num_vertices);
	EXPECT_EQ(a->num_triangles, b->num_triangles);
	// Each vertex is 12 floats: 3 of position, 3 of normal, 2 of texture coordinates and 4 of
	// colour. One triangle's 3 vertices are therefore 36 floats.
	size_t floats = size_t(a->num_vertices) * 12;
	// A node without a mesh has null vertex arrays, as the text reader test shows, so memcmp is
	// never handed them.
	if (floats > 0) {
		EXPECT_EQ(memcmp(a->vertices, b->vertices, floats * sizeof(float)), 0);
		EXPECT_EQ(memcmp(b->vertices, b->animated_vertices, floats * sizeof(float)), 0);
	}
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(a->min[i], b->min[i]);
		EXPECT_EQ(a->max[i], b->max[i]);
	}
	EXPECT_EQ(b->materials, nullptr) << "no textures, so no material indices";
	ASSERT_EQ(a->weights.size(), b->weights.size());
	for (size_t w = 0; w < a->weights.size(); w++) {
		EXPECT_EQ(a->weights[w]->name, b->weights[w]->name);
		EXPECT_EQ(a->weights[w]->offset, b->weights[w]->offset);
		EXPECT_EQ(memcmp(a->weights[w]->weights, b->weights[w]->weights, size_t(a->num_vertices) * sizeof(float)), 0);
	}
	for (int v = 0; v < a->num_vertices; v++) {
		const Model::Influence &x = a->influences[v], &y = b->influences[v];
		ASSERT_EQ(x.weights.size(), y.weights.size()) << v;
		ASSERT_EQ(x.bones.size(), y.bones.size()) << v;
		for (size_t k = 0; k < x.weights.size(); k++) {
			EXPECT_EQ(x.weights[k]->name, y.weights[k]->name);
			ASSERT_NE(y.bones[k], nullptr);
			EXPECT_EQ(y.bones[k], read_back.get_animation("Walk")->bones[x.bones[k]->name]);
		}
	}
	ASSERT_EQ(a->children.size(), b->children.size());
	for (size_t c = 0; c < a->children.size(); c++) {
		// Parent links are rebuilt on read and must point into the new tree, not the text one.
		EXPECT_EQ(b->children[c]->parent, b);
		expect_same_frames(a->children[c], b->children[c], read_back);
	}
}

// Empty when the bytes load as a model, otherwise the whole message, such as "Load error:
// Impossible count -1 in binary model".
std::string binary_error(const std::string &bytes)
{
	return test::model_error(bytes);
}

// A one-triangle model with one weight set, one set "S" of one bone "B":
// every field a test may spoil.
struct Fields {
	int32_t set_count = 1;
	int32_t bone_frames = 1;
	int32_t frame_count = 1;
	// The byte count written before the frame name "F". small_model writes that name by hand, so
	// this count can differ from its one byte.
	int32_t name_length = 1;
	// Three vertices of 12 floats match the 36 floats small_model writes. 3 is also the only count
	// the single triangle allows.
	int32_t vertex_count = 3;
	int32_t triangle_count = 1;
	int32_t weight_count = 1;
	int32_t influence_weights = 1;
	int32_t weight_index = 0;
	int32_t bone_index = 0;
};

// Writes the fields in file order. First come the "kfx " tag and set "S" with bone "B", its frame
// count and one matrix. Then the top-level frame count, and the frame: name, child count, matrix,
// vertex count, floats, a zero field, triangle count, and the weight set with its offset matrix.
// Last come the per-vertex influences and the ticks per second.
std::string small_model(const Fields &f)
{
	Bytes b;
	b.data = "kfx ";
	b.i32(f.set_count).str("S").i32(1).str("B").i32(f.bone_frames).matrix();
	b.i32(f.frame_count).i32(f.name_length);
	b.data += "F";
	b.i32(0).matrix().i32(f.vertex_count);
	for (int i = 0; i < 36; i++) {
		b.f32(float(i));
	}
	b.i32(0).i32(f.triangle_count).i32(f.weight_count).str("B").f32(1).f32(1).f32(1).matrix();
	for (int v = 0; v < 3; v++) {
		// Each vertex names one weight set by its index in the frame and one bone by its index in
		// set "S". Only index 0 exists for either.
		b.i32(f.influence_weights).i32(f.weight_index).i32(1).i32(f.bone_index);
	}
	return b.i32(60).data;
}

} // namespace

TEST(ModelBinary, AFrameWithoutAMeshIsWrittenFieldByField)
{
	test::Temp_Dir dir;
	Model model;
	Model::Node *node = new Model::Node;
	node->name = "F";
	model.add_node(node);
	ASSERT_TRUE(model.save_binary_model(dir / "m.kfx"));
	Bytes expected;
	expected.data = "kfx ";
	// Zero sets, then one top-level frame "F" with zero children and its matrix. It has zero
	// vertices, a zero field, zero triangles and zero weight sets, and the file ends with ticks
	// per second 60.
	expected.i32(0).i32(1).str("F").i32(0).matrix().i32(0).i32(0).i32(0).i32(0).i32(60);
	EXPECT_EQ(test::read_file(dir / "m.kfx"), expected.data);
	EXPECT_FALSE(model.save_binary_model(dir / "no/such/folder/m.kfx"));
}

TEST(ModelBinary, TextToBinaryAndBackKeepsEveryField)
{
	test::Temp_Dir dir;
	std::unique_ptr<Model> text = test::read_model(dir, test::skinned_model);
	text->set_animation("Walk");
	ASSERT_TRUE(text->save_binary_model(dir / "m.kfx"));
	Model binary(dir / "m.kfx", true);

	EXPECT_EQ(binary.instance->ticks_per_second, 60);
	EXPECT_EQ(binary.get_current_animation(), "") << "the clock and the current set are not stored";
	EXPECT_FALSE(binary.instance->started);
	ASSERT_EQ(binary.instance->animations.size(), 2u);
	for (auto &entry : text->instance->animations) {
		Model::Animation *set = binary.get_animation(entry.first);
		ASSERT_NE(set, nullptr);
		EXPECT_EQ(set->name, entry.second->name);
		EXPECT_FALSE(set->precalculated);
		ASSERT_EQ(set->bones.size(), entry.second->bones.size());
		for (auto &bone : entry.second->bones) {
			EXPECT_EQ(set->bones[bone.first]->name, bone.second->name);
			EXPECT_EQ(set->bones[bone.first]->frames, bone.second->frames);
		}
	}
	ASSERT_EQ(binary.frames.size(), text->frames.size());
	for (size_t f = 0; f < text->frames.size(); f++) {
		EXPECT_EQ(binary.frames[f]->parent, nullptr);
		expect_same_frames(text->frames[f], binary.frames[f], binary);
	}
}

TEST(ModelBinary, NamesLoseTheirZeroBytes)
{
	test::Temp_Dir dir;
	Model model;
	Model::Node *node = new Model::Node;
	node->name = std::string("a\0b", 3);
	model.add_node(node);
	ASSERT_TRUE(model.save_binary_model(dir / "m.kfx"));
	Model back(dir / "m.kfx", true);
	// The round trip drops the zero byte, so the 3-byte "a\0b" comes back as "ab".
	EXPECT_EQ(back.frames[0]->name, "ab");
}

TEST(ModelBinary, EveryCutIsALoadError)
{
	test::Temp_Dir dir;
	std::unique_ptr<Model> text = test::read_model(dir, test::skinned_model);
	text->set_animation("Jump");
	ASSERT_TRUE(text->save_binary_model(dir / "m.kfx"));
	std::string full = test::read_file(dir / "m.kfx");
	EXPECT_EQ(binary_error(full), "");
	EXPECT_EQ(test::model_error(dir, "kfx "), "Load error: Binary model is cut short");
	EXPECT_NE(test::model_error(dir, full.substr(0, full.size() - 1)), "");
	// cut counts bytes of the whole file, tag included. read_binary_model starts after the 4-byte
	// tag, so it gets cut - 4 body bytes, from 1 up to one short of the full body. Each of these
	// must throw LoadError.
	for (size_t cut = 5; cut < full.size(); cut++) {
		SDL_RWops *rw = SDL_RWFromConstMem(full.data() + 4, int(cut - 4));
		Model model;
		EXPECT_THROW(model.read_binary_model(rw), util::LoadError) << cut;
		SDL_RWclose(rw);
	}
}

TEST(ModelBinary, DamagedCountsAndIndicesAreLoadErrors)
{
	EXPECT_EQ(binary_error(small_model({})), "");
	// Each case spoils one field of a model that otherwise loads. With frame_count 2 the reader
	// finds no second frame and takes the trailing ticks value 60 as its name length, which it
	// refuses.
	struct Case {
		std::function<void(Fields &)> spoil;
		std::string error;
	} cases[] = {
		{[](Fields &f) { f.set_count = -1; }, "Impossible count -1 in binary model"},
		{[](Fields &f) { f.set_count = 1000000; }, "Impossible count 1000000 in binary model"},
		{[](Fields &f) { f.bone_frames = 1 << 28; }, "Impossible count 268435456 in binary model"},
		{[](Fields &f) { f.frame_count = 2; }, "Impossible count 60 in binary model"},
		{[](Fields &f) { f.name_length = -5; }, "Impossible count -5 in binary model"},
		{[](Fields &f) { f.name_length = 1 << 30; }, "Impossible count 1073741824 in binary model"},
		{[](Fields &f) { f.vertex_count = -3; }, "Impossible count -3 in binary model"},
		{[](Fields &f) { f.vertex_count = 2; }, "Vertex count 2 in binary model is not a multiple of 3"},
		{[](Fields &f) { f.triangle_count = 2; }, "Triangle count 2 in binary model does not match 3 vertices"},
		// Three times the count leaves the int range.
		{[](Fields &f) { f.triangle_count = INT32_MIN; },
			"Triangle count -2147483648 in binary model does not match 3 vertices"},
		{[](Fields &f) { f.triangle_count = 1431655766; },
			"Triangle count 1431655766 in binary model does not match 3 vertices"},
		{[](Fields &f) { f.weight_count = 5; }, "Impossible count 5 in binary model"},
		{[](Fields &f) { f.influence_weights = -1; }, "Impossible count -1 in binary model"},
		{[](Fields &f) { f.weight_index = 1; }, "Index 1 out of range in binary model"},
		{[](Fields &f) { f.weight_index = -1; }, "Index -1 out of range in binary model"},
		{[](Fields &f) { f.bone_index = 1; }, "Index 1 out of range in binary model"},
	};
	for (Case &c : cases) {
		Fields f;
		c.spoil(f);
		EXPECT_EQ(binary_error(small_model(f)), "Load error: " + c.error);
	}
}

TEST(ModelBinary, NestingIsLimitedTo256Frames)
{
	// Every frame's name and child count come first, then the matrix and four zero fields of each.
	// A frame's children therefore follow straight after its child count, and the innermost frame
	// has count 0.
	auto nested = [](int depth) {
		Bytes b;
		b.data = "kfx ";
		b.i32(0).i32(1);
		for (int d = 1; d <= depth; d++) {
			b.str("F").i32(d < depth ? 1 : 0);
		}
		for (int d = 1; d <= depth; d++) {
			b.matrix().i32(0).i32(0).i32(0).i32(0);
		}
		return b.i32(60).data;
	};
	EXPECT_EQ(binary_error(nested(256)), "");
	EXPECT_EQ(binary_error(nested(257)), "Load error: Frames nested deeper than 256 in binary model");
}
