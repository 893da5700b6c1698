// Skinning a large model beside a hand-written loop over the same arrays,
// and reading the binary model form beside the DirectX text form.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "qel/assets/model.h"

using qel::gfx::Model;

namespace {

// Eight bones in one chain below Armature; a vertex v draws on bones v, v+2, v+4 and v+6 modulo 8,
// so each weight set touches only the vertices whose index has the same parity as its bone, half
// of them.
constexpr int bone_count = 8;
constexpr int frame_count = 10;

// Each pose moves along x with the frame and along y with the bone, then turns by 0.05 radians per
// unit of frame plus bone about one fixed axis; bone 2 at frame 3 is translated by (0.3, 0.4, 0)
// and turned 0.25 radians.
glm::mat4 bone_frame(int bone, int frame)
{
	glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(0.1f * frame, 0.2f * bone, 0.0f));
	return glm::rotate(m, 0.05f * float(frame + bone), glm::vec3(0.3f, 1.0f, 0.2f));
}

// 100,002 vertices, each weighed by four of eight chained bones.
Model *skinned_model()
{
	Model *model = new Model;
	Model::Animation *set = new Model::Animation;
	set->name = "S";
	model->instance->animations["S"] = set;

	Model::Node *root = new Model::Node;
	root->name = "Root";
	root->transform = glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3));
	model->add_node(root);
	Model::Node *parent = new Model::Node;
	parent->name = "Armature";
	parent->parent = root;
	root->children.push_back(parent);
	// Each new bone node hangs under the previous one, so Bone7 sits eight levels below Armature
	// and its pose compounds all the others.
	for (int b = 0; b < bone_count; b++) {
		Model::Node *frame = new Model::Node;
		frame->name = "Bone" + std::to_string(b);
		frame->parent = parent;
		parent->children.push_back(frame);
		parent = frame;
		Model::Bone *bone = new Model::Bone;
		bone->name = frame->name;
		for (int f = 0; f < frame_count; f++) {
			bone->frames.push_back(bone_frame(b, f));
		}
		// The node, its Bone and its Weights all use the name Bone0 to Bone7; that name is the
		// only thing linking them.
		set->bones[bone->name] = bone;
	}

	// 33,334 triangles of three unshared vertices give the 100,002 vertices.
	const int triangles = 33334;
	const int vertices = triangles * 3;
	std::vector<float> positions(size_t(vertices) * 3), normals(size_t(vertices) * 3);
	// An identity index list: vertex v of triangle t is simply entry 3t+k, so no vertex is shared
	// between faces.
	std::vector<int> indices(static_cast<size_t>(vertices));
	for (int v = 0; v < vertices; v++) {
		positions[size_t(v) * 3] = std::sin(0.01f * v);
		positions[size_t(v) * 3 + 1] = std::cos(0.013f * v);
		positions[size_t(v) * 3 + 2] = 0.001f * v;
		normals[size_t(v) * 3 + 2] = 1.0f;
		indices[size_t(v)] = v;
	}
	Model::Node *mesh = new Model::Node;
	mesh->name = "Model";
	mesh->parent = root;
	root->children.push_back(mesh);
	for (int b = 0; b < bone_count; b++) {
		Model::Weights *w = new Model::Weights;
		w->name = "Bone" + std::to_string(b);
		// The trailing () zero-fills the array, so each vertex keeps weight 0 in the four sets not
		// chosen for it below.
		w->weights = new float[size_t(vertices)]();
		w->offset = glm::translate(glm::mat4(1.0f), glm::vec3(0, -0.2f * b, 0));
		mesh->weights.push_back(w);
	}
	for (int v = 0; v < vertices; v++) {
		for (int k = 0; k < 4; k++) {
			// Vertex 3 gets 0.1 from Bone3, 0.3 from Bone5, 0.5 from Bone7 and 0.7 from Bone1.
			// Every vertex's weights sum to 1.6, not 1.
			mesh->weights[size_t((v + k * 2) % bone_count)]->weights[v] = 0.1f + 0.2f * k;
		}
	}
	// The one index list serves both positions and normals, which are paired one to one.
	mesh->create_arrays(positions.data(), indices.data(), normals.data(), indices.data(), nullptr, nullptr,
		triangles);
	model->set_animation("S");
	return model;
}

