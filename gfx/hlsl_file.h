#ifndef QEL_GFX_HLSL_FILE_H
#define QEL_GFX_HLSL_FILE_H

#include <string>

#include "qel/gfx/shader.h"

namespace qel {
namespace gfx {
namespace internal {

// The engine's HLSL shader file "gfx/shaders/hlsl/" + name + ".shader"
// through the data layer: a count byte, that many variable records (name
// length, name, register set, register index, register count as 32 bits),
// then the bytecode to the end. FileNotFoundError, or LoadError for a cut
// table.
void read_hlsl_file(const std::string &name, Shader::D3D_Shader *shader);

} // namespace internal
} // namespace gfx
} // namespace qel

#endif
