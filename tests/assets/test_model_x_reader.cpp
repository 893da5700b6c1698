// The DirectX text model reader: tokenizer, frames, meshes, materials,
// weights, animations and its messages, on hand-written files.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "model_fixtures.h"
#include "qel/assets/model.h"
#include "qel/core/error.h"

using namespace qel;
using gfx::Model;
using test::model_error;
using test::x_header;

namespace {

// Drives the tokenizer the way the reader does: skip whitespace and comments, take a word, and
// stop at the first empty word, which marks the end of input. The model's line counter starts at 1
// and is handed back through line when asked.
std::vector<std::string> words_of(const std::string &text, int *line = nullptr)
{
	Model model;
	model.line = 1;
	// SDL_RWFromConstMem reads text in place, so text must outlive rw.
	SDL_RWops *rw = SDL_RWFromConstMem(text.data(), int(text.size()));
	std::vector<std::string> words;
	for (;;) {
		model.skip_whitespace(rw);
		std::string word = model.read_word(rw);
		if (word.empty()) {
			break;
		}
		words.push_back(word);
	}
	SDL_RWclose(rw);
	if (line) {
		*line = model.line;
	}
	return words;
}

// Checks only as many floats as expected holds, starting at v.
void expect_vertex(const float *v, std::vector<float> expected, const std::string &what)
{
	for (size_t i = 0; i < expected.size(); i++) {
		EXPECT_FLOAT_EQ(v[i], expected[i]) << what << " float " << i;
	}
}

std::string frame_with_mesh(const std::string &mesh_members)
{
	return x_header + "Frame F {\n" + mesh_members + "\n}\n";
}

} // namespace

TEST(ModelText, WordsEndAtSeparatorsAndSkipComments)
{
	struct Case {
		const char *text;
		std::vector<std::string> words;
	} cases[] = {
		{"1.0,2.0;3.0;;", {"1.0", "2.0", "3.0"}},
		{"// a comment\n# another\n  word", {"word"}},
		{"ab#the rest of the line\n  cd", {"abcd"}},
		{"1.0} { x }", {"1.0}", "{", "x", "}"}},
		{"/x y/", {"/x", "y/"}},
		{"na\xe9me \xff", {"na\xe9me", "\xff"}},
		{" \t\r\n ", {}},
	};
	// Commas and semicolons end a word and are dropped. A comment runs to the end of its line;
	// inside a word it is cut out with the whitespace after it, so "ab#...\n  cd" joins into
	// "abcd". A brace stuck to a word stays part of it, a lone slash is an ordinary character, and
	// bytes above 0x7F are kept.
	for (const Case &c : cases) {
		EXPECT_EQ(words_of(c.text), c.words) << c.text;
	}
}

TEST(ModelText, LinesCountEachLineFeedOnce)
{
	int line = 0;
	// Five line feeds, including the one that ends the comment, move the counter from 1 to 6. The
	// comment's feed is counted only once.
	words_of("a;\nb\n\n// c\nd,\n", &line);
	EXPECT_EQ(line, 6);
}

TEST(ModelText, SkipSectionSkipsOneNestedBlock)
{
	Model model;
	std::string text = "junk { a { b } c } after";
	SDL_RWops *rw = SDL_RWFromConstMem(text.data(), int(text.size()));
	// Skips the leading word and the whole first brace block with its nested block, stopping just
	// after the matching close brace.
	model.skip_section(rw);
	model.skip_whitespace(rw);
	EXPECT_EQ(model.read_word(rw), "after");
	// No block is left, so this skip reads to the end.
	model.skip_section(rw);
	EXPECT_EQ(model.read_byte(rw), -1) << "the end of the input ends the skip";
	SDL_RWclose(rw);
}

TEST(ModelText, HeadersAreToldApart)
{
	struct Case {
		std::string bytes;
		std::string error;
	} cases[] = {
		{"xof 0302bin 0032", "Load error: Binary .X not supported!"},
		{"xof 0303txt 0032", ""},
		{"xof ", "Load error: Error reading model header!"},
		{"xof 0303txt", "Load error: Error reading model header!"},
		{"kf", "Load error: Error reading model header!"},
		{"abcd", "Load error: This model type cannot be loaded by this program"},
		{std::string("xo\0 0303txt 0032", 16), "Load error: This model type cannot be loaded by this program"},
	};
	// Version 0302bin is refused as binary. Too few bytes for the header give a header error, even
	// with an unknown tag. Any other four bytes, including ones with a zero byte, give the type
	// error.
	for (const Case &c : cases) {
		EXPECT_EQ(model_error(c.bytes), c.error) << c.bytes;
	}
	try {
		Model model("/nonexistent/m.x", true);
		FAIL();
	}
	catch (util::FileNotFoundError &e) {
		EXPECT_EQ(e.error_message, "File not found: Model /nonexistent/m.x not found!");
	}
}

