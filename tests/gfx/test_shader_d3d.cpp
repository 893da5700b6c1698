// Direct3D shader pairs on the stand-in device, read from HLSL shader files.
#include <cstdint>
#include <memory>

#include "d3d9_fixture.h"
#include "gfx/context.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/gfx/shader.h"
#include "shader_support.h"

using namespace qel;
using gfx::Shader;
using test::ps_code;
using test::shader_file;
using test::vs_code;

namespace {

// Shader files served from an archive in memory.
class ShaderD3D : public D3D9Test {
protected:
	// Points the engine at the test device, marks it not lost and starts Shader's statics; each
	// test then serves its own files.
	void SetUp() override
	{
		D3D9Test::SetUp();
		quarn::opengl = false;
		quarn::d3d_device = device;
		gfx::internal::gfx_context.d3d_lost = false;
		Shader::static_start();
	}

	// Every shader must be deleted by now; the files go before the device handle is cleared.
	void TearDown() override
	{
		EXPECT_TRUE(Shader::loaded_shaders.empty());
		files.reset();
		quarn::d3d_device = nullptr;
		D3D9Test::TearDown();
	}

	// The old set is dropped before the new one is built, so two sets never exist at once.
	void serve(const std::vector<test::Zok_Member> &served)
	{
		files.reset();
		files.reset(new test::Shader_Files(served));
	}

	Shader *pair(const std::string &vertex, const std::string &fragment)
	{
		return new Shader(Shader::load_d3d_vertex_shader(vertex), Shader::load_d3d_fragment_shader(fragment), true, true);
	}

	std::unique_ptr<test::Shader_Files> files;
};

// Returns the message of a util::Error thrown by f, or an empty string when nothing is thrown.
std::string error_of(void (*f)())
{
	try {
		f();
	}
	catch (util::Error &e) {
		return e.error_message;
	}
	return "";
}

} // namespace

TEST_F(ShaderD3D, TheFileIsAVariableTableThenBytecode)
{
	// "po", a zero byte, then "s": the loader drops the zero byte, so the name is found as "pos".
	std::string name_with_zero = std::string("po", 2) + '\0' + "s";
	serve({
		{"table", shader_file({{"proj", 'c', 4, 4}, {name_with_zero, 'i', 2, 1}, {"flag", 'b', 7, 1},
			{"proj", 'c', 8, 3}, {"odd", 'x', 1, 0x80000000u}}, vs_code)},
		{"empty", shader_file({}, ps_code)},
	});
	Shader::D3D_Vertex_Shader *table = Shader::load_d3d_vertex_shader("table");
	// Five records but four names, since the second "proj" replaces the first.
	ASSERT_EQ(table->variables.size(), 4u);
	EXPECT_EQ(table->variables["proj"].register_index, 8) << "the last record of a name wins";
	EXPECT_EQ(table->variables["proj"].register_set, 'c');
	EXPECT_EQ(table->register_counts["proj"], 3);
	EXPECT_EQ(table->variables["pos"].register_set, 'i') << "zero bytes are dropped from names";
	EXPECT_EQ(table->variables["pos"].register_index, 2);
	EXPECT_EQ(table->variables["flag"].register_index, 7);
	// A count of 0x80000000 is stored as INT32_MAX.
	EXPECT_EQ(table->register_counts["odd"], INT32_MAX);
	EXPECT_EQ(std::string(table->bytecode.begin(), table->bytecode.end()), vs_code);
	// Loading only reads the file; the device shader is not created here.
	EXPECT_EQ(table->shader, nullptr);
	delete table;

	Shader::D3D_Fragment_Shader *empty = Shader::load_d3d_fragment_shader("empty");
	EXPECT_TRUE(empty->variables.empty());
	EXPECT_EQ(std::string(empty->bytecode.begin(), empty->bytecode.end()), ps_code);
	delete empty;
}

