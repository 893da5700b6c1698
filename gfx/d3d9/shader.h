#ifndef QEL_GFX_D3D9_SHADER_H
#define QEL_GFX_D3D9_SHADER_H

#include <string>

#include <glm/glm.hpp>

#include "qel/gfx/shader.h"

// Direct3D shader pairs and their constants.
namespace qel {
namespace gfx {
namespace d3d9 {

using Vertex = Shader::D3D_Vertex_Shader;
using Fragment = Shader::D3D_Fragment_Shader;

// Device objects for the owned stages that have none; LoadError.
void create_stages(Vertex *vertex, Fragment *fragment, bool owns_vertex, bool owns_fragment);
void release_stages(Vertex *vertex, Fragment *fragment, bool owns_vertex, bool owns_fragment);
void use_pair(Vertex *vertex, Fragment *fragment);

// One value by the variable's register set: a float4, an int4 or a bool.
void set_constant(Vertex *vertex, Fragment *fragment, const std::string &name, float f, int i);
// A float4 into the float registers of every stage that holds the name.
void set_colour(Vertex *vertex, Fragment *fragment, const std::string &name, const float values[4]);
// Vectors of 1 to 4 components, padded to a register each.
void set_vectors(Vertex *vertex, Fragment *fragment, const std::string &name, int components,
	const float *values, int count);
// Matrices in rows, four registers each, never past the variable's count.
void set_matrices(Vertex *vertex, Fragment *fragment, const std::string &name, int count,
	const glm::mat4 *matrices);
// The root image's texture on the stage of the fragment variable's
// register; a null image clears the unit. Nothing while the device is lost.
void set_texture(Fragment *fragment, const std::string &name, Image *root, int unit);
// The padding buffer of short vectors goes.
void free_scratch();
// The counters of the shader objects.
void audit_shaders();

} // namespace d3d9
} // namespace gfx
} // namespace qel

#endif
