// Memory for the records every sprite owns: the sprite, its instance and its
// animations. From the heap they lie kilobytes apart, between each sprite's
// frame images and what its loading left behind, so a tick and a frame choice
// wait for each record in turn. From one pool of cache-line blocks, the
// records of sprites made in a row lie in a row, and a walk in that order
// reads lines the processor has already fetched.
#include "qel/assets/sprite.h"

#include <algorithm>

#include "core/block_pool.h"

namespace qel {
namespace gfx {

namespace {

util::internal::Block_Pool records(
	std::max({sizeof(Sprite), sizeof(Sprite::Instance), sizeof(Sprite::Animation)}), 64, 128);

} // namespace

void *Sprite::operator new(size_t size)
{
	return records.take(size);
}

void Sprite::operator delete(void *block, size_t size)
{
	records.give_back(block, size);
}

void *Sprite::Instance::operator new(size_t size)
{
	return records.take(size);
}

void Sprite::Instance::operator delete(void *block, size_t size)
{
	records.give_back(block, size);
}

void *Sprite::Animation::operator new(size_t size)
{
	return records.take(size);
}

void Sprite::Animation::operator delete(void *block, size_t size)
{
	records.give_back(block, size);
}

} // namespace gfx
} // namespace qel
