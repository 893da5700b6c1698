/*
 * Pcm_Buffer collects decoded PCM bytes: append grows capacity to double or to the exact need,
 * whichever is larger, and returns where to write; release hands the bytes over and empties the
 * buffer.
 */
#include "qel/audio/decoder.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace qel {
namespace audio {

Pcm_Buffer::~Pcm_Buffer()
{
	delete[] data;
}

void Pcm_Buffer::reserve(size_t bytes)
{
	if (bytes <= capacity) {
		return;
	}
	char *bigger = new char[bytes];
	if (used > 0) {
		memcpy(bigger, data, used);
	}
	delete[] data;
	data = bigger;
	capacity = bytes;
}

char *Pcm_Buffer::append(size_t bytes)
{
	// A sample's size is a 32-bit field.
	if (bytes > UINT32_MAX - used) {
		throw std::bad_alloc();
	}
	if (used + bytes > capacity) {
		size_t doubled = capacity * 2;
		reserve(doubled > used + bytes ? doubled : used + bytes);
	}
	char *end = data + used;
	used += bytes;
	return end;
}

char *Pcm_Buffer::release()
{
	// The result is never null; an empty buffer yields a new one-byte array.
	char *answer = data ? data : new char[1];
	data = nullptr;
	used = 0;
	capacity = 0;
	return answer;
}

} // namespace audio
} // namespace qel
