// Tile-map cells, solidity, collisions and animated tiles.
#include <algorithm>

#include "assets/tilemap_sheets.h"
#include "qel/assets/tilemap.h"
#include "qel/core/quarn.h"

namespace qel {
namespace gfx {

// ticks counts only since the last rate change; elapsed_before holds the milliseconds counted
// before it.
uint64_t Tilemap::ticks = 0;
int Tilemap::tick_rate = 1;
double Tilemap::elapsed_before = 0.0;

namespace {

int logic_rate()
{
	return std::max(1, quarn::logic_rate);
}

// The milliseconds of that many ticks at one rate, in whole milliseconds
// and the fraction beyond them, counted exactly on the tick count.
struct Tick_Time {
	uint64_t whole;
	double fraction;
};

// Splits the product so that nothing overflows or rounds early: 7 ticks at 60 gives part 7000,
// whole 116 and fraction 40/60.
Tick_Time tick_time(uint64_t ticks, int rate)
{
	uint64_t r = uint64_t(rate);
	uint64_t part = ticks % r * 1000;
	return {ticks / r * 1000 + part / r, double(part % r) / double(r)};
}

// The cells of a rectangle that lie in a map of that size, as a half-open
// range per axis; 64 bits, so no corner overflows.
struct Cell_Range {
	int x0, y0, x1, y1;
};

// Clamps each corner into [0, size]; a negative size gives an empty range, and top_left.x -2 with
// w 5 in a width of 10 gives cells 0 to 3.
Cell_Range clip_rectangle(util::Point<int> top_left, util::Size<int> size, int width, int height)
{
	auto clamp = [](int64_t v, int limit) { return int(std::min<int64_t>(std::max<int64_t>(v, 0), limit)); };
	return {clamp(top_left.x, width), clamp(top_left.y, height),
		clamp(int64_t(top_left.x) + size.w, width), clamp(int64_t(top_left.y) + size.h, height)};
}

} // namespace

Tilemap::~Tilemap() = default;

bool Tilemap::in_map(util::Point<int> cell)
{
	return cell.x >= 0 && cell.y >= 0 && cell.x < width && cell.y < height;
}

bool Tilemap::in_layers(int layer)
{
	return layer >= 0 && layer < num_layers;
}

// Row-major; callers check in_map first.
size_t Tilemap::cell_index(util::Point<int> cell)
{
	return size_t(cell.y) * size_t(width) + size_t(cell.x);
}

bool Tilemap::get_tile(int layer, util::Point<int> cell, util::Point<int> &tile, bool &solid)
{
	if (!in_layers(layer) || !in_map(cell)) {
		return false;
	}
	size_t i = cell_index(cell);
	tile = {layers[size_t(layer)].tile_x[i], layers[size_t(layer)].tile_y[i]};
	// Solidity is stored per cell and shared by all layers.
	solid = this->solid[i];
	return true;
}

bool Tilemap::set_tile(int layer, util::Point<int> cell, util::Point<int> tile, bool solid)
{
	if (!in_layers(layer) || !in_map(cell)) {
		return false;
	}
	size_t i = cell_index(cell);
	layers[size_t(layer)].tile_x[i] = tile.x;
	layers[size_t(layer)].tile_y[i] = tile.y;
	this->solid[i] = solid;
	return true;
}

bool Tilemap::is_solid(int, util::Point<int> cell)
{
	// Cells outside the map count as solid, and the layer argument is ignored.
	return !in_map(cell) || solid[cell_index(cell)];
}

void Tilemap::set_solid(int, util::Point<int> top_left, util::Size<int> size, bool solid)
{
	Cell_Range r = clip_rectangle(top_left, size, width, height);
	for (int y = r.y0; y < r.y1; y++) {
		for (int x = r.x0; x < r.x1; x++) {
			this->solid[cell_index({x, y})] = solid;
		}
	}
}

void Tilemap::swap_tiles(int layer1, int layer2, util::Point<int> top_left, util::Size<int> size)
{
	if (!in_layers(layer1) || !in_layers(layer2)) {
		return;
	}
	Layer &a = layers[size_t(layer1)];
	Layer &b = layers[size_t(layer2)];
	Cell_Range r = clip_rectangle(top_left, size, width, height);
	for (int y = r.y0; y < r.y1; y++) {
		for (int x = r.x0; x < r.x1; x++) {
			size_t i = cell_index({x, y});
			std::swap(a.tile_x[i], b.tile_x[i]);
			std::swap(a.tile_y[i], b.tile_y[i]);
		}
	}
}

// Pixel corners become cells and are clamped into the map, so a box outside it tests the edge
// cells; both ends are inclusive, so with a tile size of 16, x from 20 to 40 tests columns 1 and
// 2.
bool Tilemap::collides(int, util::Point<int> top_left, util::Point<int> bottom_right)
{
	int ts = quarn::tile_size;
	if (width < 1 || height < 1 || ts < 1) {
		return false;
	}
	auto cell = [ts](int pixel, int count) { return std::min(std::max(pixel / ts, 0), count - 1); };
	int x0 = cell(top_left.x, width), x1 = cell(bottom_right.x, width);
	int y0 = cell(top_left.y, height), y1 = cell(bottom_right.y, height);
	for (int y = y0; y <= y1; y++) {
		for (int x = x0; x <= x1; x++) {
			if (solid[cell_index({x, y})]) {
				return true;
			}
		}
	}
	return false;
}

int Tilemap::get_num_layers()
{
	return num_layers;
}

util::Size<int> Tilemap::get_size()
{
	return {width, height};
}

std::vector<Tilemap::Group> &Tilemap::get_groups()
{
	return groups;
}

void Tilemap::add_animation_data(Animation_Data data)
{
	animation_data.push_back(std::move(data));
}

// The first matching rectangle, in order of addition, wins; 64-bit sums keep x + w from
// overflowing.
Tilemap::Animation_Data *Tilemap::get_animation_data(util::Point<int> tile)
{
	for (Animation_Data &data : animation_data) {
		if (tile.x >= data.x && tile.y >= data.y && int64_t(tile.x) < int64_t(data.x) + data.w &&
			int64_t(tile.y) < int64_t(data.y) + data.h) {
			return &data;
		}
	}
	return nullptr;
}

util::Point<int> Tilemap::get_animated_tile(util::Point<int> tile)
{
	Animation_Data *data = get_animation_data(tile);
	if (!data || data->delay <= 0) {
		return tile;
	}
	uint64_t delay = uint64_t(data->delay);
	// Frame 0 is the tile itself, followed by each offset: a delay of 200 with two offsets gives a
	// cycle of 600, so 1450 ms gives 250, which is frame 1, the first offset.
	uint64_t cycle = delay * (data->frame_offsets.size() + 1);
	uint64_t frame = elapsed_milliseconds() % cycle / delay;
	if (frame == 0) {
		return tile;
	}
	util::Point<int> offset = data->frame_offsets[size_t(frame - 1)];
	// Keeps the tile's position within its rectangle, relative to the offset's tile.
	return {offset.x + (tile.x - data->x), offset.y + (tile.y - data->y)};
}

void Tilemap::static_start()
{
	internal::tile_sheets.images.clear();
	ticks = 0;
	tick_rate = 1;
	elapsed_before = 0.0;
}

// Called once per logic tick; on a rate change the time so far is folded into elapsed_before, so
// earlier ticks keep the old rate's length.
void Tilemap::update_all()
{
	int rate = logic_rate();
	if (rate != tick_rate) {
		elapsed_before = get_elapsed();
		ticks = 0;
		tick_rate = rate;
	}
	ticks++;
}

double Tilemap::get_elapsed()
{
	Tick_Time t = tick_time(ticks, tick_rate);
	return double(t.whole) + (elapsed_before + t.fraction);
}

uint64_t Tilemap::elapsed_milliseconds()
{
	Tick_Time t = tick_time(ticks, tick_rate);
	// The fraction and the carried-over time are truncated together.
	return t.whole + uint64_t(elapsed_before + t.fraction);
}

} // namespace gfx
} // namespace qel
