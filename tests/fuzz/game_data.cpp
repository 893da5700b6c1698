/*
 * Splits one fuzz input into the named files of an archive, and sets up, once per process, the
 * hidden window, OpenGL context and engine statics that image readers need. members() cuts on the
 * separator. The first part is always the main file; each later part is kept only if it has a name
 * line. start_graphics() runs its setup the first time it is called and does nothing on later
 * calls.
 */
#include "game_data.h"

#include <cstdlib>

#include <SDL2/SDL.h>

#include "gfx/opengl/gl.h"
#include "images_support.h"
#include "qel/assets/sprite.h"
#include "qel/assets/tilemap.h"
#include "qel/core/quarn.h"
#include "qel/gfx/image.h"
#include "qel/gfx/shader.h"

using namespace qel;

namespace fuzz {

const std::string member_separator = "\n%%\n";

std::vector<test::Zok_Member> members(const uint8_t *data, size_t size, const std::string &main_name)
{
	const std::string input(reinterpret_cast<const char *>(data), size);
	std::vector<test::Zok_Member> files;
	// For example, "abc\n%%\nx.png\nPNG" gives {main_name, "abc"} and {"x.png", "PNG"}. An empty
	// input still gives one main file with no bytes.
	for (size_t start = 0;;) {
		size_t end = input.find(member_separator, start);
		std::string part = input.substr(start, end == std::string::npos ? std::string::npos : end - start);
		size_t line = part.find('\n');
		if (files.empty()) {
			files.push_back({main_name, part});
		}
		else if (line != std::string::npos && line > 0) {
			files.push_back({part.substr(0, line), part.substr(line + 1)});
		}
		if (end == std::string::npos) {
			return files;
		}
		start = end + member_separator.size();
	}
}

void start_graphics()
{
	// The settings the images read.
	static test::Configuration configuration;
	// The static lambda runs only on the first call. Every target that calls this needs a working
	// context, so any failure aborts the process instead of letting each input fail.
	static const bool started = [] {
		SDL_Init(SDL_INIT_VIDEO);
		SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
		SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
		SDL_Window *window = SDL_CreateWindow("fuzz", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
		// A non-empty answer from load_gl_entry_points counts as failure.
		if (!window || !SDL_GL_CreateContext(window) || !gfx::internal::load_gl_entry_points().empty()) {
			abort();
		}
		quarn::opengl = true;
		quarn::linear_filtering = false;
		quarn::real_screen_size = {16, 16};
		quarn::current_shader = nullptr;
		quarn::logic_rate = 60;
		quarn::tile_size = 16;
		gfx::Shader::static_start();
		gfx::Image::static_start();
		gfx::Sprite::static_start();
		gfx::Tilemap::static_start();
		return true;
	}();
	(void)started;
}

} // namespace fuzz
