#ifndef QEL_ASSETS_MODEL_INTERNAL_H
#define QEL_ASSETS_MODEL_INTERNAL_H

#include <cstddef>
#include <cstdint>

#include <SDL2/SDL.h>

#include "qel/assets/model.h"

namespace qel {
namespace gfx {
namespace model_internal {

// Frames nested deeper than this are refused when read, so that the
// recursive walks over the tree stay far from the end of the stack.
constexpr int max_frame_depth = 256;

// 16-byte aligned blocks from malloc with the malloc pointer stored just
// before the block; null for 0 bytes or a failed allocation.
void *aligned_malloc(size_t size);
void aligned_free(void *block);

// Bytes left in the stream after the read position; INT64_MAX when the
// stream cannot tell its size.
int64_t bytes_left(SDL_RWops *file);

// The set's first bone (smallest name) and its frame count, 0 without bones.
int frame_count(const Model::Animation *set);
// Ticks per second as used for division: at least 1.
int ticks_per_second(const Model::Instance *instance);
// Milliseconds per animation tick: at least 1.
int tick_length(const Model::Instance *instance);

} // namespace model_internal
} // namespace gfx
} // namespace qel

#endif
