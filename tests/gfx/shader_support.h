/*
 * Supplies the shader tests with GLSL sources, a counting wrapper around three OpenGL entry
 * points, and builders for HLSL shader files. count_gl_calls saves the engine's current function
 * pointers and puts forwarding counters in their place, so it must run after those pointers are
 * loaded. The uniform readers call the saved lookup directly, so their own queries add nothing to
 * the counts. shader_file puts a variable table in front of the bytecode, and Shader_Files
 * installs such files as quarn::zok under the HLSL path the engine reads.
 */
#ifndef QEL_TEST_SHADER_SUPPORT_H
#define QEL_TEST_SHADER_SUPPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "d3d9/d3d9.h"
#include "gfx/opengl/gl.h"
#include "qel/core/quarn.h"
#include "qel/core/zok.h"
#include "zok_writer.h"

// What the shader tests share: GLSL texts with every kind of uniform, the
// engine's OpenGL calls counted, and HLSL shader files served from memory.
namespace test {

// Each of the four attributes feeds an output, so none can be dropped as unused.
inline const char *const vertex_text =
	"uniform mat4 modelview;\n"
	"uniform mat4 proj;\n"
	"attribute vec3 in_position;\n"
	"attribute vec3 in_normal;\n"
	"attribute vec2 in_texcoord;\n"
	"attribute vec4 in_colour;\n"
	"varying vec2 texcoord;\n"
	"varying vec4 colour;\n"
	"void main() {\n"
	"	texcoord = in_texcoord;\n"
	"	colour = in_colour * vec4(in_normal, 1.0);\n"
	"	gl_Position = proj * modelview * vec4(in_position, 1.0);\n"
	"}\n";

// Every uniform feeds gl_FragColor, because GLSL compilers may drop unused uniforms and their
// locations would then be missing.
inline const char *const fragment_text =
	"uniform sampler2D tex;\n"
	"uniform vec4 tint;\n"
	"uniform float amount;\n"
	"uniform int steps;\n"
	"uniform bool use_tex;\n"
	"uniform vec2 pair[2];\n"
	"uniform mat4 bones[2];\n"
	"varying vec2 texcoord;\n"
	"varying vec4 colour;\n"
	"void main() {\n"
	"	vec4 c = use_tex ? texture2D(tex, texcoord) : colour;\n"
	"	gl_FragColor = c * tint * amount * float(steps) + vec4(pair[0], pair[1]) + bones[0][0] + bones[1][1];\n"
	"}\n";

// Counts the calls of a few entry points while passing them on, from
// count_gl_calls until uncount_gl_calls.
struct Gl_Calls {
	int uniform_lookups = 0, program_uses = 0, attribute_pointers = 0;
	PFNGLGETUNIFORMLOCATIONPROC real_get_uniform_location = nullptr;
	PFNGLUSEPROGRAMPROC real_use_program = nullptr;
	PFNGLVERTEXATTRIBPOINTERPROC real_vertex_attrib_pointer = nullptr;
};

// A single global, because the counting functions are plain function pointers and cannot carry
// state of their own.
inline Gl_Calls gl_calls;

inline GLint APIENTRY counting_get_uniform_location(GLuint program, const GLchar *name)
{
	gl_calls.uniform_lookups++;
	return gl_calls.real_get_uniform_location(program, name);
}

inline void APIENTRY counting_use_program(GLuint program)
{
	gl_calls.program_uses++;
	gl_calls.real_use_program(program);
}

inline void APIENTRY counting_vertex_attrib_pointer(GLuint index, GLint size, GLenum type, GLboolean normalised,
	GLsizei stride, const void *pointer)
{
	gl_calls.attribute_pointers++;
	gl_calls.real_vertex_attrib_pointer(index, size, type, normalised, stride, pointer);
}

inline void count_gl_calls()
{
	// Clears the counts and the saved pointers on every call.
	gl_calls = Gl_Calls();
	gl_calls.real_get_uniform_location = qel::gfx::glGetUniformLocation_ptr;
	qel::gfx::glGetUniformLocation_ptr = counting_get_uniform_location;
	gl_calls.real_use_program = qel::gfx::glUseProgram_ptr;
	qel::gfx::glUseProgram_ptr = counting_use_program;
	gl_calls.real_vertex_attrib_pointer = qel::gfx::glVertexAttribPointer_ptr;
	qel::gfx::glVertexAttribPointer_ptr = counting_vertex_attrib_pointer;
}

template <typename F> F gl_entry(const char *name)
{
	// Goes straight to SDL, bypassing the engine's pointer table.
	return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

// The uniform's floats, looked up past the counting.
inline std::vector<float> uniform_floats(GLuint program, const char *name, int n)
{
	std::vector<float> values(n);
	// Uses the saved real lookup, so count_gl_calls must have run first. n must cover the whole
	// uniform, because glGetUniformfv writes all of it; a mat4 needs 16.
	gl_entry<PFNGLGETUNIFORMFVPROC>("glGetUniformfv")(program, gl_calls.real_get_uniform_location(program, name),
		values.data());
	return values;
}

inline int uniform_int(GLuint program, const char *name)
{
	// -1 is left in place if the query writes nothing.
	GLint value = -1;
	gl_entry<PFNGLGETUNIFORMIVPROC>("glGetUniformiv")(program, gl_calls.real_get_uniform_location(program, name),
		&value);
	return value;
}

inline GLint gl_integer(GLenum what)
{
	GLint value = -1;
	gl_entry<decltype(&glGetIntegerv)>("glGetIntegerv")(what, &value);
	return value;
}

// One record of an HLSL shader file's variable table.
struct Variable {
	std::string name;
	char set;
	uint8_t index;
	uint32_t registers;
};

// Low byte first. For example, 0x01020304 becomes the bytes 04 03 02 01.
inline std::string le32(uint32_t v)
{
	std::string out;
	for (int shift = 0; shift < 32; shift += 8) {
		out += static_cast<char>((v >> shift) & 0xFF);
	}
	return out;
}

inline std::string shader_file(const std::vector<Variable> &variables, const std::string &bytecode)
{
	// The count and each name length take one byte each, so both must stay below 256. Each record
	// is the length, the name, set, index and four little-endian register bytes; "tint" takes 11
	// bytes.
	std::string out(1, static_cast<char>(variables.size()));
	for (const Variable &v : variables) {
		out += static_cast<char>(v.name.size());
		out += v.name;
		out += v.set;
		out += static_cast<char>(v.index);
		out += le32(v.registers);
	}
	return out + bytecode;
}

// A minimal program of two tokens: the version token followed by the end token, 8 bytes in all.
inline const std::string vs_code = le32(0xFFFE0200) + le32(D3DSIO_END);
inline const std::string ps_code = le32(0xFFFF0200) + le32(D3DSIO_END);

// HLSL shader files by name, served from an archive in memory while alive.
class Shader_Files {
public:
	explicit Shader_Files(const std::vector<Zok_Member> &files)
	{
		std::vector<Zok_Member> members;
		for (const Zok_Member &m : files) {
			// A name such as "tint" is served as "gfx/shaders/hlsl/tint.shader".
			members.push_back({"gfx/shaders/hlsl/" + m.name + ".shader", m.bytes});
		}
		archive = make_zok(members);
		// Deletes any archive already installed, so replacing it does not leak.
		delete qel::quarn::zok;
		// The ZOK reads archive's bytes in place, so archive must outlive it. The destructor
		// deletes zok before the member goes.
		qel::quarn::zok = new qel::util::ZOK(reinterpret_cast<unsigned char *>(&archive[0]),
			static_cast<int>(archive.size()));
	}

	~Shader_Files()
	{
		delete qel::quarn::zok;
		qel::quarn::zok = nullptr;
	}

	// Copies are refused, since two of them would both delete the same quarn::zok.
	Shader_Files(const Shader_Files &) = delete;
	Shader_Files &operator=(const Shader_Files &) = delete;

private:
	std::string archive;
};

} // namespace test

#endif
