// The plasma: smoothed random values that tile at every edge.
#include "qel/gfx/plasma.h"

#include <ctime>
#include <vector>

#include "gfx/plasma.h"
#include "qel/core/mt19937ar.h"
#include "qel/gfx/image.h"

namespace qel {
namespace gfx {

namespace internal {

// Starts from an 8×16 grid of random bytes and doubles it three times to 64×128. Each doubling
// maps every output cell to the 3×3 block of source cells around it and averages them, with
// truncation.
std::vector<int> plasma_values(int seed)
{
	util::srand(unsigned(seed));
	int rows = 8, cols = 16;
	std::vector<int> grid(size_t(rows * cols));
	for (int &v : grid) {
		v = util::rand(0, 255);
	}
	for (int step = 0; step < 3; step++) {
		int h = rows * 2, w = cols * 2;
		std::vector<int> next(size_t(h * w));
		for (int i = 0; i < h; i++) {
			// Neighbour rows wrap around, so the plasma tiles. For h=16 and i=0 the rows are
			// 15/2=7, 0 and 1/2=0: the last source row feeds the first output row.
			int rs[3] = {((i - 1 + h) % h) / 2, i / 2, ((i + 1) % h) / 2};
			for (int j = 0; j < w; j++) {
				int cs[3] = {((j - 1 + w) % w) / 2, j / 2, ((j + 1) % w) / 2};
				int sum = 0;
				for (int r : rs) {
					for (int c : cs) {
						// Indexes with cols, which is still the source width because it is only
						// updated after the swap.
						sum += grid[size_t(r * cols + c)];
					}
				}
				next[size_t(i * w + j)] = sum / 9;
			}
		}
		grid.swap(next);
		rows = h;
		cols = w;
	}
	// Reseeding from the clock keeps the fixed seed from making the engine's later random numbers
	// repeatable.
	util::srand(unsigned(time(nullptr)));
	return grid;
}

void premultiply_surface(SDL_Surface *)
{
}

} // namespace internal

Image *gen_plasma(int seed, float, float, SDL_Color colour)
{
	std::vector<int> values = internal::plasma_values(seed);
	const int w = internal::plasma_width, h = internal::plasma_height;
	unsigned char *pixels = new unsigned char[size_t(w * h * 4)];
	// values holds exactly 64×128 entries, matching the w×h×4 byte buffer.
	for (size_t i = 0; i < values.size(); i++) {
		double f = values[i] / 255.0;
		// Each channel is the colour scaled by value/255, so the colour comes out premultiplied by
		// the alpha below. Colour red 200 at value 128 gives 100.
		pixels[i * 4 + 0] = static_cast<unsigned char>(int(colour.r * f));
		pixels[i * 4 + 1] = static_cast<unsigned char>(int(colour.g * f));
		pixels[i * 4 + 2] = static_cast<unsigned char>(int(colour.b * f));
		pixels[i * 4 + 3] = static_cast<unsigned char>(int(f * 255));
	}
	// The image takes the pixels, also when it cannot be made.
	return new Image(pixels, util::Size<int>{w, h}, true);
}

} // namespace gfx
} // namespace qel
