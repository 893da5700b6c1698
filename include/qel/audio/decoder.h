#ifndef QEL_AUDIO_DECODER_H
#define QEL_AUDIO_DECODER_H

#include <cstddef>

namespace qel {
namespace audio {

// Bytes of the text buffer a decoder writes its message into.
const int decoder_message_size = 256;

// The output array of a decoder: made with new[], it grows geometrically
// as decoded bytes arrive, and is handed over whole to the sample.
class Pcm_Buffer {
public:
	Pcm_Buffer() = default;
	~Pcm_Buffer();
	Pcm_Buffer(const Pcm_Buffer &) = delete;
	Pcm_Buffer &operator=(const Pcm_Buffer &) = delete;

	// Capacity for at least this many bytes in all; throws std::bad_alloc.
	void reserve(size_t bytes);
	// Room for this many more bytes at the end, now counted as used; throws
	// std::bad_alloc also when the whole would pass 4 GiB.
	char *append(size_t bytes);
	// The array, never null (the caller deletes it with delete[]); the
	// buffer is empty after.
	char *release();

	size_t size() const { return used; }

private:
	char *data = nullptr;
	size_t used = 0;
	size_t capacity = 0;
};

} // namespace audio
} // namespace qel

#endif
