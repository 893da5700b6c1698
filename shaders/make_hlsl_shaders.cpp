// Writes the engine's built-in Direct3D shaders as the HLSL shader files it
// reads ("<name>.shader": a count byte, the variable records, then the
// bytecode) into the folder named by the one argument. The bytecode is a
// shader model 2 version token and the end token: the stand-in device takes
// shaders as opaque code and checks only the version.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Variable {
	std::string name;
	char register_set; // 'c' float constants, 's' a sampler
	uint8_t register_index;
	uint32_t registers;
};

struct Shader_File {
	std::string name;
	uint32_t version;
	std::vector<Variable> variables;
};

const uint32_t vertex_2_0 = 0xFFFE0200;
const uint32_t pixel_2_0 = 0xFFFF0200;
const uint32_t end_token = 0x0000FFFF;

// The same uniforms as the built-in GLSL programs.
const Shader_File files[] = {
	{"qel_default_vertex", vertex_2_0, {{"modelview", 'c', 0, 4}, {"proj", 'c', 4, 4}}},
	{"qel_default_fragment", pixel_2_0, {}},
	{"qel_default_textured_fragment", pixel_2_0, {{"tex", 's', 0, 1}}},
	{"qel_model_fragment", pixel_2_0, {{"tex", 's', 0, 1}, {"tint", 'c', 0, 1}}},
};

void put32(std::string &out, uint32_t value)
{
	for (int shift = 0; shift < 32; shift += 8) {
		out += static_cast<char>((value >> shift) & 0xFF);
	}
}

std::string contents(const Shader_File &file)
{
	std::string out;
	out += static_cast<char>(file.variables.size());
	for (const Variable &v : file.variables) {
		out += static_cast<char>(v.name.size());
		out += v.name;
		out += v.register_set;
		out += static_cast<char>(v.register_index);
		put32(out, v.registers);
	}
	put32(out, file.version);
	put32(out, end_token);
	return out;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: %s folder\n", argv[0]);
		return 2;
	}
	for (const Shader_File &file : files) {
		std::string path = std::string(argv[1]) + "/" + file.name + ".shader";
		std::string bytes = contents(file);
		FILE *f = fopen(path.c_str(), "wb");
		if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) {
			fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
			return 1;
		}
	}
	return 0;
}
