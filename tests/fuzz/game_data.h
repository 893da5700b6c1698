#ifndef QEL_FUZZ_GAME_DATA_H
#define QEL_FUZZ_GAME_DATA_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "zok_writer.h"

// What the readers of game data need around them, set up the way a game
// has it: their files in the engine's archive (test::Served_Data), and for
// images a GL context.
namespace fuzz {

// Divides an input into the files of one archive.
extern const std::string member_separator;

// The files an input stands for. Its parts lie between separators: the
// first is the file named main_name, each later one a data name, a line
// feed, then its bytes (the other files of a folder, a model's textures, a
// piece's samples).
std::vector<test::Zok_Member> members(const uint8_t *data, size_t size, const std::string &main_name);

// Once per process: an empty configuration, a hidden window's OpenGL
// context and the static phase of images, shaders, sprites and tile maps,
// as the asset tests have them.
void start_graphics();

} // namespace fuzz

#endif
