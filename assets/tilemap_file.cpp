// The map file: reading it whole and checked, and writing it.
#include <cstdint>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "assets/tilemap_sheets.h"
#include "qel/assets/tilemap.h"
#include "qel/core/error.h"
#include "qel/core/libutil.h"
#include "qel/gfx/image.h"

namespace qel {
namespace gfx {

namespace {

std::string read_all(SDL_RWops *file)
{
	std::string bytes;
	char chunk[32768];
	size_t got;
	while ((got = SDL_RWread(file, chunk, 1, sizeof chunk)) > 0) {
		bytes.append(chunk, got);
	}
	return bytes;
}

// Little-endian fields of a buffer. Every read checks what is left first;
// running out is a LoadError naming the file and what it was reading.
class Reader {
public:
	Reader(const std::string &bytes, const std::string &name) : bytes(bytes), name(name) {}

	bool at_end() const { return position == bytes.size(); }
	// The position never passes the end, so what is left cannot wrap.
	void need(uint64_t n, const char *what) const
	{
		if (n > bytes.size() - position) {
			throw util::LoadError(name + ": " + what);
		}
	}
	void skip(size_t n, const char *what)
	{
		need(n, what);
		position += n;
	}
	unsigned u8(const char *what)
	{
		need(1, what);
		return static_cast<unsigned char>(bytes[position++]);
	}
	unsigned u16(const char *what)
	{
		unsigned low = u8(what);
		return low | u8(what) << 8;
	}
	int32_t s32(const char *what)
	{
		uint32_t low = u16(what);
		return int32_t(low | uint32_t(u16(what)) << 16);
	}

private:
	const std::string &bytes;
	const std::string &name;
	size_t position = 0;
};

void put16(std::string &out, int v)
{
	out += char(v & 0xff);
	out += char((v >> 8) & 0xff);
}

bool empty_cell(const Tilemap::Layer &layer, size_t i)
{
	return layer.tile_x[i] == -1 || layer.tile_y[i] == -1;
}

void empty(Tilemap::Layer &layer, size_t i)
{
	layer.tile_x[i] = -1;
	layer.tile_y[i] = -1;
}

} // namespace

Tilemap::Tilemap(const std::string &name, bool from_filesystem)
{
	read(name, from_filesystem);
}

void Tilemap::read(const std::string &name, bool from_filesystem)
{
	std::string bytes;
	if (from_filesystem) {
		if (internal::tile_sheets.images.empty()) {
			reload_sheets(true);
		}
		SDL_RWops *file = SDL_RWFromFile(name.c_str(), "rb");
		if (!file) {
			throw util::FileNotFoundError(name);
		}
		bytes = read_all(file);
		SDL_RWclose(file);
	}
	else {
		if (internal::tile_sheets.images.empty()) {
			reload_sheets(false);
		}
		SDL_RWops *file = util::open_file("misc/maps/" + name, nullptr, false);
		bytes = read_all(file);
		util::close_file(file);
	}

	const char *header = "no map header";
	const char *short_map = "the file is shorter than its map";
	const char *inside_tile = "the file ends inside a tile";
	const char *inside_groups = "the file ends inside the groups";
	Reader in(bytes, name);
	in.skip(4, header); // the magic, not compared
	width = int(in.u16(header));
	height = int(in.u16(header));
	num_layers = int(in.u8(header));
	// Every cell takes at least one byte in the solid flags and one in
	// each layer, so a size the file cannot hold is refused before any
	// cell array is made.
	size_t cells = size_t(width) * size_t(height);
	in.need(uint64_t(cells) * uint64_t(1 + num_layers), short_map);

	solid.resize(cells);
	for (size_t i = 0; i < cells; i++) {
		solid[i] = in.u8(short_map) == 1;
	}
	layers.resize(size_t(num_layers));
	for (Layer &layer : layers) {
		layer.tile_x.assign(cells, -1);
		layer.tile_y.assign(cells, -1);
		for (size_t i = 0; i < cells; i++) {
			if ((in.u8(short_map) & 1) == 0) {
				continue;
			}
			layer.tile_x[i] = int(in.u8(inside_tile));
			layer.tile_y[i] = int(in.u8(inside_tile));
			in.skip(1, inside_tile);
		}
	}

	// A file that stops right after its last layer has no groups.
	if (in.at_end()) {
		return;
	}
	size_t count = in.u16("the file ends inside the group count");
	in.need(uint64_t(count) * 12, inside_groups);
	groups.resize(count);
	for (Group &group : groups) {
		group.type = in.s32(inside_groups);
		group.x = int(in.u16(inside_groups));
		group.y = int(in.u16(inside_groups));
		group.w = int(in.u16(inside_groups));
		group.h = int(in.u16(inside_groups));
	}
}

void Tilemap::save(const std::string &path)
{
	SDL_RWops *file = SDL_RWFromFile(path.c_str(), "wb");
	if (!file) {
		throw util::Error("Could not create map file " + path);
	}

	// Only a plain sheet keeps the pixels that tell clear and opaque tiles.
	Image *sheet = get_sheet(0);
	if (sheet && sheet->internal_data && sheet->get_loaded_data()) {
		size_t cells = size_t(width) * size_t(height);
		for (Layer &layer : layers) {
			for (size_t i = 0; i < cells; i++) {
				if (!empty_cell(layer, i) && all_clear(layer.tile_x[i], layer.tile_y[i])) {
					empty(layer, i);
				}
			}
		}
		for (size_t i = 0; num_layers >= 2 && i < cells; i++) {
			for (int top = num_layers - 1; top >= 1; top--) {
				Layer &layer = layers[size_t(top)];
				if (empty_cell(layer, i) || has_alpha(layer.tile_x[i], layer.tile_y[i])) {
					continue;
				}
				for (int below = 0; below < top; below++) {
					empty(layers[size_t(below)], i);
				}
				break;
			}
		}
	}

	std::string out = "KD8!";
	put16(out, width);
	put16(out, height);
	out += char(num_layers);
	for (bool s : solid) {
		out += char(s ? 1 : 0);
	}
	for (const Layer &layer : layers) {
		for (size_t i = 0; i < layer.tile_x.size(); i++) {
			if (empty_cell(layer, i)) {
				out += char(0);
				continue;
			}
			out += char(1);
			out += char(layer.tile_x[i] & 0xff);
			out += char(layer.tile_y[i] & 0xff);
			out += char(0);
		}
	}
	put16(out, int(groups.size()));
	for (const Group &group : groups) {
		put16(out, group.type);
		put16(out, group.type >> 16);
		put16(out, group.x);
		put16(out, group.y);
		put16(out, group.w);
		put16(out, group.h);
	}
	size_t written = SDL_RWwrite(file, out.data(), 1, out.size());
	SDL_RWclose(file);
	if (written != out.size()) {
		throw util::Error("Could not write map file " + path);
	}
}

} // namespace gfx
} // namespace qel