TEST_F(ShaderD3D, MissingOrCutFilesAreErrors)
{
	// With no bytecode the file is all table, so every proper prefix ends inside it; prefix 0 is
	// the empty file.
	std::string whole = shader_file({{"proj", 'c', 4, 4}, {"tint", 'c', 0, 1}}, "");
	std::vector<test::Zok_Member> files;
	// Every cut inside the table: the count, a name, the set, the index, the count bytes.
	for (size_t cut = 0; cut < whole.size(); cut++) {
		files.push_back({"cut" + std::to_string(cut), whole.substr(0, cut)});
	}
	serve(files);
	for (size_t cut = 0; cut < whole.size(); cut++) {
		std::string message;
		try {
			delete Shader::load_d3d_vertex_shader("cut" + std::to_string(cut));
		}
		catch (util::LoadError &e) {
			message = e.error_message;
		}
		EXPECT_EQ(message, "Load error: HLSL shader 'cut" + std::to_string(cut) + "' is cut short.") << cut;
	}
	// A name never served gives a not-found error instead.
	EXPECT_EQ(error_of([] { delete Shader::load_d3d_fragment_shader("nowhere"); }),
		"File not found: HLSL shader 'nowhere' not found.");
}

TEST_F(ShaderD3D, BytecodeIsCheckedByTheDevice)
{
	serve({
		{"vs", shader_file({}, vs_code)},
		{"ps", shader_file({}, ps_code)},
		{"short", shader_file({}, std::string("\x00\x02\xFE", 3))},
		{"none", shader_file({}, "")},
	});
	// The vertex stage is created first: with both stages wrong only its error is reported, and
	// the fragment error appears once the vertex bytecode is good.
	EXPECT_EQ(error_of([] { delete new Shader(Shader::load_d3d_vertex_shader("ps"), Shader::load_d3d_fragment_shader("ps"), true, true); }),
		"Load error: Error creating vertex shader (precompiled)!");
	EXPECT_EQ(error_of([] { delete new Shader(Shader::load_d3d_vertex_shader("vs"), Shader::load_d3d_fragment_shader("vs"), true, true); }),
		"Load error: Error creating fragment shader (precompiled)!");
	EXPECT_EQ(error_of([] { delete new Shader(Shader::load_d3d_vertex_shader("short"), Shader::load_d3d_fragment_shader("ps"), true, true); }),
		"Load error: Error creating vertex shader (precompiled)!");
	EXPECT_EQ(error_of([] { delete new Shader(Shader::load_d3d_vertex_shader("vs"), Shader::load_d3d_fragment_shader("none"), true, true); }),
		"Load error: Error creating fragment shader (precompiled)!");
	// A failed construction leaves no device shader behind.
	EXPECT_EQ(Shader::d3d_vertex_shader_count, 0);
	EXPECT_EQ(Shader::d3d_fragment_shader_count, 0);
	EXPECT_EQ(d3d9::live_objects().size(), 3u) << "only the device's own objects";
}

TEST_F(ShaderD3D, TheBuiltInShaderFilesLoadOnTheDevice)
{
	// From the data folder beside the tests, where the build writes them.
	Shader::D3D_Vertex_Shader *vertex = Shader::load_d3d_vertex_shader("qel_default_vertex");
	EXPECT_EQ(vertex->variables["modelview"].register_index, 0);
	EXPECT_EQ(vertex->variables["proj"].register_index, 4);
	EXPECT_EQ(vertex->register_counts["proj"], 4);
	// Three shaders share one vertex stage, and only the first is built with the first flag true;
	// the device holds one vertex shader for all three.
	Shader *plain = new Shader(vertex, Shader::load_d3d_fragment_shader("qel_default_fragment"), true, true);
	Shader *textured = new Shader(vertex, Shader::load_d3d_fragment_shader("qel_default_textured_fragment"), false, true);
	Shader *model = new Shader(vertex, Shader::load_d3d_fragment_shader("qel_model_fragment"), false, true);
	EXPECT_EQ(Shader::d3d_vertex_shader_count, 1);
	EXPECT_EQ(Shader::d3d_fragment_shader_count, 3);
	delete model;
	delete textured;
	delete plain;
	// Deleting the three frees the shared vertex shader once.
	EXPECT_EQ(Shader::d3d_vertex_shader_count, 0);
	EXPECT_EQ(Shader::d3d_fragment_shader_count, 0);
}
