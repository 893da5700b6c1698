#ifndef QEL_TOOL_INFLATE_AHEAD_H
#define QEL_TOOL_INFLATE_AHEAD_H

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qel/core/zok.h"

namespace tool {

// Bytes that keep their memory from one member to the next: fresh pages
// cost more to fault in than the inflating that fills them.
struct Buffer {
	std::unique_ptr<unsigned char[]> bytes;
	size_t capacity = 0;

	// Room for at least n bytes; false when there is no memory for them.
	bool reserve(size_t n);
};

// Inflates an archive's members on the machine's cores ahead of the one
// the caller is writing, and hands them out in the order of the names.
// At most two members a core are held at once, and no more than a budget
// of bytes unless a member alone is larger. The archive is read only here
// until the object goes.
class Inflate_Ahead {
public:
	struct Member {
		bool readable = false;
		Buffer buffer;
		size_t size = 0;
	};

	Inflate_Ahead(qel::util::ZOK &zok, const std::vector<std::string> &names);
	~Inflate_Ahead();
	Inflate_Ahead(const Inflate_Ahead &) = delete;
	Inflate_Ahead &operator=(const Inflate_Ahead &) = delete;

	// The next member, once it is inflated.
	Member next();
	// Takes a written member's buffer back for a later member.
	void recycle(Member member);

private:
	struct Slot {
		const qel::util::ZOK::Info *info;
		bool done;
		Member member;
	};

	bool may_claim() const;
	Buffer take_pooled(size_t n);
	void inflate_claimed(std::unique_lock<std::mutex> &lock, Buffer &stored);
	void work();

	qel::util::ZOK &zok;
	std::vector<Slot> slots;
	size_t window;
	size_t claimed = 0;
	size_t taken = 0;
	size_t held_bytes = 0;
	std::vector<Buffer> pool;
	size_t pooled_bytes = 0;
	// The stored bytes of the members that next() inflates itself.
	Buffer caller_stored;
	bool stopping = false;
	std::mutex mutex;
	std::condition_variable changed;
	std::vector<std::thread> workers;
};

} // namespace tool

#endif
