/*
 * Reads an HLSL shader file into a D3D_Shader: a byte-counted table of variable records fills
 * variables and register_counts, and the bytes that remain become bytecode. Every table read goes
 * through read_byte, which turns the end of the data into LoadError, and the file is closed on
 * both paths.
 */
#include "gfx/hlsl_file.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/libutil.h"
#include "qel/core/error.h"
#include "qel/core/libutil.h"
#include "qel/core/util.h"

namespace qel {
namespace gfx {
namespace internal {

namespace {

int read_byte(SDL_RWops *file, const std::string &name)
{
	int c = util::SDL_fgetc(file);
	if (c < 0) {
		// A negative value from SDL_fgetc means the end of the data or a read error.
		throw util::LoadError("HLSL shader '" + name + "' is cut short.");
	}
	return c;
}

} // namespace

// Always read as a stream: raw mode would hand back bytes, not a stream.
void read_hlsl_file(const std::string &name, Shader::D3D_Shader *shader)
{
	int size = 0;
	SDL_RWops *file;
	try {
		file = util::open_file("gfx/shaders/hlsl/" + name + ".shader", &size, false);
	}
	catch (util::FileNotFoundError &) {
		throw util::FileNotFoundError("HLSL shader '" + name + "' not found.");
	}
	try {
		int count = read_byte(file, name);
		for (int i = 0; i < count; i++) {
			int length = read_byte(file, name);
			std::string variable;
			for (int j = 0; j < length; j++) {
				int c = read_byte(file, name);
				// Zero bytes are dropped from names, and a later record with the same name
				// replaces the earlier one.
				if (c != 0) {
					variable += static_cast<char>(c);
				}
			}
			Shader::D3D_Var_Info info;
			info.register_set = static_cast<char>(read_byte(file, name));
			info.register_index = read_byte(file, name);
			uint32_t registers = 0;
			// The count is little-endian: bytes 01 02 00 00 give 513.
			for (int shift = 0; shift < 32; shift += 8) {
				registers |= static_cast<uint32_t>(read_byte(file, name)) << shift;
			}
			shader->variables[variable] = info;
			// Clamped to INT_MAX, so a count above it stays positive as an int.
			shader->register_counts[variable] = static_cast<int>(std::min<uint32_t>(registers, INT_MAX));
		}
		Sint64 position = SDL_RWtell(file);
		// A 1000-byte file read up to 40 leaves 960 bytes of bytecode, and an unknown or
		// out-of-range position leaves 0.
		int left = position < 0 || position > size ? 0 : size - static_cast<int>(position);
		shader->bytecode.resize(left);
		if (!util::internal::read_fully(file, shader->bytecode.data(), left, 32768)) {
			throw util::LoadError("HLSL shader '" + name + "' is cut short.");
		}
	}
	catch (util::Error &) {
		util::close_file(file);
		throw;
	}
	util::close_file(file);
}

} // namespace internal
} // namespace gfx
} // namespace qel
