// The HLSL shader file reader over arbitrary bytes, served from the data
// folder beside the fuzzer.
#include <cstdio>
#include <string>

#include "core/libutil.h"
#include "harness.h"
#include "qel/core/error.h"
#include "qel/core/folders.h"
#include "qel/core/libutil.h"
#include "qel/gfx/shader.h"

using namespace qel;

void fuzz::run(const uint8_t *data, size_t size)
{
	// The data/gfx/shaders/hlsl folder under the base path is made once per process; each input is
	// then written there as fuzz.shader and loaded by the name "fuzz".
	static const std::string folder = [] {
		std::string path = util::internal::base_path() + "data";
		for (const char *part : {"", "/gfx", "/gfx/shaders", "/gfx/shaders/hlsl"}) {
			util::mkdir(path + part);
		}
		return path + "/gfx/shaders/hlsl/";
	}();
	// An input that can't be written is skipped.
	FILE *f = fopen((folder + "fuzz.shader").c_str(), "wb");
	if (!f) {
		return;
	}
	fwrite(data, 1, size, f);
	fclose(f);

	try {
		// A loaded shader may not hold more bytecode than the input, nor more than 255 variables,
		// and it needs one register count per variable; load failures arrive as util::Error and
		// are ignored.
		gfx::Shader::D3D_Vertex_Shader *shader = gfx::Shader::load_d3d_vertex_shader("fuzz");
		require(shader->bytecode.size() <= size && shader->variables.size() <= 255 &&
			shader->variables.size() == shader->register_counts.size());
		delete shader;
	}
	catch (util::Error &) {
	}
}