TEST(ModelText, TheSkinnedModelBuildsItsTreeAndArrays)
{
	test::Temp_Dir dir;
	std::unique_ptr<Model> model = test::read_model(dir, test::skinned_model);
	// Models read from a file are registered under their full path.
	EXPECT_EQ(Model::loaded_models[dir / "m.x"], model->instance);

	ASSERT_EQ(model->frames.size(), 1u) << "Root's own brace is dropped at the top level";
	Model::Node *root = model->frames[0];
	EXPECT_EQ(root->name, "Root");
	EXPECT_EQ(root->parent, nullptr);
	EXPECT_FLOAT_EQ(root->transform[3][0], 10.0f) << "the file's fourth four numbers are the last column";
	ASSERT_EQ(root->children.size(), 2u);
	EXPECT_EQ(root->children[0]->name, "Armature");
	EXPECT_EQ(root->children[0]->children[0]->name, "Bone01");
	EXPECT_EQ(root->children[0]->children[0]->parent, root->children[0]);
	Model::Node *mesh = root->children[1];
	EXPECT_EQ(mesh->name, "Model");
	EXPECT_EQ(model->find("Bone01"), root->children[0]->children[0]);
	EXPECT_EQ(model->find("nothing"), nullptr);
	EXPECT_EQ(model->mesh_node(), mesh);
	EXPECT_EQ(root->vertices, nullptr) << "no mesh";
	EXPECT_EQ(root->num_triangles, 0);

	// The quad is fanned (0,1,2), (0,2,3), then the triangle (0,1,4).
	ASSERT_EQ(mesh->num_triangles, 3);
	// Corners are not shared between triangles: 3 triangles × 3 = 9 vertices.
	ASSERT_EQ(mesh->num_vertices, 9);
	const int corners[9] = {0, 1, 2, 0, 2, 3, 0, 1, 4};
	const float positions[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 2}};
	const float uv[5][2] = {{0, 0.75f}, {1, 1}, {1, 0}, {0, 0}, {0.5f, 0.5f}};
	for (int v = 0; v < 9; v++) {
		// Position sits at offset 0, the normal at 3, texture coordinates at 6 and colour at 8.
		const float *p = mesh->vertices + v * 12;
		int i = corners[v];
		expect_vertex(p, {positions[i][0], positions[i][1], positions[i][2]}, "position");
		// The two triangles fanned from the quad share its normal.
		expect_vertex(p + 3, v < 6 ? std::vector<float>{0, 0, 1} : std::vector<float>{0, 1, 0}, "normal");
		expect_vertex(p + 6, {uv[i][0], uv[i][1]}, "texture coordinates");
	}
	expect_vertex(mesh->vertices + 8, {0.5f, 0.25f, 0.0f, 0.5f}, "premultiplied colour");
	// Offset 8 × 12 + 8 is the colour of vertex 8, the third corner of the third triangle, which
	// is corner 4.
	expect_vertex(mesh->vertices + 8 * 12 + 8, {0, 0, 1, 1}, "colour of vertex 4");
	expect_vertex(mesh->min, {0, 0, 0}, "min");
	expect_vertex(mesh->max, {1, 1, 2}, "max");
	EXPECT_EQ(memcmp(mesh->vertices, mesh->animated_vertices, 9 * 12 * sizeof(float)), 0);

	ASSERT_NE(mesh->materials, nullptr);
	for (int t = 0; t < 3; t++) {
		EXPECT_EQ(mesh->materials[t], -1) << "one index for every face, an untextured material";
	}
	EXPECT_TRUE(mesh->textures.empty());

	ASSERT_EQ(mesh->weights.size(), 1u);
	Model::Weights *w = mesh->weights[0];
	EXPECT_EQ(w->name, "Bone01");
	// Weights follow the corners: corner 0 has 0.25, corners 1 and 2 have 1, corner 3 has 0 and
	// corner 4 has 0.5.
	const float per_corner[9] = {0.25f, 1, 1, 0.25f, 1, 0, 0.25f, 1, 0.5f};
	for (int v = 0; v < 9; v++) {
		EXPECT_FLOAT_EQ(w->weights[v], per_corner[v]) << v;
		// Vertex 5 is corner 3, whose weight is 0, and it gets no influence. Bones stay empty
		// after reading.
		EXPECT_EQ(mesh->influences[v].weights.size(), v == 5 ? 0u : 1u) << v;
		EXPECT_TRUE(mesh->influences[v].bones.empty());
	}
	EXPECT_EQ(w->offset, glm::mat4(1.0f));

	EXPECT_EQ(model->instance->ticks_per_second, 60);
	ASSERT_EQ(model->instance->animations.size(), 2u);
	Model::Animation *walk = model->instance->animations["Walk"];
	ASSERT_EQ(walk->bones.size(), 1u);
	Model::Bone *bone = walk->bones["Bone01"];
	EXPECT_EQ(bone->name, "Bone01");
	ASSERT_EQ(bone->frames.size(), 2u);
	EXPECT_EQ(bone->frames[0], glm::mat4(1.0f)) << "the identity rotation, unit scale, no move";
	// T(1,2,3) R S(2), R the inverse of the half turn about x.
	glm::mat4 expected(glm::vec4(2, 0, 0, 0), glm::vec4(0, -2, 0, 0), glm::vec4(0, 0, -2, 0), glm::vec4(1, 2, 3, 1));
	for (int c = 0; c < 4; c++) {
		for (int r = 0; r < 4; r++) {
			// Compared within 1e-6, not exactly, since the matrix is built from separate rotation,
			// scale and move keys.
			EXPECT_NEAR(bone->frames[1][c][r], expected[c][r], 1e-6) << c << "," << r;
		}
	}
	Model::Bone *jump = model->instance->animations["Jump"]->bones["Bone01"];
	ASSERT_EQ(jump->frames.size(), 3u);
	// Column 3, row 1 is the move along y.
	EXPECT_FLOAT_EQ(jump->frames[2][3][1], 9.0f);
	EXPECT_FLOAT_EQ(jump->frames[2][0][0], 1.0f);
}

