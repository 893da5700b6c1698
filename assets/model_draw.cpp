// Drawing a model's current pose through the vertex cache.
#include "qel/assets/model.h"
#include "qel/core/quarn.h"
#include "qel/gfx/screen.h"
#include "qel/gfx/shader.h"
#include "qel/gfx/vertex_cache.h"

namespace qel {
namespace gfx {

namespace {

// The triangles from the first to the last of texture t (-1: untextured)
// as one run of the cache.
void draw_run(Vertex_Cache *vc, Model::Node *node, int t, float *array)
{
	int first = -1, last = -1;
	for (int i = 0; i < node->num_triangles; i++) {
		int texture = node->materials ? node->materials[i] : -1;
		if (texture == t) {
			first = first < 0 ? i : first;
			last = i;
		}
	}
	if (first < 0) {
		return;
	}
	if (t >= 0) {
		vc->start(node->textures[size_t(t)], false);
	}
	else {
		vc->start(false);
	}
	vc->cache_3d_immediate(array + size_t(first) * 36, last - first + 1);
}

} // namespace

void Model::draw(SDL_Color colour, bool textured)
{
	Node *node = mesh_node();
	if (!node) {
		return;
	}
	float *array = calc_frame(instance->current_animation, get_current_frame());
	if (!array) {
		return;
	}
	Vertex_Cache *vc = Vertex_Cache::instance();
	if (!textured || node->textures.empty()) {
		vc->start(false);
		vc->cache_3d_immediate(array, node->num_triangles);
		return;
	}

	Shader *remembered = quarn::current_shader;
	if (remembered == quarn::default_shader) {
		quarn::current_shader = quarn::model_shader;
		quarn::model_shader->use();
		quarn::model_shader->set_colour("tint", colour);
		update_projection();
	}
	// One run per texture; then the triangles of untextured materials,
	// under the default shader again when it was current.
	for (size_t t = 0; t < node->textures.size(); t++) {
		draw_run(vc, node, int(t), array);
	}
	if (remembered == quarn::default_shader) {
		quarn::current_shader = quarn::default_shader;
		quarn::default_shader->use();
		update_projection();
	}
	draw_run(vc, node, -1, array);
}

void Model::draw()
{
	draw(quarn::white, false);
}

void Model::draw_tinted(SDL_Color colour)
{
	draw(colour, false);
}

void Model::draw_textured()
{
	draw(quarn::white, true);
}

void Model::draw_tinted_textured(SDL_Color colour)
{
	draw(colour, true);
}

} // namespace gfx
} // namespace qel
