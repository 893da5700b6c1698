#ifndef QEL_ASSETS_TILEMAP_H
#define QEL_ASSETS_TILEMAP_H

namespace qel {
namespace gfx {

class Tilemap {
public:
	static void static_start();
	// Deletes the shared tile sheets.
	static void release_sheets();
	static void reload_sheets(bool from_filesystem);
	// One logic tick of the tile animation clock.
	static void update_all();
};

} // namespace gfx
} // namespace qel

#endif
