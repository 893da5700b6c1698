#ifndef QEL_ASSETS_MODEL_H
#define QEL_ASSETS_MODEL_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace qel {
namespace gfx {

class Image;

// A tree of named frames, one of which carries the triangle mesh (12 floats
// per vertex, 3 vertices per triangle, ready for the vertex cache), and
// named animation sets whose bones hold one matrix per animation tick.
// Read from DirectX text files or the engine's own binary form.
class Model {
public:
	struct Weights;
	struct Bone;

	// The weight sets that weigh one vertex, and the bone of the current
	// animation each stands for; neither list owns its elements.
	struct Influence {
		std::vector<Weights *> weights;
		std::vector<Bone *> bones;
	};

	// The skin weights of one bone on one mesh.
	struct Weights {
		Weights();
		~Weights();
		Weights(const Weights &) = delete;
		Weights &operator=(const Weights &) = delete;
		static void *operator new(size_t size);
		static void operator delete(void *block);

		std::string name;
		float *weights;
		glm::mat4 offset;
		// The bone's combined matrix times offset, for skin_bone; skinning
		// computes it once per weight set and pose.
		glm::mat4 skin;
		Bone *skin_bone;
	};

	// One animated bone of one set.
	struct Bone {
		Bone();
		static void *operator new(size_t size);
		static void operator delete(void *block);

		std::string name;
		std::vector<glm::mat4> frames;
		glm::mat4 combined;
	};

	struct Animation {
		std::string name;
		std::map<std::string, Bone *> bones;
		bool precalculated = false;
		int rate = 0;
	};

	struct Instance {
		std::map<std::string, Animation *> animations;
		std::string current_animation;
		void (*callback)(void *) = nullptr;
		void *callback_data = nullptr;
		bool started = false;
		int elapsed = 0;
		int ticks_per_second = 60;
	};

	// One frame of the tree. Its destructor frees what it holds but not its
	// children (Model::destroy does).
	struct Node {
		Node();
		~Node();
		Node(const Node &) = delete;
		Node &operator=(const Node &) = delete;
		static void *operator new(size_t size);
		static void operator delete(void *block);

		// The caller keeps the inputs; normals, normal_indices, texcoords
		// and colours may be null.
		void create_arrays(float *positions, int *indices, float *normals, int *normal_indices,
			float *texcoords, float *colours, int triangles);
		Node *find(const std::string &name);
		void animate(Animation *set, int tick, glm::mat4 *parent_matrix);

		std::string name;
		Node *parent;
		glm::mat4 transform;
		float *vertices;
		float *animated_vertices;
		int *materials; // texture index per triangle, -1 for an untextured material
		std::vector<Image *> textures;
		int num_triangles;
		int num_vertices;
		Influence *influences;
		std::vector<Weights *> weights;
		std::vector<Node *> children;
		float min[3];
		float max[3];
	};

	Model();
	// Name relative to "gfx/models/", or a plain path with from_filesystem.
	Model(const std::string &name, bool from_filesystem);
	~Model();
	Model(const Model &) = delete;
	Model &operator=(const Model &) = delete;

	void read(const std::string &name, bool from_filesystem);

	// The DirectX text reader.
	void read_text_model(SDL_RWops *file);
	Node *read_text_frame(SDL_RWops *file, int depth = 1);
	Animation *read_animationset(SDL_RWops *file);
	Bone *read_animation(SDL_RWops *file);
	int read_byte(SDL_RWops *file);
	void unget(int c);
	void skip_whitespace(SDL_RWops *file);
	std::string read_word(SDL_RWops *file);
	void skip_section(SDL_RWops *file);

	// The binary form.
	bool save_binary_model(const std::string &path);
	void save_binary_animation(SDL_RWops *file, Animation *set);
	void save_binary_frame(SDL_RWops *file, Node *node);
	void read_binary_model(SDL_RWops *file);
	Animation *read_binary_animation(SDL_RWops *file);
	Node *read_binary_frame(SDL_RWops *file, int depth = 1);
	void write_string(SDL_RWops *file, const std::string &text);
	std::string read_string(SDL_RWops *file);
	void write_matrix(SDL_RWops *file, glm::mat4 &matrix);
	glm::mat4 read_matrix(SDL_RWops *file);

	Node *find(const std::string &name);
	// The frame "Model", else the first top-level frame; null without frames.
	Node *mesh_node();
	std::vector<Node *> get_nodes();
	void add_node(Node *node);
	static void destroy(Node *node);
	static void destroy(Animation *set);

	// Animation.
	static void static_start();
	static void update_all();
	void set_animation(const std::string &name, void (*callback)(void *) = nullptr, void *data = nullptr);
	Animation *get_animation(const std::string &name);
	std::string get_current_animation();
	int get_current_frame();
	void start();
	void stop();
	void reset();
	float *calc_frame(const std::string &name, int tick);
	void precalculate_animation(const std::string &name, int rate);
	void precalculate_animations(int rate);

	// The current pose through the vertex cache. Textured, with the default
	// shader current, the model shader draws with the tint; one run per
	// texture, then the triangles of untextured materials.
	void draw(SDL_Color colour, bool textured);
	void draw();
	void draw_tinted(SDL_Color colour);
	void draw_textured();
	void draw_tinted_textured(SDL_Color colour);

	// The models read from files, by the name they were read under.
	static std::map<std::string, Instance *> loaded_models;

	std::vector<Node *> frames;
	std::vector<int> pushed_back;
	int line = 0;
	Instance *instance;
	// Per set name, one vertex array per precalculated frame; owned.
	std::map<std::string, std::vector<float *>> precalculated_frames;

private:
	void free_all();
	void read_stream(SDL_RWops *file);
	void skin(Node *node, Animation *set, int tick, float *out);
};

} // namespace gfx
} // namespace qel

#endif
