// The JSON reader on arbitrary bytes; a document that reads is also copied,
// merged and written.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "qel/core/error.h"
#include "qel/core/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size == 0 || size > 1 << 20) {
		return 0;
	}
	SDL_RWops *rw = SDL_RWFromConstMem(data, static_cast<int>(size));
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
	return 0;
}
