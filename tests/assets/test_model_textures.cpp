// Model materials with texture files, read through the data layer under the
// engine's own graphics start.
#include <gtest/gtest.h>

#include "model_fixtures.h"
#include "qel/assets/model.h"
#include "qel/gfx/gfx.h"
#include "qel/gfx/image.h"
#include "qel/gfx/vertex_cache.h"
#include "tests/gfx/engine_fixture.h"
#include "tests/gfx/images_support.h"

using namespace qel;
using gfx::Model;

namespace {

// The engine fixture supplies args, start, stop and the home folder used below.
class ModelTextures : public Engine_Test {};

// Builds a Material template: four face colour values, the power, three specular and three
// emissive values. A TextureFilename member is added only when a texture is given.
std::string material(const std::string &texture)
{
	std::string m = "Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; ";
	return m + (texture.empty() ? "" : "TextureFilename { \"" + texture + "\"; } ") + "}\n";
}

// Three triangles: material 1 (texture a), material 0 (none), material 2 (texture b).
std::string textured_model(const std::string &second_texture)
{
	// All three faces use the same three corners. The MeshMaterialList gives 3 materials and the
	// face indices 1, 0, 2.
	return test::x_header + "Frame Model {\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 3; 3;0,1,2;, 3;0,1,2;, 3;0,1,2;;\n"
		"MeshMaterialList { 3; 3; 1, 0, 2;;\n" + material("") + material("a.png") + material(second_texture) + "} } }\n";
}

} // namespace

TEST_F(ModelTextures, EachMaterialKeepsItsOwnTexture)
{
	args({"-multisampling"});
	start();
	test::Picture picture = {2, 2, test::Pixels(16, 255)};
	// One PNG is served under both texture names.
	std::string png = test::png_file(picture);
	{
		test::Served_Data data({{"gfx/textures/a.png", png}, {"gfx/textures/b.png", png},
			{"gfx/models/m.x", textured_model("b.png")}, {"gfx/models/bad.x", textured_model("missing.png")}});
		Model model("m.x", false);
		EXPECT_EQ(Model::loaded_models["m.x"], model.instance) << "registered under the caller's name";
		Model::Node *node = model.frames[0];
		ASSERT_EQ(node->textures.size(), 2u) << "the untextured material adds none";
		EXPECT_EQ(node->textures[0]->filename, "gfx/textures/a.png");
		EXPECT_EQ(node->textures[1]->filename, "gfx/textures/b.png");
		// Textures are numbered only over the textured materials. So material 1 is texture 0,
		// material 2 is texture 1, and the untextured material 0 maps to -1.
		const int expected[3] = {0, -1, 1};
		for (int t = 0; t < 3; t++) {
			EXPECT_EQ(node->materials[t], expected[t]) << t;
		}

		// The binary copy must keep the same texture list and the same per-triangle indices.
		ASSERT_TRUE(model.save_binary_model(home / "m.kfx"));
		Model back(home / "m.kfx", true);
		Model::Node *read = back.frames[0];
		ASSERT_EQ(read->textures.size(), 2u);
		EXPECT_EQ(read->textures[1]->filename, "gfx/textures/b.png");
		for (int t = 0; t < 3; t++) {
			EXPECT_EQ(read->materials[t], expected[t]) << t;
		}

		// A texture that cannot be read fails the whole model.
		EXPECT_THROW(Model("bad.x", false), util::Error);
		// A failed load leaves no entry in the table.
		EXPECT_EQ(Model::loaded_models.count("bad.x"), 0u);
		// none.x is not served at all.
		EXPECT_THROW(Model("none.x", false), util::FileNotFoundError);
	}
	// Once every Model of the block is destroyed, the table is empty again.
	EXPECT_TRUE(Model::loaded_models.empty());
}

