#ifndef QEL_TEST_FONT_SUPPORT_H
#define QEL_TEST_FONT_SUPPORT_H

#include <string>
#include <vector>

#include "core/libutil.h"
#include "qel/core/libutil.h"
#include "test_support.h"
#include "zok_writer.h"

namespace test {

// The TrueType font the tests use (fonts-dejavu-core).
inline std::string dejavu_sans()
{
	return read_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

// An archive in the folder that serves the members and the font as the
// engine's configured font file, so the engine starts with a TrueType font; the shaders of the
// data folder beside the executable come along.
inline void serve_engine_font(const std::string &folder, std::vector<Zok_Member> members = {})
{
	members.push_back({"gfx/fonts/font.ttf", dejavu_sans()});
	std::string shaders = qel::util::internal::base_path() + "data/gfx/shaders/hlsl/";
	qel::util::List_Directory list(shaders + "*.shader");
	for (std::string name = list.next(); !name.empty(); name = list.next()) {
		members.push_back({"gfx/shaders/hlsl/" + name, read_file(shaders + name)});
	}
	write_file(folder + "/data.zok", make_zok(members));
}

} // namespace test

#endif
