/*
 * Splits a string on one delimiter, one token per next() call, and remembers the position between
 * calls. A delimiter preceded by a backslash, or with skip_doubled one followed by another
 * delimiter, does not split. With skip_doubled, "a,,b" yields "a," and then "b".
 */
#include "qel/core/tokenizer.h"

namespace qel {
namespace util {

Tokenizer::Tokenizer(const std::string &text, char delimiter, bool skip_doubled) :
	text(text),
	delimiter(delimiter),
	position(0),
	skip_doubled(skip_doubled)
{
}

std::string Tokenizer::next()
{
	size_t start = static_cast<size_t>(position);
	// "" after the last token, so a trailing delimiter adds no empty token: "a," yields "a" and
	// then "".
	if (start >= text.size()) {
		return "";
	}

	size_t split = text.find(delimiter, start);
	while (split != std::string::npos) {
		// The backslash stays in the token; nothing is unescaped here.
		bool escaped = split > 0 && text[split - 1] == '\\';
		bool doubled = skip_doubled && split + 1 < text.size() && text[split + 1] == delimiter;
		if (!escaped && !doubled) {
			break;
		}
		split = text.find(delimiter, split + 1);
	}

	if (split == std::string::npos) {
		position = static_cast<int>(text.size());
		return text.substr(start);
	}
	position = static_cast<int>(split + 1);
	return text.substr(start, split - start);
}

} // namespace util
} // namespace qel
