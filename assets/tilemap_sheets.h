#ifndef QEL_ASSETS_TILEMAP_SHEETS_H
#define QEL_ASSETS_TILEMAP_SHEETS_H

#include <vector>

#include "qel/core/types.h"

namespace qel {
namespace gfx {

class Image;

namespace internal {

// The tile sheets every map draws from, owned. Sheets read from the file
// system are the plain images; the others carry a one-pixel border around
// every tile.
struct Tile_Sheets {
	std::vector<Image *> images;
	bool padded = false;
};

extern Tile_Sheets tile_sheets;

// The padded copy of a sheet's pixels (4 bytes each, rows bottom-up) with
// the given tile size: the whole tiles only, each with its edge pixels
// repeated around it.
std::vector<unsigned char> pad_tiles(const unsigned char *pixels, util::Size<int> size, int tile_size,
	util::Size<int> &padded_size);

} // namespace internal

} // namespace gfx
} // namespace qel

#endif