TEST_F(ModelTextures, DrawingRunsOncePerTextureWithTheModelShaderAndItsTint)
{
	// Runs once per back end. Only the Direct3D side records draws to inspect, so the OpenGL pass
	// checks just the shader state.
	for (const char *back_end : {"-opengl", "+opengl"}) {
		SCOPED_TRACE(back_end);
		args({back_end, "-multisampling"});
		start();
		test::Picture picture = {2, 2, test::Pixels(16, 255)};
		std::string png = test::png_file(picture);
		{
			test::Served_Data data({{"gfx/textures/a.png", png}, {"gfx/textures/b.png", png},
				{"gfx/models/m.x", textured_model("b.png")}});
			Model model("m.x", false);
			Model::Node *node = model.frames[0];
			gfx::Vertex_Cache *vc = gfx::Vertex_Cache::instance();
			const SDL_Color tint = {51, 102, 153, 255};
			IDirect3DPixelShader9 *untextured_shader = nullptr;

			// Untextured, the whole mesh at once, the shader untouched.
			size_t before = quarn::opengl ? 0 : quarn::d3d_device->draws().size();
			model.draw_tinted(tint);
			vc->end();
			EXPECT_EQ(quarn::current_shader, quarn::default_shader);
			if (!quarn::opengl) {
				const std::vector<d3d9::Draw> &all = quarn::d3d_device->draws();
				ASSERT_EQ(all.size(), before + 1);
				// One draw covers all 3 triangles.
				EXPECT_EQ(all.back().primitives, 3u);
				untextured_shader = all.back().pixel_shader;
				before = all.size();
			}

			// Textured: texture a (triangle 0), texture b (triangle 2), then
			// the untextured material (triangle 1), under the tint.
			model.draw_tinted_textured(tint);
			vc->end();
			EXPECT_EQ(quarn::current_shader, quarn::default_shader) << "the default shader is back";
			if (!quarn::opengl) {
				const std::vector<d3d9::Draw> &all = quarn::d3d_device->draws();
				ASSERT_EQ(all.size(), before + 3);
				// Draw order follows the texture index: a, then b, then the untextured material.
				EXPECT_EQ(all[before].textures.at(0), node->textures[0]->internal_data->video_texture);
				EXPECT_EQ(all[before + 1].textures.at(0), node->textures[1]->internal_data->video_texture);
				EXPECT_EQ(all[before + 2].pixel_shader, untextured_shader)
					<< "an untextured material is drawn untextured";
				EXPECT_NE(all[before].pixel_shader, untextured_shader);
				for (size_t d = before; d < before + 3; d++) {
					EXPECT_EQ(all[d].primitives, 1u);
				}
				// The tint 51, 102, 153, 255 divided by 255 gives 0.2, 0.4, 0.6 and 1.0 in the
				// first four pixel constants.
				const std::vector<float> &c = all[before].pixel_constants.f;
				ASSERT_GE(c.size(), 4u);
				EXPECT_FLOAT_EQ(c[0], 0.2f);
				EXPECT_FLOAT_EQ(c[1], 0.4f);
				EXPECT_FLOAT_EQ(c[2], 0.6f);
				EXPECT_FLOAT_EQ(c[3], 1.0f);
			}

			// A game's own shader stays in use, and gets no tint.
			gfx::Shader *own = quarn::model_shader;
			quarn::current_shader = own;
			own->use();
			before = quarn::opengl ? 0 : quarn::d3d_device->draws().size();
			model.draw_tinted_textured(quarn::white);
			vc->end();
			EXPECT_EQ(quarn::current_shader, own);
			if (!quarn::opengl) {
				const std::vector<d3d9::Draw> &all = quarn::d3d_device->draws();
				ASSERT_EQ(all.size(), before + 3);
				// The white tint is not written under the game's shader, so the constants keep 0.2
				// from the previous draw.
				EXPECT_FLOAT_EQ(all[before].pixel_constants.f[0], 0.2f) << "the earlier tint stands";
			}
			// Restores the default shader so the next pass starts from it.
			quarn::current_shader = quarn::default_shader;
			quarn::default_shader->use();
		}
		// Stopped on each pass so the next start takes the other back end's arguments.
		stop();
	}
}
