#ifndef QEL_ASSETS_TILEMAP_H
#define QEL_ASSETS_TILEMAP_H

#include <cstdint>
#include <string>
#include <vector>

#include "qel/core/types.h"

namespace qel {
namespace gfx {

class Image;

// A grid of tile layers drawn from the shared tile sheets, with a solidity
// flag per cell, groups (rectangles a game gives meaning to) and animated
// tiles on one class-wide clock.
class Tilemap {
public:
	struct Group {
		int type;
		int x, y, w, h; // in tiles
	};

	// Sheet tiles x, y, w, h are frame 0; each offset is the top-left sheet
	// tile of a further frame.
	struct Animation_Data {
		int x, y, w, h;
		int delay; // milliseconds per frame
		std::vector<util::Point<int>> frame_offsets;
	};

	// One layer's cells, row by row: the sheet column and row of each tile,
	// -1 in either for an empty cell.
	struct Layer {
		std::vector<int> tile_x, tile_y;
	};

	// What draw puts on the screen for one tile: a rectangle of sheet 0 and
	// where it goes.
	struct Drawn_Tile {
		util::Point<float> source;
		util::Size<int> size;
		util::Point<float> destination;
	};

	// A file-system path with from_filesystem, else a name below "misc/maps/".
	Tilemap(const std::string &name, bool from_filesystem);
	~Tilemap();
	Tilemap(const Tilemap &) = delete;
	Tilemap &operator=(const Tilemap &) = delete;

	// Drops fully transparent and fully hidden tiles first when sheet 0
	// keeps its pixels. Throws util::Error when the file cannot be written.
	void save(const std::string &path);

	void draw(int first_layer, int last_layer, util::Point<float> position, bool clip);
	void draw(int layer, util::Point<float> position, bool clip);
	// The tiles draw would draw for one layer, culled and clipped.
	std::vector<Drawn_Tile> get_drawn_tiles(int layer, util::Point<float> position, bool clip);

	bool get_tile(int layer, util::Point<int> cell, util::Point<int> &tile, bool &solid);
	bool set_tile(int layer, util::Point<int> cell, util::Point<int> tile, bool solid);
	bool is_solid(int layer, util::Point<int> cell);
	void set_solid(int layer, util::Point<int> top_left, util::Size<int> size, bool solid);
	void swap_tiles(int layer1, int layer2, util::Point<int> top_left, util::Size<int> size);
	// Pixels, both corners included.
	bool collides(int layer, util::Point<int> top_left, util::Point<int> bottom_right);
	int get_num_layers();
	util::Size<int> get_size();
	std::vector<Group> &get_groups();

	void add_animation_data(Animation_Data data);
	Animation_Data *get_animation_data(util::Point<int> tile);
	util::Point<int> get_animated_tile(util::Point<int> tile);

	static void static_start();
	// One logic tick of the animated tiles' clock.
	static void update_all();
	// The clock in milliseconds.
	static double get_elapsed();
	static void reload_sheets(bool from_filesystem);
	// Deletes the shared tile sheets.
	static void release_sheets();
	// Null for a sheet that is not loaded.
	static Image *get_sheet(int index);
	static bool has_alpha(int column, int row);
	static bool all_clear(int column, int row);

private:
	void read(const std::string &name, bool from_filesystem);
	bool in_map(util::Point<int> cell);
	bool in_layers(int layer);
	size_t cell_index(util::Point<int> cell);
	template <typename F> void for_each_drawn_tile(int layer, util::Point<float> position, bool clip, F f);

	std::vector<bool> solid; // row by row
	int width = 0, height = 0;
	int num_layers = 0;
	std::vector<Layer> layers;
	std::vector<Animation_Data> animation_data;
	std::vector<Group> groups;

	// The clock truncated to whole milliseconds, the time animated tiles
	// show.
	static uint64_t elapsed_milliseconds();

	// The clock counts whole ticks at one rate, so it neither stalls nor
	// drifts, and n ticks stand at exactly n * 1000 / rate milliseconds;
	// the milliseconds of the ticks at earlier rates are kept apart.
	static uint64_t ticks;
	static int tick_rate;
	static double elapsed_before;
};

} // namespace gfx
} // namespace qel

#endif
