#ifndef QEL_GFX_OPENGL_SHADER_H
#define QEL_GFX_OPENGL_SHADER_H

#include <string>

#include <glm/glm.hpp>

#include "qel/gfx/shader.h"

// GLSL programs and their uniforms.
namespace qel {
namespace gfx {
namespace opengl {

// One stage compiled at once; an Error with the compiler's log.
GLuint compile_stage(GLenum type, const std::string &source);
// The owned stages that are not compiled yet, then the program unless it
// is linked already; an Error with the linker's log, and program stays 0.
void build_program(Shader::OpenGL_Shader *const stages[2], const bool owned[2], GLuint &program);
// The owned stages and the program, each set to 0.
void delete_program(Shader::OpenGL_Shader *const stages[2], const bool owned[2], GLuint &program);
void use_program(GLuint program);
// Looks up the attributes not found yet (enabling each one found), then
// points each found one whose array moved.
void point_attributes(GLuint program, int locations[4], float *pointers[4], float *const arrays[4]);
int uniform_location(GLuint program, const std::string &name);

void set_uniform(int location, float value);
void set_uniform(int location, int value);
void set_vectors(int location, int components, const float *values, int count);
void set_matrices(int location, int count, const glm::mat4 *matrices);
// The texture on the unit, and the sampler uniform at location (when
// found) to the unit.
void bind_texture(int unit, GLuint texture, int location);
// Unit 0 active, with the texture on it again unless that is 0.
void rebind_texture0(GLuint texture);

} // namespace opengl
} // namespace gfx
} // namespace qel

#endif
