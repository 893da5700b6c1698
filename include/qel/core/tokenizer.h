#ifndef QEL_CORE_TOKENIZER_H
#define QEL_CORE_TOKENIZER_H

#include <string>

namespace qel {
namespace util {

// Splits a text at a delimiter. A delimiter after a backslash does not split
// (the backslash stays); with skip_doubled a run of delimiters splits only at
// its last one. An empty piece means the end, so callers stop at the first.
class Tokenizer {
public:
	Tokenizer(const std::string &text, char delimiter, bool skip_doubled = false);

	std::string next();

private:
	std::string text;
	char delimiter;
	int position;
	bool skip_doubled;
};

} // namespace util
} // namespace qel

#endif
