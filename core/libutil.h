#ifndef QEL_CORE_LIBUTIL_PRIVATE_H
#define QEL_CORE_LIBUTIL_PRIVATE_H

#include <string>

#include <SDL2/SDL.h>

namespace qel {
namespace util {
namespace internal {

// The executable's folder with a trailing separator, or "" when SDL cannot
// tell it (paths are then relative to the current directory).
std::string base_path();
// Fills size bytes in reads of at most chunk bytes; false on a short read.
bool read_fully(SDL_RWops *file, unsigned char *buffer, int size, int chunk);
// Runs before open_with_system hands a path over; the rendering core sets it
// (an exclusive fullscreen window is minimised first) and clears it at its end.
void set_before_open_with_system(void (*hook)());

} // namespace internal
} // namespace util
} // namespace qel

#endif
