// GLSL programs and their uniforms.
#include "gfx/opengl/shader.h"

#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "gfx/opengl/gl.h"
#include "qel/core/error.h"

namespace qel {
namespace gfx {
namespace opengl {

namespace {

const int info_log_size = 512;
const char *const attribute_names[] = {"in_position", "in_normal", "in_texcoord", "in_colour"};
// Components per attribute, in attribute_names order; the twelve floats of vertex_stride are their
// sum, 3 + 3 + 2 + 4, which is one interleaved vertex.
const int attribute_sizes[] = {3, 3, 2, 4};
const int vertex_stride = 12 * sizeof(float);

} // namespace

GLuint compile_stage(GLenum type, const std::string &source)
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
	// The shader is deleted before the throw, so a failed stage leaves no object behind; logs
	// longer than 511 characters are truncated.
	glGetShaderInfoLog_ptr(shader, info_log_size, nullptr, log);
	glDeleteShader_ptr(shader);
	throw util::Error(std::string(type == GL_VERTEX_SHADER ? "Vertex" : "Fragment") + " shader error: " + log);
}

void build_program(Shader::OpenGL_Shader *const stages[2], const bool owned[2], GLuint &program)
{
	for (int i = 0; i < 2; i++) {
		// Only owned stages without an object are compiled here; a shared stage must already have
		// been compiled by its owner, since its shader value is attached as is.
		if (owned[i] && stages[i]->shader == 0) {
			stages[i]->shader = compile_stage(stages[i]->type, stages[i]->source);
		}
	}
	// An existing program is kept without relinking, so repeat calls only fill in missing owned
	// stages.
	if (program != 0) {
		return;
	}
	program = glCreateProgram_ptr();
	glAttachShader_ptr(program, stages[0]->shader);
	glAttachShader_ptr(program, stages[1]->shader);
	glLinkProgram_ptr(program);
	// A program that does not link is as broken as a stage that does not
	// compile.
	GLint status = GL_FALSE;
	glGetProgramiv_ptr(program, GL_LINK_STATUS, &status);
	if (status != GL_TRUE) {
		char log[info_log_size] = "";
		glGetProgramInfoLog_ptr(program, info_log_size, nullptr, log);
		glDeleteProgram_ptr(program);
		// program goes back to 0, so a later call tries the link again.
		program = 0;
		throw util::Error(std::string("Shader link error: ") + log);
	}
}

void delete_program(Shader::OpenGL_Shader *const stages[2], const bool owned[2], GLuint &program)
{
	for (int i = 0; i < 2; i++) {
		// Stages not owned are left for their owner to delete.
		if (owned[i] && stages[i]->shader != 0) {
			glDeleteShader_ptr(stages[i]->shader);
			stages[i]->shader = 0;
		}
	}
	if (program != 0) {
		glDeleteProgram_ptr(program);
		program = 0;
	}
}

void use_program(GLuint program)
{
	glUseProgram_ptr(program);
}

void point_attributes(GLuint program, int locations[4], float *pointers[4], float *const arrays[4])
{
	for (int i = 0; i < 4; i++) {
		// A value of -1 marks an attribute not yet found; one the program lacks stays -1 and is
		// looked up again on each call.
		if (locations[i] == -1) {
			locations[i] = glGetAttribLocation_ptr(program, attribute_names[i]);
			if (locations[i] != -1) {
				glEnableVertexAttribArray_ptr(locations[i]);
			}
		}
	}
	for (int i = 0; i < 4; i++) {
		// pointers caches the last array given for each attribute, which skips
		// glVertexAttribPointer when that array is unchanged.
		if (locations[i] != -1 && pointers[i] != arrays[i]) {
			pointers[i] = arrays[i];
			glVertexAttribPointer_ptr(locations[i], attribute_sizes[i], GL_FLOAT, GL_FALSE, vertex_stride, arrays[i]);
		}
	}
}

int uniform_location(GLuint program, const std::string &name)
{
	return glGetUniformLocation_ptr(program, name.c_str());
}

void set_uniform(int location, float value)
{
	glUniform1f_ptr(location, value);
}

void set_uniform(int location, int value)
{
	glUniform1i_ptr(location, value);
}

void set_vectors(int location, int components, const float *values, int count)
{
	switch (components) {
	case 1: glUniform1fv_ptr(location, count, values); break;
	case 2: glUniform2fv_ptr(location, count, values); break;
	case 3: glUniform3fv_ptr(location, count, values); break;
	// Any components value other than 1, 2 or 3 is sent as vec4.
	default: glUniform4fv_ptr(location, count, values); break;
	}
}

void set_matrices(int location, int count, const glm::mat4 *matrices)
{
	// The matrices are packed into one buffer of 16 floats each, in glm's column-major order, so
	// transpose stays GL_FALSE; a count of 2 gives 32 floats.
	std::vector<float> buffer(static_cast<size_t>(count) * 16);
	for (int i = 0; i < count; i++) {
		const float *p = glm::value_ptr(matrices[i]);
		std::copy(p, p + 16, buffer.begin() + i * 16);
	}
	glUniformMatrix4fv_ptr(location, count, GL_FALSE, buffer.data());
}

void bind_texture(int unit, GLuint texture, int location)
{
	glActiveTexture_ptr(GL_TEXTURE0 + unit);
	glBindTexture_ptr(GL_TEXTURE_2D, texture);
	if (location != -1) {
		glUniform1i_ptr(location, unit);
	}
}

void rebind_texture0(GLuint texture)
{
	glActiveTexture_ptr(GL_TEXTURE0);
	// Texture 0 only selects unit 0 and leaves that unit's binding as it was.
	if (texture != 0) {
		glBindTexture_ptr(GL_TEXTURE_2D, texture);
	}
}

} // namespace opengl
} // namespace gfx
} // namespace qel
