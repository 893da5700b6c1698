// The archive reader over arbitrary bytes: load from memory, then open every
// member as a stream and as raw bytes.
#include <vector>

#include "harness.h"
#include "qel/core/error.h"
#include "qel/core/zok.h"

using namespace qel;

void fuzz::run(const uint8_t *data, size_t size)
{
	std::vector<unsigned char> bytes(data, data + size);
	try {
		util::ZOK zok(bytes.data(), static_cast<int>(bytes.size()));
		for (const std::string &name : zok.get_all_filenames()) {
			int n = -1;
			SDL_RWops *f = zok.open(name, &n, false);
			if (f) {
				unsigned char buffer[4096];
				size_t total = 0;
				size_t got;
				while ((got = SDL_RWread(f, buffer, 1, sizeof buffer)) > 0) {
					total += got;
				}
				require(total == static_cast<size_t>(n));
				SDL_RWops *again = zok.open(name, nullptr, false);
				unsigned char *raw = reinterpret_cast<unsigned char *>(zok.open(name, &n, true));
				delete[] raw;
				zok.close(again);
				zok.close(f);
			}
		}
	}
	catch (util::Error &) {
	}
}
