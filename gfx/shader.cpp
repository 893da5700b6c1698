// Shaders on the current back end: stages, the shader list, and uniforms
// set by name.
#include "qel/gfx/shader.h"

#include <algorithm>

#include "gfx/d3d9/shader.h"
#include "gfx/hlsl_file.h"
#include "gfx/opengl/shader.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/gfx/image.h"

namespace qel {
namespace gfx {

// Every constructed shader is added by init and removed by the destructor; reload_all and
// release_all walk this list.
std::vector<Shader *> Shader::loaded_shaders;
// The shader now bound; use() does nothing when it is asked for again.
Shader *Shader::last_shader = nullptr;
// Texture bindings by unit: the uniform name and the root image. unbind clears them.
std::vector<std::pair<std::string, Image *>> Shader::bound_images;
// The texture last bound to unit 0, which rebind_opengl_texture0 binds again.
GLuint Shader::opengl_texture0 = 0;
int Shader::d3d_vertex_shader_count = 0;
int Shader::d3d_fragment_shader_count = 0;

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
	// Both the stage kind and the precision are ignored: every source gets the same version line.
	return "#version 120\n" + source;
}

namespace {

// A stage record filled from its file; nothing is left behind on an error.
template <typename Stage> Stage *load_d3d_stage(const std::string &name)
{
	Stage *shader = new Stage();
	// Only util::Error is caught; the half-made record is deleted and the error passed on.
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
	return opengl::compile_stage(type, source);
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
		// -1 marks an attribute not yet located.
		attribute_locations[i] = -1;
		attribute_pointers[i] = nullptr;
	}
	// The shader is listed before reload, so the failure path must release it, remove it from the
	// list and free its owned stages before rethrowing.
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
	// For each owned stage, both the OpenGL and the Direct3D pointer are deleted.
	if (owns_vertex) {
		delete opengl_vertex;
		delete d3d_vertex;
	}
	if (owns_fragment) {
		delete opengl_fragment;
		delete d3d_fragment;
	}
}

// Direct3D device objects survive a reset: only a full reload makes them.
void Shader::reload(bool full)
{
	// OpenGL builds its program again on every reload, full or not.
	if (opengl) {
		OpenGL_Shader *const stages[2] = {opengl_vertex, opengl_fragment};
		const bool owned[2] = {owns_vertex, owns_fragment};
		opengl::build_program(stages, owned, program);
	}
	else if (full) {
		d3d9::create_stages(d3d_vertex, d3d_fragment, owns_vertex, owns_fragment);
	}
}

void Shader::release(bool full)
{
	// A bound shader is unbound first, so its textures are cleared.
	if (last_shader == this) {
		unbind(this);
	}
	if (opengl) {
		OpenGL_Shader *const stages[2] = {opengl_vertex, opengl_fragment};
		const bool owned[2] = {owns_vertex, owns_fragment};
		opengl::delete_program(stages, owned, program);
		// Cached uniform and attribute locations belonged to the deleted program; clearing them
		// makes the next lookup ask the new one.
		uniform_locations.clear();
		for (int i = 0; i < ATTRIBUTES; i++) {
			attribute_locations[i] = -1;
		}
	}
	else if (full) {
		d3d9::release_stages(d3d_vertex, d3d_fragment, owns_vertex, owns_fragment);
	}
}

void Shader::use()
{
	if (last_shader == this) {
		return;
	}
	// Unbinding the previous shader clears the textures it had bound.
	if (last_shader) {
		unbind(last_shader);
	}
	if (opengl) {
		opengl::use_program(program);
	}
	else {
		d3d9::use_pair(d3d_vertex, d3d_fragment);
	}
	last_shader = this;
}

void Shader::unbind(Shader *previous)
{
	for (size_t i = 0; i < bound_images.size(); i++) {
		// Every recorded unit is set to no image under its recorded name. The unit already exists,
		// so bound_images does not grow during the loop.
		previous->set_texture(bound_images[i].first, nullptr, static_cast<int>(i));
	}
	bound_images.clear();
	if (last_shader == previous) {
		last_shader = nullptr;
	}
	// Only OpenGL shaders ever point their attributes.
	for (int i = 0; i < ATTRIBUTES; i++) {
		attribute_pointers[i] = nullptr;
	}
}

int Shader::get_uniform_location(const std::string &name)
{
	// Misses are cached too, including -1, so the program is asked about each name only once.
	auto it = uniform_locations.find(name);
	if (it != uniform_locations.end()) {
		return it->second;
	}
	int location = opengl::uniform_location(program, name);
	uniform_locations[name] = location;
	return location;
}

void Shader::set_opengl_attributes(float *positions, float *normals, float *texcoords, float *colours)
{
	// The order must match the attribute slots: positions, normals, texture coordinates, colours.
	float *const arrays[ATTRIBUTES] = {positions, normals, texcoords, colours};
	opengl::point_attributes(program, attribute_locations, attribute_pointers, arrays);
}

void Shader::set_float(const std::string &name, float value)
{
	if (opengl) {
		int location = get_uniform_location(name);
		if (location != -1) {
			opengl::set_uniform(location, value);
		}
	}
	else {
		// Direct3D gets both forms; the int form is truncated, so 2.7 becomes 2.
		set_d3d_constant(name, value, static_cast<int>(value));
	}
}

void Shader::set_int(const std::string &name, int value)
{
	if (opengl) {
		int location = get_uniform_location(name);
		if (location != -1) {
			opengl::set_uniform(location, value);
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
			opengl::set_uniform(location, int(value));
		}
	}
	else {
		set_d3d_constant(name, value ? 1.0f : 0.0f, value);
	}
}

void Shader::set_d3d_constant(const std::string &name, float f, int i)
{
	d3d9::set_constant(d3d_vertex, d3d_fragment, name, f, i);
}

bool Shader::set_colour(const std::string &name, SDL_Color colour)
{
	// The channels are scaled from 0..255 to 0..1.
	const float values[4] = {colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f};
	// The Direct3D path always reports success; OpenGL returns false when the uniform is not
	// found.
	if (!opengl) {
		d3d9::set_colour(d3d_vertex, d3d_fragment, name, values);
		return true;
	}
	int location = get_uniform_location(name);
	if (location == -1) {
		return false;
	}
	opengl::set_vectors(location, 4, values, 1);
	return true;
}

bool Shader::set_float_vector(const std::string &name, int components, const float *values, int count)
{
	// Only 1 to 4 components are accepted.
	if (components < 1 || components > 4) {
		return false;
	}
	if (!opengl) {
		d3d9::set_vectors(d3d_vertex, d3d_fragment, name, components, values, count);
		return true;
	}
	int location = get_uniform_location(name);
	if (location == -1) {
		return false;
	}
	opengl::set_vectors(location, components, values, count);
	return true;
}

void Shader::set_matrix(const std::string &name, glm::mat4 &matrix)
{
	set_matrix_array(name, 1, &matrix);
}

void Shader::set_matrix_array(const std::string &name, int count, glm::mat4 *matrices)
{
	// A count of zero or less sets nothing.
	if (count <= 0) {
		return;
	}
	if (!opengl) {
		d3d9::set_matrices(d3d_vertex, d3d_fragment, name, count, matrices);
		return;
	}
	int location = get_uniform_location(name);
	if (location != -1) {
		opengl::set_matrices(location, count, matrices);
	}
}

void Shader::set_texture(const std::string &name, Image *image, int unit)
{
	// The root image is bound, not the image itself.
	Image *root = image ? image->get_root() : nullptr;
	// The list grows with empty entries up to this unit.
	if (bound_images.size() <= static_cast<size_t>(unit)) {
		bound_images.resize(unit + 1, std::make_pair(std::string(), static_cast<Image *>(nullptr)));
	}
	bound_images[unit] = std::make_pair(name, root);
	// The root's texture is made before it is bound, if it has not been made yet.
	if (root && root->internal_data) {
		root->internal_data->make_on_first_use();
	}

	if (!opengl) {
		d3d9::set_texture(d3d_fragment, name, root, unit);
		return;
	}
	GLuint texture = root ? root->get_opengl_texture() : 0;
	// Unit 0 is remembered for rebind_opengl_texture0.
	if (unit == 0) {
		opengl_texture0 = texture;
	}
	opengl::bind_texture(unit, texture, get_uniform_location(name));
}

GLuint Shader::get_opengl_shader()
{
	return program;
}

void Shader::static_start()
{
	// Clears every piece of static shader state, including the Direct3D scratch data.
	loaded_shaders.clear();
	last_shader = nullptr;
	bound_images.clear();
	opengl_texture0 = 0;
	d3d_vertex_shader_count = 0;
	d3d_fragment_shader_count = 0;
	d3d9::free_scratch();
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
	// After a release no shader counts as current.
	quarn::current_shader = nullptr;
	d3d9::free_scratch();
}

void Shader::audit()
{
	// Only the Direct3D back end has anything to audit.
	if (!quarn::opengl) {
		d3d9::audit_shaders();
	}
}

std::vector<std::pair<std::string, Image *>> &Shader::get_bound_images()
{
	return bound_images;
}

void Shader::rebind_opengl_texture0()
{
	opengl::rebind_texture0(opengl_texture0);
}

} // namespace gfx
} // namespace qel
