// Memory for the records every sprite owns: the sprite, its instance and its
// animations. From the heap they lie kilobytes apart, between each sprite's
// frame images and what its loading left behind, so a tick and a frame choice
// wait for each record in turn. Carved one after another from large chunks,
// the records of sprites made in a row lie in a row, and a walk in that order
// reads lines the processor has already fetched.
#include "qel/assets/sprite.h"

#include <algorithm>
#include <new>

#include <sanitizer/asan_interface.h>

namespace qel {
namespace gfx {

namespace {

const size_t line = 64;

constexpr size_t whole_lines(size_t bytes)
{
	return (bytes + line - 1) / line * line;
}

constexpr size_t block_size =
	whole_lines(std::max({sizeof(Sprite), sizeof(Sprite::Instance), sizeof(Sprite::Animation)}));
const size_t blocks_per_chunk = 128;

// Plain pointers, so the pool needs no destructor and a sprite that outlives
// static destruction can still be freed. Chunks are never given back; a freed
// block holds the address of the next freed one.
char *unused = nullptr;
char *unused_end = nullptr;
void *freed = nullptr;

void *take(size_t size)
{
	// A larger record is a derived class's.
	if (size > block_size) {
		return ::operator new(size, std::align_val_t(line));
	}
	if (freed) {
		void *block = freed;
		ASAN_UNPOISON_MEMORY_REGION(block, block_size);
		freed = *static_cast<void **>(block);
		return block;
	}
	if (unused == unused_end) {
		unused = static_cast<char *>(::operator new(block_size * blocks_per_chunk, std::align_val_t(line)));
		unused_end = unused + block_size * blocks_per_chunk;
	}
	void *block = unused;
	unused += block_size;
	return block;
}

void give_back(void *block, size_t size)
{
	if (!block) {
		return;
	}
	if (size > block_size) {
		::operator delete(block, std::align_val_t(line));
		return;
	}
	*static_cast<void **>(block) = freed;
	freed = block;
	// Use after free still shows in sanitizer builds until the block is reused.
	ASAN_POISON_MEMORY_REGION(block, block_size);
}

} // namespace

void *Sprite::operator new(size_t size)
{
	return take(size);
}

void Sprite::operator delete(void *block, size_t size)
{
	give_back(block, size);
}

void *Sprite::Instance::operator new(size_t size)
{
	return take(size);
}

void Sprite::Instance::operator delete(void *block, size_t size)
{
	give_back(block, size);
}

void *Sprite::Animation::operator new(size_t size)
{
	return take(size);
}

void Sprite::Animation::operator delete(void *block, size_t size)
{
	give_back(block, size);
}

} // namespace gfx
} // namespace qel