TEST(ModelText, MeshBracesCloseTheFramesAroundThem)
{
	test::Temp_Dir dir;
	std::unique_ptr<Model> model = test::read_model(dir, x_header + R"(
Frame X { Frame Y { Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; } }
Frame Z { }
} }
Frame { Frame Y2 { } }
)");
	// Y's mesh closes X as well as Y. So Z lands at the top level, and the two braces after it are
	// strays.
	ASSERT_EQ(model->frames.size(), 3u);
	EXPECT_EQ(model->frames[0]->name, "X");
	EXPECT_EQ(model->frames[0]->children[0]->name, "Y");
	EXPECT_EQ(model->frames[0]->children[0]->num_triangles, 1);
	EXPECT_EQ(model->frames[1]->name, "Z");
	EXPECT_EQ(model->frames[2]->name, "{") << "an unnamed frame";
	EXPECT_EQ(model->frames[2]->children[0]->name, "Y2");
	// No colours: white; no normals or texture coordinates: 0.
	expect_vertex(model->frames[0]->children[0]->vertices + 3, {0, 0, 0, 0, 0, 1, 1, 1, 1}, "defaults");
}

TEST(ModelText, FacesFanAroundTheirFirstCorner)
{
	test::Temp_Dir dir;
	std::unique_ptr<Model> model = test::read_model(dir,
		frame_with_mesh("Mesh { 5; 0;0;0;, 1;0;0;, 2;0;0;, 3;0;0;, 4;0;0;; 1; 5;0,1,2,3,4;; }"));
	Model::Node *node = model->frames[0];
	// An n-corner face fans into n - 2 triangles around corner 0: (0,1,2), (0,2,3), (0,3,4). Each
	// x equals its corner number.
	ASSERT_EQ(node->num_triangles, 3);
	const float xs[9] = {0, 1, 2, 0, 2, 3, 0, 3, 4};
	for (int v = 0; v < 9; v++) {
		EXPECT_FLOAT_EQ(node->vertices[v * 12], xs[v]) << v;
	}
}

TEST(ModelText, MaterialIndicesExpandPerFaceAndTheLastCoversTheRest)
{
	// Three faces (a quad and two triangles: four triangles), two
	// materials, two indices: face 0 -> 1, face 1 -> 0, face 2 takes the last.
	std::string mesh = "Mesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 3; 4;0,1,2,3;, 3;0,1,2;, 3;1,2,3;; "
			   "MeshMaterialList { 2; 2; 1, 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } "
			   "Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }";
	test::Temp_Dir dir;
	std::unique_ptr<Model> model = test::read_model(dir, frame_with_mesh(mesh));
	Model::Node *node = model->frames[0];
	ASSERT_EQ(node->num_triangles, 4);
	for (int t = 0; t < 4; t++) {
		EXPECT_EQ(node->materials[t], -1) << "untextured materials map to no texture";
	}
	// A single material allows only index 0.
	EXPECT_EQ(model_error(frame_with_mesh(
			  "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 1;; "
			  "Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }")),
		"Load error: Index 1 out of range on line 3")
		<< "an index beyond the materials";
}