void BM_SkinModel(benchmark::State &state)
{
	Model *model = skinned_model();
	int tick = 0;
	for (auto _ : state) {
		// tick modulo 10 cycles through every pose, so no single frame can be cached across
		// iterations.
		benchmark::DoNotOptimize(model->calc_frame("S", tick++ % frame_count));
	}
	int vertices = model->mesh_node()->num_vertices;
	// Iteration-invariant rate multiplies 100,002 by the iteration count and divides by time, and
	// kInvert flips it into time per vertex; 10 ms an iteration reports about 100 ns.
	state.counters["per_vertex"] =
		benchmark::Counter(double(vertices), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	delete model;
}
BENCHMARK(BM_SkinModel)->Unit(benchmark::kMillisecond);

// The same skinning written directly: the bones posed the same way, one
// matrix per weight set, four influences per vertex from flat arrays, the
// same arithmetic by matrix columns.
void BM_SkinByHand(benchmark::State &state)
{
	Model *model = skinned_model();
	Model::Node *mesh = model->mesh_node();
	Model::Animation *set = model->get_animation("S");
	int vertices = mesh->num_vertices;
	// Rebuilt from the same formula that set the weights, so the inner loop reads each vertex's
	// four bone numbers instead of scanning all eight sets.
	std::vector<int> which(size_t(vertices) * 4);
	for (int v = 0; v < vertices; v++) {
		for (int k = 0; k < 4; k++) {
			which[size_t(v) * 4 + k] = (v + k * 2) % bone_count;
		}
	}
	// Kept in the order of mesh->weights, so bones[b] and weights[b] name the same bone.
	std::vector<Model::Bone *> bones;
	for (Model::Weights *w : mesh->weights) {
		bones.push_back(set->bones[w->name]);
	}
	// Root's transform, applied once per vertex after blending instead of inside each bone matrix.
	glm::mat4 root = model->frames[0]->transform;
	float *out = mesh->animated_vertices;
	std::vector<glm::mat4> matrices(static_cast<size_t>(bone_count));
	int tick = 0;
	for (auto _ : state) {
		glm::mat4 identity(1.0f);
		// Posed from Armature under an identity matrix, so the bones' combined matrices leave Root
		// out.
		model->find("Armature")->animate(set, tick++ % frame_count, &identity);
		for (int b = 0; b < bone_count; b++) {
			// One matrix per weight set per frame, eight in all, shared by every vertex.
			matrices[size_t(b)] = bones[size_t(b)]->combined * mesh->weights[size_t(b)]->offset;
		}
		for (int v = 0; v < vertices; v++) {
			// Twelve floats per vertex, of which the first three are the position and the next
			// three the normal; the same stride holds for the output, whose last six floats are
			// left as they are.
			const float *in = mesh->vertices + size_t(v) * 12;
			glm::vec4 p(in[0], in[1], in[2], 1.0f), n(in[3], in[4], in[5], 0.0f);
			glm::vec4 position(0.0f), normal(0.0f);
			for (int k = 0; k < 4; k++) {
				int b = which[size_t(v) * 4 + k];
				const glm::mat4 &m = matrices[size_t(b)];
				float w = mesh->weights[size_t(b)]->weights[v];
				// The matrix product written out by columns; the position has w = 1, so it gains
				// the translation column m[3], while the normal, with w = 0, does not.
				position += w * (m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3]);
				normal += w * (m[0] * n.x + m[1] * n.y + m[2] * n.z);
			}
			// With affine matrices, position.w comes out as the sum of the weights, 0.1 + 0.3 +
			// 0.5 + 0.7 = 1.6, so dividing by it turns the sum into a weighted average.
			glm::vec3 placed = glm::vec3(root * glm::vec4(glm::vec3(position) / position.w, 1.0f));
			// Normalizing removes the same 1.6 scale from the normal.
			glm::vec3 turned = glm::normalize(glm::vec3(root * normal));
			float *o = out + size_t(v) * 12;
			o[0] = placed.x;
			o[1] = placed.y;
			o[2] = placed.z;
			o[3] = turned.x;
			o[4] = turned.y;
			o[5] = turned.z;
		}
		// Without these, the compiler could drop the stores to out, since nothing reads them
		// inside the loop.
		benchmark::DoNotOptimize(out);
		benchmark::ClobberMemory();
	}
	state.counters["per_vertex"] =
		benchmark::Counter(double(vertices), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	delete model;
}
BENCHMARK(BM_SkinByHand)->Unit(benchmark::kMillisecond);

// A DirectX text model of 30,000 vertices and 10,000 faces with normals,
// texture coordinates, four weight sets and a set of four bones, and the
// same model in the binary form, in a folder of their own.
struct Model_Files {
	Model_Files()
	{
		// mkdtemp fills in the XXXXXX of this stack buffer, and dir copies the result before the
		// buffer goes out of scope.
		char pattern[] = "/tmp/bench_model_XXXXXX";
		dir = mkdtemp(pattern);
		text = dir + "/m.x";
		binary = dir + "/m.kfx";
		const int vertices = 30000;
		// The header marks the DirectX text form, and 30 animation ticks pass each second.
		std::string x = "xof 0303txt 0032\nAnimTicksPerSecond { 30; }\nFrame Root {\n"
				"FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n"
				"Frame Armature { Frame B0 { } Frame B1 { } Frame B2 { } Frame B3 { } }\n"
				"Frame Model {\nMesh {\n" + std::to_string(vertices) + ";\n";
		char line[160];
		for (int v = 0; v < vertices; v++) {
			// Members of a list are separated by commas, and the last one ends with a semicolon
			// instead, which is why each loop tests v + 1 < vertices.
			snprintf(line, sizeof line, "%f;%f;%f;%s\n", std::sin(0.01 * v), std::cos(0.02 * v), 0.001 * v,
				v + 1 < vertices ? "," : ";");
			x += line;
		}
		// The same 10,000 triangles (3f, 3f+1, 3f+2) are written twice: once as the mesh's faces
		// and once as the face list inside MeshNormals.
		auto faces = [&]() {
			x += std::to_string(vertices / 3) + ";\n";
			for (int f = 0; f < vertices / 3; f++) {
				snprintf(line, sizeof line, "3;%d,%d,%d;%s\n", 3 * f, 3 * f + 1, 3 * f + 2,
					f + 1 < vertices / 3 ? "," : ";");
				x += line;
			}
		};
		faces();
		x += "MeshNormals {\n" + std::to_string(vertices) + ";\n";
		for (int v = 0; v < vertices; v++) {
			x += v + 1 < vertices ? "0.000000;0.000000;1.000000;,\n" : "0.000000;0.000000;1.000000;;\n";
		}
		faces();
		x += "}\nMeshTextureCoords {\n" + std::to_string(vertices) + ";\n";
		for (int v = 0; v < vertices; v++) {
			snprintf(line, sizeof line, "%f;%f;%s\n", 0.0001 * v, 1.0 - 0.0001 * v, v + 1 < vertices ? "," : ";");
			x += line;
		}
		x += "}\n";
		// Four weight sets, B0 to B3, each covering every vertex at 0.25, so each vertex's weights
		// sum to 1, with an identity offset matrix.
		for (int b = 0; b < 4; b++) {
			x += "SkinWeights {\n\"B" + std::to_string(b) + "\";\n" + std::to_string(vertices) + ";\n";
			for (int v = 0; v < vertices; v++) {
				x += std::to_string(v) + (v + 1 < vertices ? ",\n" : ";\n");
			}
			for (int v = 0; v < vertices; v++) {
				x += v + 1 < vertices ? "0.250000,\n" : "0.250000;\n";
			}
			x += "1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;;\n}\n";
		}
		x += "}\n}\n}\nAnimationSet S {\n";
		for (int b = 0; b < 4; b++) {
			// Key type 4 means matrix keys: 30 keys of 16 values each, where key k moves x by k.
			x += "Animation {\nAnimationKey {\n4;\n30;\n";
			for (int k = 0; k < 30; k++) {
				snprintf(line, sizeof line, "%d;16;1,0,0,0, 0,1,0,0, 0,0,1,0, %d,0,0,1;;%s\n", k, k,
					k + 1 < 30 ? "," : ";");
				x += line;
			}
			x += "}\n{B" + std::to_string(b) + "}\n}\n";
		}
		x += "}\n";
		FILE *f = fopen(text.c_str(), "wb");
		fwrite(x.data(), 1, x.size(), f);
		fclose(f);
		// The text form is read and then saved as the binary form, so both files hold the same
		// model.
		Model model(text, true);
		model.set_animation("S");
		model.save_binary_model(binary);
	}
	// Both files must be gone before rmdir can remove the folder.
	~Model_Files()
	{
		unlink(text.c_str());
		unlink(binary.c_str());
		rmdir(dir.c_str());
	}

	std::string dir, text, binary;
};

// A function-local static, so the files are written on the first call from a read benchmark and
// removed at program exit.
Model_Files &files()
{
	static Model_Files f;
	return f;
}

void BM_ReadTextModel(benchmark::State &state)
{
	for (auto _ : state) {
		// The construction and the destruction at the end of each iteration both fall inside the
		// timed loop.
		Model model(files().text, true);
		benchmark::DoNotOptimize(model.frames.data());
	}
}
BENCHMARK(BM_ReadTextModel)->Unit(benchmark::kMillisecond);

void BM_ReadBinaryModel(benchmark::State &state)
{
	for (auto _ : state) {
		Model model(files().binary, true);
		benchmark::DoNotOptimize(model.frames.data());
	}
}
BENCHMARK(BM_ReadBinaryModel)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
