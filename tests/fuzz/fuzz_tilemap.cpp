// The tile-map reader over arbitrary bytes, served from the archive with
// any tile sheets the input brings; a map that reads has its cells,
// solidity, animated tiles, collisions, groups and drawn tiles read.
#include <algorithm>

#include "game_data.h"
#include "harness.h"
#include "images_support.h"
#include "qel/assets/tilemap.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"

using namespace qel;

void fuzz::run(const uint8_t *data, size_t size)
{
	start_graphics();
	quarn::screen_size = {64, 48};
	quarn::tile_size = 4;
	try {
		// An input whose names no archive can hold reaches no reader.
		test::Served_Data served(members(data, size, "misc/maps/fuzz.map"));
		gfx::Tilemap map("fuzz.map", false);
		util::Size<int> cells = map.get_size();
		int layers = map.get_num_layers();
		require(cells.w >= 0 && cells.h >= 0 && layers >= 0);
		map.add_animation_data({0, 0, 2, 1, 50, {{2, 0}, {4, 0}}});
		for (int tick = 0; tick < 4; tick++) {
			gfx::Tilemap::update_all();
		}
		// The cells of a corner of the map, and one past each edge.
		int w = std::min(cells.w, 64), h = std::min(cells.h, 64);
		for (int layer = -1; layer <= layers; layer++) {
			for (int y = -1; y <= h; y++) {
				for (int x = -1; x <= w; x++) {
					util::Point<int> tile;
					bool solid;
					bool inside = map.get_tile(layer, {x, y}, tile, solid);
					require(inside == (layer >= 0 && layer < layers && x >= 0 && y >= 0 && x < cells.w &&
						y < cells.h));
					if (inside) {
						require(solid == map.is_solid(layer, {x, y}));
						map.get_animated_tile(tile);
					}
				}
			}
			map.get_drawn_tiles(layer, {-8.0f, 4.0f}, true);
			map.get_drawn_tiles(layer, {0.0f, 0.0f}, false);
		}
		int ts = quarn::tile_size;
		map.collides(0, {0, 0}, {cells.w * ts, cells.h * ts});
		map.collides(0, {-ts, -ts}, {ts / 2, ts / 2});
		for (const gfx::Tilemap::Group &group : map.get_groups()) {
			map.collides(0, {group.x * ts, group.y * ts}, {(group.x + group.w) * ts - 1, (group.y + group.h) * ts - 1});
			map.set_solid(0, {group.x, group.y}, {group.w, group.h}, true);
			map.swap_tiles(0, layers - 1, {group.x, group.y}, {group.w, group.h});
		}
	}
	catch (util::Error &) {
	}
	gfx::Tilemap::release_sheets();
}
