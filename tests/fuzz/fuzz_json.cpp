// The JSON reader on arbitrary bytes; a document that reads is also copied,
// merged and written.
#include <memory>

#include "harness.h"
#include "qel/core/error.h"
#include "qel/core/json.h"

void fuzz::run(const uint8_t *data, size_t size)
{
	SDL_RWops *rw = size <= 1 << 20 ? stream(data, size) : nullptr;
	if (!rw) {
		return;
	}
	try {
		qel::util::JSON json(rw);
		qel::util::JSON::Node *root = json.get_root();
		std::unique_ptr<qel::util::JSON::Node> copy(root->clone(nullptr));
		copy->merge(root, nullptr);
		copy->to_json(0);
	}
	catch (qel::util::Error &) {
	}
	SDL_RWclose(rw);
}
