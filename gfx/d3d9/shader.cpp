// Direct3D shader pairs and their constants.
#include "gfx/d3d9/shader.h"

#include <algorithm>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "d3d9/d3d9.h"
#include "gfx/context.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"
#include "qel/gfx/image.h"

namespace qel {
namespace gfx {
namespace d3d9 {

namespace {

// Short vectors padded to four floats a register; grown, never shrunk.
std::vector<float> tmp_vec;

// One stage of a Direct3D pair that holds a variable.
struct Stage {
	// True for the vertex stage; selects the vertex or pixel constant calls.
	bool vertex;
	// This copy holds the register set letter and the first register index.
	Shader::D3D_Var_Info info;
	// The register count from register_counts, or 0 when the name is missing there; set_floats
	// then writes nothing to this stage.
	int registers;
};

// The stages that hold the name: the vertex stage first. Answers how many.
int find_stages(Shader::D3D_Shader *vertex, Shader::D3D_Shader *fragment, const std::string &name, Stage found[2])
{
	int n = 0;
	Shader::D3D_Shader *stages[2] = {vertex, fragment};
	for (int i = 0; i < 2; i++) {
		// A name present in both stages fills found[0] with the vertex stage and found[1] with the
		// fragment stage.
		auto it = stages[i]->variables.find(name);
		if (it != stages[i]->variables.end()) {
			auto count = stages[i]->register_counts.find(name);
			found[n].vertex = i == 0;
			found[n].info = it->second;
			found[n].registers = count == stages[i]->register_counts.end() ? 0 : count->second;
			n++;
		}
	}
	return n;
}

void set_constants_f(const Stage &stage, const float *values, int registers)
{
	// Writing starts at the variable's first register; registers counts whole four-component
	// registers.
	UINT index = static_cast<UINT>(stage.info.register_index);
	if (stage.vertex) {
		quarn::d3d_device->SetVertexShaderConstantF(index, values, static_cast<UINT>(registers));
	}
	else {
		quarn::d3d_device->SetPixelShaderConstantF(index, values, static_cast<UINT>(registers));
	}
}

void set_constants_i(const Stage &stage, const int *values)
{
	UINT index = static_cast<UINT>(stage.info.register_index);
	if (stage.vertex) {
		// One int4 register is written, from the four values given.
		quarn::d3d_device->SetVertexShaderConstantI(index, values, 1);
	}
	else {
		quarn::d3d_device->SetPixelShaderConstantI(index, values, 1);
	}
}

void set_constants_b(const Stage &stage, BOOL value)
{
	UINT index = static_cast<UINT>(stage.info.register_index);
	if (stage.vertex) {
		// value is a local copy, so its address remains valid for the duration of the call.
		quarn::d3d_device->SetVertexShaderConstantB(index, &value, 1);
	}
	else {
		quarn::d3d_device->SetPixelShaderConstantB(index, &value, 1);
	}
}

// Float constants at the variable's registers in every stage that holds it,
// whatever its register set, never more than its register count.
void set_floats(Shader::D3D_Shader *vertex, Shader::D3D_Shader *fragment, const std::string &name,
	const float *values, int registers)
{
	Stage stages[2];
	int n = find_stages(vertex, fragment, name, stages);
	for (int i = 0; i < n; i++) {
		// The write is capped at the variable's register count: for 8 registers given and 4
		// declared, only 4 are written.
		int count = std::min(registers, stages[i].registers);
		if (count > 0) {
			set_constants_f(stages[i], values, count);
		}
	}
}

// Matrices go to registers row by row.
void transpose_into(const glm::mat4 &matrix, float *out)
{
	// glm stores columns contiguously, so transposing makes the 16 floats come out row by row.
	glm::mat4 t = glm::transpose(matrix);
	const float *p = glm::value_ptr(t);
	std::copy(p, p + 16, out);
}

// The bytecode as whole 32-bit tokens, the last one padded with zeros, so
// the device never reads past its end; empty without a version token.
std::vector<DWORD> tokens(const std::vector<unsigned char> &bytecode)
{
	std::vector<DWORD> code;
	// Fewer than 4 bytes yields an empty vector, which create_stages treats as a failure.
	if (bytecode.size() >= 4) {
		// Byte i goes into bits (i % 4) * 8 of token i / 4. For example, 10 bytes give (10 + 3) /
		// 4 = 3 tokens, and bytes 8 and 9 fill only the low half of the last one.
		code.resize((bytecode.size() + 3) / 4, 0);
		for (size_t i = 0; i < bytecode.size(); i++) {
			code[i / 4] |= static_cast<DWORD>(bytecode[i]) << (i % 4 * 8);
		}
	}
	return code;
}

} // namespace

void create_stages(Vertex *vertex, Fragment *fragment, bool owns_vertex, bool owns_fragment)
{
	// Only owned stages with no device object yet are created, so repeated calls do not create
	// duplicates.
	if (owns_vertex && !vertex->shader) {
		std::vector<DWORD> code = tokens(vertex->bytecode);
		if (code.empty() || FAILED(quarn::d3d_device->CreateVertexShader(code.data(), &vertex->shader))) {
			// The throw happens before the counter is incremented, so the count covers only
			// shaders that were actually created.
			throw util::LoadError("Error creating vertex shader (precompiled)!");
		}
		Shader::d3d_vertex_shader_count++;
	}
	if (owns_fragment && !fragment->shader) {
		std::vector<DWORD> code = tokens(fragment->bytecode);
		if (code.empty() || FAILED(quarn::d3d_device->CreatePixelShader(code.data(), &fragment->shader))) {
			throw util::LoadError("Error creating fragment shader (precompiled)!");
		}
		Shader::d3d_fragment_shader_count++;
	}
}

void release_stages(Vertex *vertex, Fragment *fragment, bool owns_vertex, bool owns_fragment)
{
	// Each released object also lowers its counter, and the pointer is cleared so that
	// create_stages will build it again.
	if (owns_vertex && vertex->shader) {
		ULONG left = vertex->shader->Release();
		util::verbosemsg("d3d_vertex->shader->Release (%p) = %d\n", static_cast<void *>(vertex->shader),
			static_cast<int>(left));
		vertex->shader = nullptr;
		Shader::d3d_vertex_shader_count--;
	}
	if (owns_fragment && fragment->shader) {
		ULONG left = fragment->shader->Release();
		util::verbosemsg("d3d_fragment->shader->Release (%p) = %d\n", static_cast<void *>(fragment->shader),
			static_cast<int>(left));
		fragment->shader = nullptr;
		Shader::d3d_fragment_shader_count--;
	}
}

void use_pair(Vertex *vertex, Fragment *fragment)
{
	quarn::d3d_device->SetVertexShader(vertex->shader);
	quarn::d3d_device->SetPixelShader(fragment->shader);
}

void set_constant(Vertex *vertex, Fragment *fragment, const std::string &name, float f, int i)
{
	Stage stages[2];
	int n = find_stages(vertex, fragment, name, stages);
	for (int k = 0; k < n; k++) {
		// Register sets other than 'c', 'i' and 'b' are skipped.
		switch (stages[k].info.register_set) {
		case 'c': {
			const float values[4] = {f, 0.0f, 0.0f, 0.0f};
			set_constants_f(stages[k], values, 1);
			break;
		}
		case 'i': {
			// Only the first lane carries the value; the other three are zero.
			const int values[4] = {i, 0, 0, 0};
			set_constants_i(stages[k], values);
			break;
		}
		case 'b':
			// Any nonzero i becomes TRUE.
			set_constants_b(stages[k], i != 0);
			break;
		}
	}
}

void set_colour(Vertex *vertex, Fragment *fragment, const std::string &name, const float values[4])
{
	Stage stages[2];
	int n = find_stages(vertex, fragment, name, stages);
	for (int i = 0; i < n; i++) {
		// Colours are written only into float registers; an int or bool variable of the same name
		// is left untouched.
		if (stages[i].info.register_set == 'c') {
			set_constants_f(stages[i], values, 1);
		}
	}
}

void set_vectors(Vertex *vertex, Fragment *fragment, const std::string &name, int components,
	const float *values, int count)
{
	const float *registers = values;
	// Vectors with four components are passed through unchanged. Shorter ones are spread out so
	// that each starts a new register: components 3, count 2 puts a b c at 0..2 and d e f at 4..6.
	if (components < 4 && count > 0) {
		size_t needed = static_cast<size_t>(count) * 4;
		if (tmp_vec.size() < needed) {
			// The fourth lane of each register is not written by this loop.
			tmp_vec.resize(needed);
		}
		for (int i = 0; i < count; i++) {
			std::copy(values + i * components, values + (i + 1) * components, tmp_vec.begin() + i * 4);
		}
		registers = tmp_vec.data();
	}
	// count here is the number of registers, one per vector.
	set_floats(vertex, fragment, name, registers, count);
}

void set_matrices(Vertex *vertex, Fragment *fragment, const std::string &name, int count,
	const glm::mat4 *matrices)
{
	// For example, count 2 gives 32 floats, which are offered as 8 registers and then capped by
	// set_floats.
	std::vector<float> rows(static_cast<size_t>(count) * 16);
	for (int i = 0; i < count; i++) {
		transpose_into(matrices[i], rows.data() + i * 16);
	}
	set_floats(vertex, fragment, name, rows.data(), 4 * count);
}

void set_texture(Fragment *fragment, const std::string &name, Image *root, int unit)
{
	if (internal::gfx_context.d3d_lost) {
		return;
	}
	if (!root) {
		// A null image clears the unit it is given. Otherwise the unit is not used: the sampler
		// variable's register index selects the stage.
		quarn::d3d_device->SetTexture(static_cast<DWORD>(unit), nullptr);
		return;
	}
	auto it = fragment->variables.find(name);
	// A name the fragment stage does not have binds nothing.
	if (it != fragment->variables.end()) {
		quarn::d3d_device->SetTexture(static_cast<DWORD>(it->second.register_index), root->internal_data->video_texture);
	}
}

void free_scratch()
{
	// Swapping with an empty vector also returns the capacity, which clear() would keep.
	std::vector<float>().swap(tmp_vec);
}

void audit_shaders()
{
	util::debugmsg("d3d_vertex_shader_count=%d\n", Shader::d3d_vertex_shader_count);
	util::debugmsg("d3d_fragment_shader_count=%d\n", Shader::d3d_fragment_shader_count);
}

} // namespace d3d9
} // namespace gfx
} // namespace qel
