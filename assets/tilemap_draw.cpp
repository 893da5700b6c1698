// Drawing a map: culling to the screen and clipping to the map's window.
#include <algorithm>
#include <cmath>

#include "assets/tilemap_sheets.h"
#include "qel/assets/tilemap.h"
#include "qel/core/quarn.h"
#include "qel/gfx/image.h"

namespace qel {
namespace gfx {

namespace {

// The visible cells of one axis: first and last index, empty when last < first.
void visible_range(float position, int count, int ts, int screen, int &first, int &last)
{
	// With position -40, a tile size of 16, 10 cells and a 100-pixel screen, the first cell is 2
	// (from 2.5) and the last is 8 (from 140/16), because the map ends at 120.
	double map = double(count) * ts;
	first = 0;
	if (position < 0) {
		first = int(std::min(double(-position) / ts, double(count - 1)));
	}
	last = count - 1;
	if (position + map > screen) {
		last = int(std::max(std::min((double(screen) - position) / ts, double(last)), -1.0));
	}
}

// Cuts a tile to the window [low, high) of one axis; false when the cut
// takes a whole tile or more.
bool clip_axis(float &source, int &size, float &destination, int low, int high, int ts)
{
	// Destination 95 against low 100 cuts 5: the source and destination move 5 and the size drops
	// to 11.
	if (destination < low) {
		int cut = int(std::ceil(low - destination));
		if (cut >= ts) {
			return false;
		}
		source += cut;
		destination += cut;
		size -= cut;
	}
	if (destination + size > high) {
		int cut = int(std::ceil(destination + size - high));
		if (cut >= ts) {
			return false;
		}
		size -= cut;
	}
	return size > 0;
}

} // namespace

// Visits the visible, non-empty cells row by row, maps each to its animated tile and sheet
// position, clips it to the map's window and passes it to f.
template <typename F> void Tilemap::for_each_drawn_tile(int layer, util::Point<float> position, bool clip, F f)
{
	int ts = quarn::tile_size;
	Image *sheet = get_sheet(0);
	if (ts < 1 || !sheet || !sheet->internal_data || !in_layers(layer) || width < 1 || height < 1) {
		return;
	}
	// Padded sheets hold each tile inside a one-pixel border.
	bool padded = internal::tile_sheets.padded;
	int pitch = padded ? ts + 2 : ts;
	int border = padded ? 1 : 0;
	util::Size<int> sheet_size = sheet->internal_data->size;
	// Sheet tiles beyond these whole columns and rows are skipped below.
	int sheet_columns = sheet_size.w / pitch, sheet_rows = sheet_size.h / pitch;

	util::Size<int> screen = quarn::screen_size;
	int x0, x1, y0, y1;
	visible_range(position.x, width, ts, screen.w, x0, x1);
	visible_range(position.y, height, ts, screen.h, y0, y1);
	if (x1 < x0 || y1 < y0) {
		return;
	}
	int64_t map_w = int64_t(width) * ts, map_h = int64_t(height) * ts;
	// Clipping applies only on an axis where the screen exceeds the map by more than a pixel; the
	// map is centred, so a 320 screen and a 160 map give the window [80, 240).
	bool clip_x = clip && screen.w > map_w + 1;
	bool clip_y = clip && screen.h > map_h + 1;
	int window_x = int((screen.w - map_w) / 2), window_y = int((screen.h - map_h) / 2);

	const Layer &cells = layers[size_t(layer)];
	for (int y = y0; y <= y1; y++) {
		for (int x = x0; x <= x1; x++) {
			size_t i = cell_index({x, y});
			// -1 on either coordinate marks an empty cell.
			if (cells.tile_x[i] == -1 || cells.tile_y[i] == -1) {
				continue;
			}
			util::Point<int> tile = get_animated_tile({cells.tile_x[i], cells.tile_y[i]});
			if (tile.x < 0 || tile.y < 0 || tile.x >= sheet_columns || tile.y >= sheet_rows) {
				continue;
			}
			Drawn_Tile d = {{float(tile.x * pitch + border), float(tile.y * pitch + border)}, {ts, ts},
				{position.x + float(x * ts), position.y + float(y * ts)}};
			if (clip_x && !clip_axis(d.source.x, d.size.w, d.destination.x, window_x, int(window_x + map_w), ts)) {
				continue;
			}
			if (clip_y && !clip_axis(d.source.y, d.size.h, d.destination.y, window_y, int(window_y + map_h), ts)) {
				continue;
			}
			f(d);
		}
	}
}

std::vector<Tilemap::Drawn_Tile> Tilemap::get_drawn_tiles(int layer, util::Point<float> position, bool clip)
{
	std::vector<Drawn_Tile> tiles;
	for_each_drawn_tile(layer, position, clip, [&tiles](const Drawn_Tile &d) { tiles.push_back(d); });
	return tiles;
}

// All layers go into one batch of sheet 0.
void Tilemap::draw(int first_layer, int last_layer, util::Point<float> position, bool clip)
{
	Image *sheet = get_sheet(0);
	if (!sheet || !sheet->internal_data) {
		return;
	}
	// The range is clamped to existing layers, and start_batch and end_batch bracket every
	// draw_region call.
	first_layer = std::max(first_layer, 0);
	last_layer = std::min(last_layer, num_layers - 1);
	sheet->start_batch();
	for (int layer = first_layer; layer <= last_layer; layer++) {
		for_each_drawn_tile(layer, position, clip,
			[sheet](const Drawn_Tile &d) { sheet->draw_region(d.source, d.size, d.destination); });
	}
	sheet->end_batch();
}

void Tilemap::draw(int layer, util::Point<float> position, bool clip)
{
	draw(layer, layer, position, clip);
}

} // namespace gfx
} // namespace qel
