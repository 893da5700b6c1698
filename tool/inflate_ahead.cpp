#include "tool/inflate_ahead.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace tool {

namespace {

const size_t byte_budget = 64 << 20;

size_t cost(const qel::util::ZOK::Info *info)
{
	return info ? static_cast<size_t>(info->stored_size) + static_cast<size_t>(info->uncompressed_size) : 0;
}

} // namespace

bool Buffer::reserve(size_t n)
{
	if (n <= capacity && bytes) {
		return true;
	}
	bytes.reset();
	capacity = 0;
	// Never empty, so an empty member has a buffer too.
	bytes.reset(new (std::nothrow) unsigned char[std::max<size_t>(n, 1)]);
	if (bytes) {
		capacity = std::max<size_t>(n, 1);
	}
	return bytes != nullptr;
}

Inflate_Ahead::Inflate_Ahead(qel::util::ZOK &zok, const std::vector<std::string> &names) : zok(zok)
{
	for (const std::string &name : names) {
		slots.push_back({zok.servable(name), false, Member()});
	}
	size_t cores = std::max(1u, std::thread::hardware_concurrency());
	window = 2 * cores;
	// next() inflates a member itself when no worker has taken it, so
	// fewer workers than asked for (or none) only slow the work down. The
	// caller has the first member to itself: a lone member costs no thread.
	try {
		for (size_t i = 0; i < cores && i + 1 < slots.size(); i++) {
			workers.emplace_back(&Inflate_Ahead::work, this);
		}
	}
	catch (const std::system_error &) {
	}
}

Inflate_Ahead::~Inflate_Ahead()
{
	{
		std::lock_guard<std::mutex> lock(mutex);
		stopping = true;
	}
	changed.notify_all();
	for (std::thread &t : workers) {
		t.join();
	}
}

// The next member in order may start when the window has room and the
// bytes held stay within the budget; the member the caller waits for
// always may.
bool Inflate_Ahead::may_claim() const
{
	return claimed < slots.size() && claimed < taken + window &&
		(claimed == taken || held_bytes + cost(slots[claimed].info) <= byte_budget);
}

// The smallest pooled buffer that holds n bytes, else an empty one.
Buffer Inflate_Ahead::take_pooled(size_t n)
{
	auto best = pool.end();
	for (auto it = pool.begin(); it != pool.end(); ++it) {
		if (it->capacity >= n && (best == pool.end() || it->capacity < best->capacity)) {
			best = it;
		}
	}
	if (best == pool.end()) {
		return Buffer();
	}
	Buffer buffer = std::move(*best);
	pool.erase(best);
	pooled_bytes -= buffer.capacity;
	return buffer;
}

// Reads the claimed member's stored bytes under the lock (the archive has
// one stream) and inflates them outside it.
void Inflate_Ahead::inflate_claimed(std::unique_lock<std::mutex> &lock, Buffer &stored)
{
	Slot &slot = slots[claimed++];
	held_bytes += cost(slot.info);
	Member member;
	bool read = false;
	if (slot.info) {
		read = stored.reserve(static_cast<size_t>(slot.info->stored_size)) &&
			zok.read_stored(*slot.info, stored.bytes.get());
		member.size = static_cast<size_t>(slot.info->uncompressed_size);
		member.buffer = take_pooled(member.size);
	}
	lock.unlock();
	member.readable = read && member.buffer.reserve(member.size) &&
		qel::util::ZOK::inflate(*slot.info, stored.bytes.get(), member.buffer.bytes.get());
	lock.lock();
	slot.member = std::move(member);
	slot.done = true;
	changed.notify_all();
}

void Inflate_Ahead::work()
{
	Buffer stored;
	std::unique_lock<std::mutex> lock(mutex);
	for (;;) {
		changed.wait(lock, [this] { return stopping || claimed == slots.size() || may_claim(); });
		if (stopping || claimed == slots.size()) {
			return;
		}
		inflate_claimed(lock, stored);
	}
}

Inflate_Ahead::Member Inflate_Ahead::next()
{
	std::unique_lock<std::mutex> lock(mutex);
	Slot &slot = slots[taken];
	while (!slot.done) {
		if (claimed == taken) {
			inflate_claimed(lock, caller_stored);
		}
		else {
			changed.wait(lock);
		}
	}
	Member member = std::move(slot.member);
	held_bytes -= cost(slot.info);
	taken++;
	changed.notify_all();
	return member;
}

void Inflate_Ahead::recycle(Member member)
{
	std::lock_guard<std::mutex> lock(mutex);
	if (member.buffer.bytes && pooled_bytes + member.buffer.capacity <= byte_budget) {
		pooled_bytes += member.buffer.capacity;
		pool.push_back(std::move(member.buffer));
	}
}

} // namespace tool