TEST(ModelText, OrdinaryOddsAreAccepted)
{
	test::Temp_Dir dir;
	// A weight set with no vertices, a name above 0x7F, a stray brace
	// at the top level and unknown members, logged and skipped.
	std::unique_ptr<Model> model = test::read_model(dir, x_header + "}\nFrame B\xe4r { Unknown { 1; { 2; } }\n"
		"Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; SkinWeights { \"Bone\"; 0; " + test::identity_matrix + " } } }\n");
	// The name byte 0xE4 is kept as it is. Neither the stray brace nor the Unknown block stops the
	// frame.
	Model::Node *node = model->frames[0];
	EXPECT_EQ(node->name, "B\xe4r");
	ASSERT_EQ(node->weights.size(), 1u);
	for (int v = 0; v < 3; v++) {
		EXPECT_TRUE(node->influences[v].weights.empty());
	}
}

TEST(ModelText, AZeroRotationKeyIsTheIdentity)
{
	test::Temp_Dir dir;
	std::unique_ptr<Model> model = test::read_model(dir, x_header + "AnimationSet S { Animation { {B}\n"
		"AnimationKey { 0; 1; 0;4;0.0,0.0,0.0,0.0;;; }\nAnimationKey { 1; 1; 0;3;1,1,1;;; }\n"
		"AnimationKey { 2; 1; 0;3;0,0,0;;; } } }\n");
	// A rotation key of type 0 with four zeros, together with scale 1,1,1 (type 1) and move 0,0,0
	// (type 2), yields the identity matrix.
	Model::Bone *bone = model->instance->animations["S"]->bones["B"];
	ASSERT_EQ(bone->frames.size(), 1u);
	EXPECT_EQ(bone->frames[0], glm::mat4(1.0f));
}

TEST(ModelText, SyntaxErrorsNameTheirLine)
{
	const std::string key = "AnimationSet S { Animation { {B}\n";
	struct Case {
		std::string text;
		std::string error;
	} cases[] = {
		{"Frame", "Expected frame name on line 2"},
		{"Frame F\nx", "Expected { on line 3"},
		{"Frame F {\n", "Unexpected EOF on line 3"},
		{"Frame F { FrameTransformMatrix\n 1.0; }", "Expected { on line 3"},
		{"Frame F { FrameTransformMatrix { 1.0; 2.0; }", "Unexpected EOF on line 2"},
		{"Frame F { MeshNormals { 0; 0; x", "Expected } on line 2"},
		{"Frame F { Mesh { 1; 0;0;0;; 0; MeshMaterialList { 1; 0; Thing", "Expected Material on line 2"},
		{"Frame F { Mesh { 1; 0;0;0;; 0; MeshMaterialList { 1; 0; Material", "Unexpteced EOF on line 2"},
		{"Frame F { Mesh { 1; 0;0;0;; 0; MeshMaterialList { 1; 0; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; x",
			"Expected } on line 2"},
		{"Frame F { Mesh { 1; 0;0;0;; 0; MeshMaterialList { 1; 0; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; "
		 "TextureFilename { \"t.png",
			"Unexpected EOF on line 2"},
		{"AnimationSet", "Expected AnimationSet name on line 2"},
		{"AnimationSet S { Animation { x", "Expected AnimationKey on line 2"},
		{"AnimationSet S { Animation Name {", "Expected { on line 2"},
		{key + "AnimationKey { 3; 1; }", "Unknown AnimationKey type 3 on line 3"},
		{key + "AnimationKey { 0; 0; }", "Count is 0 on line 3"},
		{key + "AnimationKey { 0; 1; 0;3;1,0,0;;; }", "Element count is not 4 on line 3"},
		{key + "AnimationKey { 1; 1; 0;4;1,0,0,0;;; }", "Element count is not 3 on line 3"},
		{key + "AnimationKey { 1; 1; 0;3;1,0,0;;; } }", "Unbalanced number of transformations!"},
		{"AnimationSet S { Animation { AnimationKey { 4; 1; 0; 16; 1;0;0;0;0;1;0;0;0;0;1;0;0;0;0;1;; } ",
			"Unexpected EOF on line 2"},
		{"AnimTicksPerSecond 60", "Expected { on line 2"},
		{"AnimTicksPerSecond {", "Unexpected EOF on line 2"},
		{"AnimTicksPerSecond { 60 x", "Expected } on line 2"},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(model_error(x_header + c.text), "Load error: " + c.error) << c.text;
	}
}

