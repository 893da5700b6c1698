#include "qel/gfx/shader.h"

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

#include "d3d9/d3d9.h"
#include "gfx/hlsl_file.h"
#include "qel/core/error.h"
#include "qel/core/libutil.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"
#include "qel/gfx/gfx.h"
#include "qel/gfx/gl.h"
#include "qel/gfx/image.h"

namespace qel {
namespace gfx {

std::vector<Shader *> Shader::loaded_shaders;
Shader *Shader::last_shader = nullptr;
std::vector<std::pair<std::string, Image *>> Shader::bound_images;
GLuint Shader::opengl_texture0 = 0;
int Shader::d3d_vertex_shader_count = 0;
int Shader::d3d_fragment_shader_count = 0;

namespace {

const int info_log_size = 512;
const char *const attribute_names[] = {"in_position", "in_normal", "in_texcoord", "in_colour"};
const int attribute_sizes[] = {3, 3, 2, 4};
const int vertex_stride = 12 * sizeof(float);

// Short vectors padded to four floats a register; grown, never shrunk.
std::vector<float> tmp_vec;

// One stage of a Direct3D pair that holds a variable.
struct Stage {
	bool vertex;
	Shader::D3D_Var_Info info;
	int registers;
};

// The stages that hold the name: the vertex stage first. Answers how many.
int find_stages(Shader::D3D_Shader *vertex, Shader::D3D_Shader *fragment, const std::string &name, Stage found[2])
{
	int n = 0;
	Shader::D3D_Shader *stages[2] = {vertex, fragment};
	for (int i = 0; i < 2; i++) {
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
		int count = std::min(registers, stages[i].registers);
		if (count > 0) {
			set_constants_f(stages[i], values, count);
		}
	}
}

// Matrices go to registers row by row.
void transpose_into(const glm::mat4 &matrix, float *out)
{
	glm::mat4 t = glm::transpose(matrix);
	const float *p = glm::value_ptr(t);
	std::copy(p, p + 16, out);
}

// The bytecode as whole 32-bit tokens, the last one padded with zeros, so
// the device never reads past its end; empty without a version token.
std::vector<DWORD> tokens(const std::vector<unsigned char> &bytecode)
{
	std::vector<DWORD> code;
	if (bytecode.size() >= 4) {
		code.resize((bytecode.size() + 3) / 4, 0);
		for (size_t i = 0; i < bytecode.size(); i++) {
			code[i / 4] |= static_cast<DWORD>(bytecode[i]) << (i % 4 * 8);
		}
	}
	return code;
}

} // namespace

Shader::OpenGL_Shader *Shader::load_opengl_vertex_shader(const std::string &source, Precision precision)
{
	return new OpenGL_Shader{GL_VERTEX_SHADER, precision, 0, add_opengl_header(true, precision, source)};
}

Shader::OpenGL_Shader *Shader::load_opengl_fragment_shader(const std::string &source, Precision precision)
{
	return new OpenGL_Shader{GL_FRAGMENT_SHADER, precision, 0, add_opengl_header(false, precision, source)};
}

std::string Shader::add_opengl_header(bool, Precision, const std::string &source)
{
	return "#version 120\n" + source;
}

namespace {

// A stage record filled from its file; nothing is left behind on an error.
template <typename Stage> Stage *load_d3d_stage(const std::string &name)
{
	Stage *shader = new Stage();
	try {
		Shader::load_d3d_shader(name, shader);
	}
	catch (util::Error &) {
		delete shader;
		throw;
	}
	return shader;
}

} // namespace

Shader::D3D_Vertex_Shader *Shader::load_d3d_vertex_shader(const std::string &name)
{
	return load_d3d_stage<D3D_Vertex_Shader>(name);
}

Shader::D3D_Fragment_Shader *Shader::load_d3d_fragment_shader(const std::string &name)
{
	return load_d3d_stage<D3D_Fragment_Shader>(name);
}

void Shader::load_d3d_shader(const std::string &name, D3D_Shader *shader)
{
	internal::read_hlsl_file(name, shader);
}

GLuint Shader::compile_opengl_vertex_shader(const std::string &source)
{
	return compile_opengl_shader(GL_VERTEX_SHADER, source);
}

GLuint Shader::compile_opengl_fragment_shader(const std::string &source)
{
	return compile_opengl_shader(GL_FRAGMENT_SHADER, source);
}

GLuint Shader::compile_opengl_shader(GLenum type, const std::string &source)
{
	GLuint shader = glCreateShader_ptr(type);
	const GLchar *text = source.c_str();
	glShaderSource_ptr(shader, 1, &text, nullptr);
	glCompileShader_ptr(shader);
	GLint status = GL_FALSE;
	glGetShaderiv_ptr(shader, GL_COMPILE_STATUS, &status);
	if (status == GL_TRUE) {
		return shader;
	}
	char log[info_log_size] = "";
	glGetShaderInfoLog_ptr(shader, info_log_size, nullptr, log);
	glDeleteShader_ptr(shader);
	throw util::Error(std::string(type == GL_VERTEX_SHADER ? "Vertex" : "Fragment") + " shader error: " + log);
}

Shader::Shader(OpenGL_Shader *vertex, OpenGL_Shader *fragment, bool owns_vertex, bool owns_fragment)
	: opengl(true), owns_vertex(owns_vertex), owns_fragment(owns_fragment), opengl_vertex(vertex),
	opengl_fragment(fragment)
{
	init();
}

Shader::Shader(D3D_Vertex_Shader *vertex, D3D_Fragment_Shader *fragment, bool owns_vertex, bool owns_fragment)
	: opengl(false), owns_vertex(owns_vertex), owns_fragment(owns_fragment), d3d_vertex(vertex),
	d3d_fragment(fragment)
{
	init();
}

void Shader::init()
{
	for (int i = 0; i < ATTRIBUTES; i++) {
		attribute_locations[i] = -1;
		attribute_pointers[i] = nullptr;
	}
	loaded_shaders.push_back(this);
	try {
		reload(true);
	}
	catch (util::Error &) {
		release(true);
		loaded_shaders.erase(std::find(loaded_shaders.begin(), loaded_shaders.end(), this));
		free_owned_stages();
		throw;
	}
}

Shader::~Shader()
{
	loaded_shaders.erase(std::find(loaded_shaders.begin(), loaded_shaders.end(), this));
	release(true);
	free_owned_stages();
}

void Shader::free_owned_stages()
{
	if (owns_vertex) {
		delete opengl_vertex;
		delete d3d_vertex;
	}
	if (owns_fragment) {
		delete opengl_fragment;
		delete d3d_fragment;
	}
}

void Shader::reload(bool full)
{
	if (opengl) {
		OpenGL_Shader *stages[2] = {opengl_vertex, opengl_fragment};
		bool owned[2] = {owns_vertex, owns_fragment};
		for (int i = 0; i < 2; i++) {
			if (owned[i] && stages[i]->shader == 0) {
				stages[i]->shader = compile_opengl_shader(stages[i]->type, stages[i]->source);
			}
		}
		if (program == 0) {
			program = glCreateProgram_ptr();
			glAttachShader_ptr(program, opengl_vertex->shader);
			glAttachShader_ptr(program, opengl_fragment->shader);
			glLinkProgram_ptr(program);
			// A program that does not link is as broken as a stage that
			// does not compile.
			GLint status = GL_FALSE;
			glGetProgramiv_ptr(program, GL_LINK_STATUS, &status);
			if (status != GL_TRUE) {
				char log[info_log_size] = "";
				glGetProgramInfoLog_ptr(program, info_log_size, nullptr, log);
				glDeleteProgram_ptr(program);
				program = 0;
				throw util::Error(std::string("Shader link error: ") + log);
			}
		}
		return;
	}
	if (!full) {
		return;
	}
	if (owns_vertex && !d3d_vertex->shader) {
		std::vector<DWORD> code = tokens(d3d_vertex->bytecode);
		if (code.empty() || FAILED(quarn::d3d_device->CreateVertexShader(code.data(), &d3d_vertex->shader))) {
			throw util::LoadError("Error creating vertex shader (precompiled)!");
		}
		d3d_vertex_shader_count++;
	}
	if (owns_fragment && !d3d_fragment->shader) {
		std::vector<DWORD> code = tokens(d3d_fragment->bytecode);
		if (code.empty() || FAILED(quarn::d3d_device->CreatePixelShader(code.data(), &d3d_fragment->shader))) {
			throw util::LoadError("Error creating fragment shader (precompiled)!");
		}
		d3d_fragment_shader_count++;
	}
}

void Shader::release(bool full)
{
	if (last_shader == this) {
		unbind(this);
	}
	if (opengl) {
		OpenGL_Shader *stages[2] = {opengl_vertex, opengl_fragment};
		bool owned[2] = {owns_vertex, owns_fragment};
		for (int i = 0; i < 2; i++) {
			if (owned[i] && stages[i]->shader != 0) {
				glDeleteShader_ptr(stages[i]->shader);
				stages[i]->shader = 0;
			}
		}
		if (program != 0) {
			glDeleteProgram_ptr(program);
			program = 0;
		}
		uniform_locations.clear();
		for (int i = 0; i < ATTRIBUTES; i++) {
			attribute_locations[i] = -1;
		}
		return;
	}
	if (!full) {
		return;
	}
	if (owns_vertex && d3d_vertex->shader) {
		ULONG left = d3d_vertex->shader->Release();
		util::verbosemsg("d3d_vertex->shader->Release (%p) = %d\n", static_cast<void *>(d3d_vertex->shader),
			static_cast<int>(left));
		d3d_vertex->shader = nullptr;
		d3d_vertex_shader_count--;
	}
	if (owns_fragment && d3d_fragment->shader) {
		ULONG left = d3d_fragment->shader->Release();
		util::verbosemsg("d3d_fragment->shader->Release (%p) = %d\n", static_cast<void *>(d3d_fragment->shader),
			static_cast<int>(left));
		d3d_fragment->shader = nullptr;
		d3d_fragment_shader_count--;
	}
}

void Shader::use()
{
	if (last_shader == this) {
		return;
	}
	if (last_shader) {
		unbind(last_shader);
	}
	if (opengl) {
		glUseProgram_ptr(program);
	}
	else {
		quarn::d3d_device->SetVertexShader(d3d_vertex->shader);
		quarn::d3d_device->SetPixelShader(d3d_fragment->shader);
	}
	last_shader = this;
}

void Shader::unbind(Shader *previous)
{
	for (size_t i = 0; i < bound_images.size(); i++) {
		previous->set_texture(bound_images[i].first, nullptr, static_cast<int>(i));
	}
	bound_images.clear();
	if (last_shader == previous) {
		last_shader = nullptr;
	}
	if (opengl) {
		for (int i = 0; i < ATTRIBUTES; i++) {
			attribute_pointers[i] = nullptr;
		}
	}
}

int Shader::get_uniform_location(const std::string &name)
{
	auto it = uniform_locations.find(name);
	if (it != uniform_locations.end()) {
		return it->second;
	}
	int location = glGetUniformLocation_ptr(program, name.c_str());
	uniform_locations[name] = location;
	return location;
}

void Shader::set_opengl_attributes(float *positions, float *normals, float *texcoords, float *colours)
{
	float *pointers[ATTRIBUTES] = {positions, normals, texcoords, colours};
	for (int i = 0; i < ATTRIBUTES; i++) {
		if (attribute_locations[i] == -1) {
			attribute_locations[i] = glGetAttribLocation_ptr(program, attribute_names[i]);
			if (attribute_locations[i] != -1) {
				glEnableVertexAttribArray_ptr(attribute_locations[i]);
			}
		}
	}
	for (int i = 0; i < ATTRIBUTES; i++) {
		if (attribute_locations[i] != -1 && attribute_pointers[i] != pointers[i]) {
			attribute_pointers[i] = pointers[i];
			glVertexAttribPointer_ptr(attribute_locations[i], attribute_sizes[i], GL_FLOAT, GL_FALSE, vertex_stride,
				pointers[i]);
		}
	}
}

void Shader::set_float(const std::string &name, float value)
{
	if (opengl) {
		int location = get_uniform_location(name);
		if (location != -1) {
			glUniform1f_ptr(location, value);
		}
	}
	else {
		set_d3d_constant(name, value, static_cast<int>(value));
	}
}

void Shader::set_int(const std::string &name, int value)
{
	if (opengl) {
		int location = get_uniform_location(name);
		if (location != -1) {
			glUniform1i_ptr(location, value);
		}
	}
	else {
		set_d3d_constant(name, static_cast<float>(value), value);
	}
}

void Shader::set_bool(const std::string &name, bool value)
{
	if (opengl) {
		int location = get_uniform_location(name);
		if (location != -1) {
			glUniform1i_ptr(location, value);
		}
	}
	else {
		set_d3d_constant(name, value ? 1.0f : 0.0f, value);
	}
}

// One value by the variable's register set: a float4, an int4 or a bool.
void Shader::set_d3d_constant(const std::string &name, float f, int i)
{
	Stage stages[2];
	int n = find_stages(d3d_vertex, d3d_fragment, name, stages);
	for (int k = 0; k < n; k++) {
		switch (stages[k].info.register_set) {
		case 'c': {
			const float values[4] = {f, 0.0f, 0.0f, 0.0f};
			set_constants_f(stages[k], values, 1);
			break;
		}
		case 'i': {
			const int values[4] = {i, 0, 0, 0};
			set_constants_i(stages[k], values);
			break;
		}
		case 'b':
			set_constants_b(stages[k], i != 0);
			break;
		}
	}
}

bool Shader::set_colour(const std::string &name, SDL_Color colour)
{
	const float values[4] = {colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f};
	if (opengl) {
		int location = get_uniform_location(name);
		if (location == -1) {
			return false;
		}
		glUniform4fv_ptr(location, 1, values);
		return true;
	}
	Stage stages[2];
	int n = find_stages(d3d_vertex, d3d_fragment, name, stages);
	for (int i = 0; i < n; i++) {
		if (stages[i].info.register_set == 'c') {
			set_constants_f(stages[i], values, 1);
		}
	}
	return true;
}

bool Shader::set_float_vector(const std::string &name, int components, const float *values, int count)
{
	if (components < 1 || components > 4) {
		return false;
	}
	if (opengl) {
		int location = get_uniform_location(name);
		if (location == -1) {
			return false;
		}
		switch (components) {
		case 1: glUniform1fv_ptr(location, count, values); break;
		case 2: glUniform2fv_ptr(location, count, values); break;
		case 3: glUniform3fv_ptr(location, count, values); break;
		default: glUniform4fv_ptr(location, count, values); break;
		}
		return true;
	}
	const float *registers = values;
	if (components < 4 && count > 0) {
		size_t needed = static_cast<size_t>(count) * 4;
		if (tmp_vec.size() < needed) {
			tmp_vec.resize(needed);
		}
		for (int i = 0; i < count; i++) {
			std::copy(values + i * components, values + (i + 1) * components, tmp_vec.begin() + i * 4);
		}
		registers = tmp_vec.data();
	}
	set_floats(d3d_vertex, d3d_fragment, name, registers, count);
	return true;
}

void Shader::set_matrix(const std::string &name, glm::mat4 &matrix)
{
	if (opengl) {
		int location = get_uniform_location(name);
		if (location != -1) {
			glUniformMatrix4fv_ptr(location, 1, GL_FALSE, glm::value_ptr(matrix));
		}
		return;
	}
	float rows[16];
	transpose_into(matrix, rows);
	set_floats(d3d_vertex, d3d_fragment, name, rows, 4);
}

void Shader::set_matrix_array(const std::string &name, int count, glm::mat4 *matrices)
{
	if (count <= 0) {
		return;
	}
	std::vector<float> buffer(static_cast<size_t>(count) * 16);
	if (opengl) {
		int location = get_uniform_location(name);
		if (location != -1) {
			for (int i = 0; i < count; i++) {
				const float *p = glm::value_ptr(matrices[i]);
				std::copy(p, p + 16, buffer.begin() + i * 16);
			}
			glUniformMatrix4fv_ptr(location, count, GL_FALSE, buffer.data());
		}
		return;
	}
	for (int i = 0; i < count; i++) {
		transpose_into(matrices[i], buffer.data() + i * 16);
	}
	// Never past the variable's own registers.
	set_floats(d3d_vertex, d3d_fragment, name, buffer.data(), 4 * count);
}

void Shader::set_texture(const std::string &name, Image *image, int unit)
{
	Image *root = image ? image->get_root() : nullptr;
	if (bound_images.size() <= static_cast<size_t>(unit)) {
		bound_images.resize(unit + 1, std::make_pair(std::string(), static_cast<Image *>(nullptr)));
	}
	bound_images[unit] = std::make_pair(name, root);

	if (opengl) {
		GLuint texture = root ? root->get_opengl_texture() : 0;
		glActiveTexture_ptr(GL_TEXTURE0 + unit);
		glBindTexture_ptr(GL_TEXTURE_2D, texture);
		if (unit == 0) {
			opengl_texture0 = texture;
		}
		int location = get_uniform_location(name);
		if (location != -1) {
			glUniform1i_ptr(location, unit);
		}
		return;
	}
	if (internal::gfx_context.d3d_lost) {
		return;
	}
	if (!root) {
		quarn::d3d_device->SetTexture(static_cast<DWORD>(unit), nullptr);
		return;
	}
	auto it = d3d_fragment->variables.find(name);
	if (it != d3d_fragment->variables.end()) {
		quarn::d3d_device->SetTexture(static_cast<DWORD>(it->second.register_index), root->internal_data->video_texture);
	}
}

GLuint Shader::get_opengl_shader()
{
	return program;
}

void Shader::static_start()
{
	loaded_shaders.clear();
	last_shader = nullptr;
	bound_images.clear();
	opengl_texture0 = 0;
	d3d_vertex_shader_count = 0;
	d3d_fragment_shader_count = 0;
	std::vector<float>().swap(tmp_vec);
}

void Shader::reload_all(bool full)
{
	for (Shader *shader : loaded_shaders) {
		shader->reload(full);
	}
}

void Shader::release_all(bool full)
{
	for (Shader *shader : loaded_shaders) {
		shader->release(full);
	}
	quarn::current_shader = nullptr;
	std::vector<float>().swap(tmp_vec);
}

void Shader::audit()
{
	if (quarn::opengl) {
		return;
	}
	util::debugmsg("d3d_vertex_shader_count=%d\n", d3d_vertex_shader_count);
	util::debugmsg("d3d_fragment_shader_count=%d\n", d3d_fragment_shader_count);
}

std::vector<std::pair<std::string, Image *>> &Shader::get_bound_images()
{
	return bound_images;
}

void Shader::rebind_opengl_texture0()
{
	glActiveTexture_ptr(GL_TEXTURE0);
	if (opengl_texture0 != 0) {
		glBindTexture_ptr(GL_TEXTURE_2D, opengl_texture0);
	}
}

} // namespace gfx
} // namespace qel
