#ifndef QEL_GFX_SHADER_H
#define QEL_GFX_SHADER_H

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_opengl.h>
#include <glm/glm.hpp>

class IDirect3DVertexShader9;
class IDirect3DPixelShader9;

namespace qel {
namespace gfx {

class Image;

// One GPU program: a GLSL program linked from a vertex and a fragment stage
// under OpenGL, a vertex and a pixel shader made from precompiled bytecode
// under Direct3D. Uniforms are set by name on the shader in use. Every
// shader is listed in loaded_shaders so that device loss can release and
// rebuild them all.
class Shader {
public:
	// Kept with a stage; the desktop header does not use it.
	enum Precision {
		PRECISION_LOW = 1,
		PRECISION_MEDIUM = 2,
		PRECISION_HIGH = 3
	};

	// One compiled stage, which other programs may share.
	struct OpenGL_Shader {
		GLenum type;
		Precision precision;
		GLuint shader; // 0 until compiled
		std::string source; // header included
	};

	struct D3D_Var_Info {
		int register_index;
		char register_set; // 'c' float, 'i' integer, 'b' boolean constants; others are ignored
	};

	// A stage read from the engine's HLSL shader file.
	struct D3D_Shader {
		std::map<std::string, D3D_Var_Info> variables;
		std::map<std::string, int> register_counts;
		std::vector<unsigned char> bytecode;
	};

	struct D3D_Vertex_Shader : D3D_Shader {
		IDirect3DVertexShader9 *shader = nullptr;
	};

	struct D3D_Fragment_Shader : D3D_Shader {
		IDirect3DPixelShader9 *shader = nullptr;
	};

	// New stages, not yet compiled.
	static OpenGL_Shader *load_opengl_vertex_shader(const std::string &source, Precision precision);
	static OpenGL_Shader *load_opengl_fragment_shader(const std::string &source, Precision precision);
	// "#version 120" and a line feed in front of the source.
	static std::string add_opengl_header(bool vertex, Precision precision, const std::string &source);
	// "gfx/shaders/hlsl/" + name + ".shader" through the data layer; no
	// device object yet. FileNotFoundError, or LoadError for a cut table.
	static D3D_Vertex_Shader *load_d3d_vertex_shader(const std::string &name);
	static D3D_Fragment_Shader *load_d3d_fragment_shader(const std::string &name);
	static void load_d3d_shader(const std::string &name, D3D_Shader *shader);
	// One stage compiled at once; an Error with the compiler's log.
	static GLuint compile_opengl_vertex_shader(const std::string &source);
	static GLuint compile_opengl_fragment_shader(const std::string &source);
	static GLuint compile_opengl_shader(GLenum type, const std::string &source);

	// The shader owns (compiles, releases and deletes) the stages it is told
	// to; a shared stage has exactly one owner, made first. A stage that
	// cannot be built throws, and the shader is not made; the stages it was
	// to own are gone then.
	Shader(OpenGL_Shader *vertex, OpenGL_Shader *fragment, bool owns_vertex, bool owns_fragment);
	Shader(D3D_Vertex_Shader *vertex, D3D_Fragment_Shader *fragment, bool owns_vertex, bool owns_fragment);
	~Shader();
	Shader(const Shader &) = delete;
	Shader &operator=(const Shader &) = delete;

	void use();
	void reload(bool full);
	void release(bool full);
	int get_uniform_location(const std::string &name);
	void set_opengl_attributes(float *positions, float *normals, float *texcoords, float *colours);

	void set_float(const std::string &name, float value);
	void set_int(const std::string &name, int value);
	void set_bool(const std::string &name, bool value);
	bool set_colour(const std::string &name, SDL_Color colour);
	// components 1 to 4, count vectors.
	bool set_float_vector(const std::string &name, int components, const float *values, int count);
	void set_matrix(const std::string &name, glm::mat4 &matrix);
	void set_matrix_array(const std::string &name, int count, glm::mat4 *matrices);
	void set_texture(const std::string &name, Image *image, int unit);
	// Clears the textures the previous shader bound.
	void unbind(Shader *previous);
	GLuint get_opengl_shader();

	static void static_start();
	static void reload_all(bool full);
	static void release_all(bool full);
	static void audit();
	static std::vector<std::pair<std::string, Image *>> &get_bound_images();
	static void rebind_opengl_texture0();

	static std::vector<Shader *> loaded_shaders;
	static Shader *last_shader;
	// Textures bound through set_texture: the uniform's name and the root
	// image, by texture unit.
	static std::vector<std::pair<std::string, Image *>> bound_images;
	static GLuint opengl_texture0;
	static int d3d_vertex_shader_count, d3d_fragment_shader_count;

	const bool opengl;
	const bool owns_vertex, owns_fragment;

private:
	enum Attribute { POSITION, NORMAL, TEXCOORD, COLOUR, ATTRIBUTES };

	void init();
	void free_owned_stages();
	void set_d3d_constant(const std::string &name, float f, int i);

	OpenGL_Shader *opengl_vertex = nullptr;
	OpenGL_Shader *opengl_fragment = nullptr;
	GLuint program = 0;
	int attribute_locations[ATTRIBUTES];
	float *attribute_pointers[ATTRIBUTES];
	std::map<std::string, int> uniform_locations;

	D3D_Vertex_Shader *d3d_vertex = nullptr;
	D3D_Fragment_Shader *d3d_fragment = nullptr;
};

} // namespace gfx
} // namespace qel

#endif