TEST(ModelText, DamagedFilesAreRefused)
{
	std::string tri = "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; ";
	struct Case {
		std::string members;
		std::string error;
	} cases[] = {
		{"Mesh { -1;", "Count is -1 on line 2"},
		{"Mesh { 2000000000; 0;0;0;;", "Count is 2000000000 on line 2"},
		{"Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }", "Index 3 out of range on line 2"},
		{"Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; -2;0,1,2;; }", "Count is -2 on line 2"},
		{"Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1;;;;", "Unexpected EOF on line 2"},
		{"Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 2; 3;0,1", "Count is 2 on line 2"},
		{tri + "MeshNormals { 1; 0;0;1;; 1; 3;0,0,1;; } }", "Index 1 out of range on line 2"},
		{tri + "MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0", "Count is 3 on line 2"},
		{tri + "MeshNormals { 1; 0;0;1;; 2; 3;0,0,0;, 3;0,0;;;;;", "Unexpected EOF on line 2"},
		{tri + "SkinWeights { \"B\"; 1; 7; 1.0; " + test::identity_matrix + " } }", "Index 7 out of range on line 2"},
		{tri + "MeshVertexColors { 1; ", "Count is 1 on line 2"},
		{tri + "Mesh { 1; 0;0;0;; 0; }", "Second Mesh in one frame on line 2"},
	};
	// Indices must stay below the count they index: 3 vertices allow 0 to 2, and one normal allows
	// only 0. A negative face size is a bad count, and a second Mesh in the same frame is refused.
	for (const Case &c : cases) {
		EXPECT_EQ(model_error(x_header + "Frame F { " + c.members), "Load error: " + c.error) << c.members;
	}
}

TEST(ModelText, NestingIsLimitedTo256Frames)
{
	auto nested = [](int depth) {
		std::string text = x_header;
		for (int i = 0; i < depth; i++) {
			text += "Frame F {\n";
		}
		for (int i = 0; i < depth; i++) {
			text += "}\n";
		}
		return text;
	};
	EXPECT_EQ(model_error(nested(256)), "");
	EXPECT_EQ(model_error(nested(257)), "Load error: Frames nested deeper than 256 on line 258");
	EXPECT_EQ(model_error(nested(100000)), "Load error: Frames nested deeper than 256 on line 258");
}

TEST(ModelText, EveryCutOfTheSkinnedModelIsALoadErrorOrAModel)
{
	// Cut anywhere, a file either still parses (a top-level cut) or raises
	// a load error; nothing else escapes and nothing leaks.
	const std::string &full = test::skinned_model;
	test::Stdout_Capture quiet; // cut words are logged as unexpected tokens
	for (size_t cut = 16; cut < full.size(); cut += 7) {
		std::string error = model_error(full.substr(0, cut));
		EXPECT_TRUE(error.empty() || error.rfind("Load error: ", 0) == 0) << cut << ": " << error;
	}
}

TEST(ModelRecords, StartEmptyAndSixteenByteAligned)
{
	Model model;
	EXPECT_TRUE(model.frames.empty());
	// A model made in code starts at 60 ticks per second, with no clock running.
	EXPECT_EQ(model.instance->ticks_per_second, 60);
	EXPECT_EQ(model.instance->elapsed, 0);
	EXPECT_FALSE(model.instance->started);
	EXPECT_TRUE(Model::loaded_models.empty()) << "a model made in code is not in the table";
	for (int i = 0; i < 5; i++) {
		std::unique_ptr<Model::Node> node(new Model::Node);
		std::unique_ptr<Model::Weights> weights(new Model::Weights);
		std::unique_ptr<Model::Bone> bone(new Model::Bone);
		// Checked over five allocations of each record type.
		EXPECT_EQ(reinterpret_cast<uintptr_t>(node.get()) % 16, 0u);
		EXPECT_EQ(reinterpret_cast<uintptr_t>(weights.get()) % 16, 0u);
		EXPECT_EQ(reinterpret_cast<uintptr_t>(bone.get()) % 16, 0u);
		EXPECT_EQ(node->transform, glm::mat4(1.0f));
		// Bounds start inverted at FLT_MAX and -FLT_MAX, so any vertex lowers min and raises max.
		EXPECT_EQ(node->min[0], FLT_MAX);
		EXPECT_EQ(node->max[2], -FLT_MAX);
		EXPECT_EQ(weights->offset, glm::mat4(1.0f));
		EXPECT_EQ(bone->combined, glm::mat4(1.0f));
	}
}
