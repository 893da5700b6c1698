// GIMP palettes: the engine palette that text colour codes index.
#include "qel/gfx/palette.h"

#include <cstdlib>
#include <cstring>

#include "qel/core/error.h"
#include "qel/core/libutil.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"

namespace qel {
namespace gfx {

namespace {

const unsigned int max_line = 1000;

// Three decimal integers at the start of the line, as "%d %d %d" reads them.
bool read_colour(const char *line, SDL_Color &colour)
{
	long values[3];
	const char *p = line;
	for (long &value : values) {
		char *end;
		value = strtol(p, &end, 10);
		if (end == p) {
			return false;
		}
		p = end;
	}
	colour = SDL_Color{Uint8(values[0] & 0xFF), Uint8(values[1] & 0xFF), Uint8(values[2] & 0xFF), 255};
	return true;
}

bool is_comment(const char *line)
{
	line += strspn(line, " \t\r\n");
	return *line == '#';
}

} // namespace

int load_palette(const std::string &name, SDL_Color *colours, int max)
{
	std::string path = "gfx/palettes/" + name;
	SDL_RWops *file = util::open_file(path, nullptr, false);
	char line[max_line + 1];
	if (!util::SDL_fgets(file, line, max_line) || strncmp(line, "GIMP Palette", 12) != 0) {
		util::close_file(file);
		throw util::LoadError("not a GIMP palette: " + path);
	}
	int count = 0;
	for (int number = 2; count < max && util::SDL_fgets(file, line, max_line); number++) {
		if (is_comment(line)) {
			continue;
		}
		if (read_colour(line, colours[count])) {
			count++;
		}
		else {
			util::infomsg("Syntax error on line %d of %s.\n", number, path.c_str());
		}
	}
	util::close_file(file);
	return count;
}

int load_default_palette()
{
	return load_palette("palette.gpl", quarn::palette, 256);
}

} // namespace gfx
} // namespace qel
