/*
 * Walks UTF-8 by looking only at lead bytes, and never checks continuation bytes. Counting,
 * byte-length and substring functions all stop at the first zero byte and clamp each step to the
 * end of the text, so a cut-off final sequence still counts as one character. utf8_char_to_string
 * goes the other way, from a code point to 1 to 4 bytes.
 */
#include "qel/core/utf8.h"

namespace qel {
namespace util {

namespace {

size_t sequence_length(const std::string &text, size_t pos)
{
	unsigned char lead = static_cast<unsigned char>(text[pos]);
	if (lead < 0x80) {
		return 1;
	}
	// Lead bytes 0xC0 to 0xDF take 2 bytes and 0xE0 to 0xEF take 3. Everything else at 0x80 and
	// up, stray continuation bytes included, is taken as a 4-byte sequence.
	if ((lead & 0xE0) == 0xC0) {
		return 2;
	}
	if ((lead & 0xF0) == 0xE0) {
		return 3;
	}
	return 4;
}

uint32_t byte_at(const std::string &text, size_t i)
{
	// Reads past the end as 0, so a truncated sequence decodes with zero bits filling the missing
	// bytes.
	return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

uint32_t decode(const std::string &text, size_t pos)
{
	uint32_t lead = byte_at(text, pos);
	switch (sequence_length(text, pos)) {
	case 1:
		return lead;
	case 2:
		return ((lead & 0x1F) << 6) | (byte_at(text, pos + 1) & 0x3F);
	case 3:
		return ((lead & 0x0F) << 12) | ((byte_at(text, pos + 1) & 0x3F) << 6) |
			(byte_at(text, pos + 2) & 0x3F);
	default:
		return ((lead & 0x07) << 18) | ((byte_at(text, pos + 1) & 0x3F) << 12) |
			((byte_at(text, pos + 2) & 0x3F) << 6) | (byte_at(text, pos + 3) & 0x3F);
	}
}

// Where a walk over several sequences ends: the length, or a zero byte.
size_t walk_end(const std::string &text)
{
	size_t zero = text.find('\0');
	return zero == std::string::npos ? text.size() : zero;
}

size_t step(const std::string &text, size_t pos, size_t end)
{
	size_t next = pos + sequence_length(text, pos);
	return next < end ? next : end;
}

} // namespace

int utf8_len(const std::string &text)
{
	size_t end = walk_end(text);
	int count = 0;
	for (size_t pos = 0; pos < end; pos = step(text, pos, end)) {
		count++;
	}
	return count;
}

// -1 means every character before the end; 0 and other negative counts give 0 bytes.
int utf8_len_bytes(const std::string &text, int count)
{
	if (count <= 0 && count != -1) {
		return 0;
	}
	size_t end = walk_end(text);
	size_t pos = 0;
	for (int i = 0; pos < end && (count == -1 || i < count); i++) {
		pos = step(text, pos, end);
	}
	return static_cast<int>(pos);
}

uint32_t utf8_char_next(const std::string &text, int &pos)
{
	// Unlike the walking functions this uses the full size, so a zero byte decodes as 0 and pos
	// moves past it.
	if (pos < 0 || static_cast<size_t>(pos) >= text.size()) {
		return 0;
	}
	size_t at = static_cast<size_t>(pos);
	uint32_t c = decode(text, at);
	pos = static_cast<int>(step(text, at, text.size()));
	return c;
}

// offset is a byte offset, not a character index; nothing advances.
int utf8_char_offset(const std::string &text, int offset)
{
	if (offset < 0 || static_cast<size_t>(offset) >= text.size()) {
		return 0;
	}
	return static_cast<int>(decode(text, static_cast<size_t>(offset)));
}

// i is a character index. An index at or past the end, or at an embedded zero, gives 0.
int utf8_char(const std::string &text, int i)
{
	size_t end = walk_end(text);
	size_t pos = 0;
	for (int k = 0; k < i && pos < end; k++) {
		pos = step(text, pos, end);
	}
	if (pos >= end) {
		return 0;
	}
	return static_cast<int>(decode(text, pos));
}

std::string utf8_char_to_string(uint32_t code_point)
{
	// Zero gives an empty string. The highest bit set picks the length: 0x20AC hits 0xF800 and
	// becomes the three bytes E2 82 AC.
	uint32_t c = code_point & 0x1FFFFF;
	std::string s;
	if (c == 0) {
		return s;
	}
	if (c & 0x1F0000) {
		s += static_cast<char>(0xF0 | (c >> 18));
		s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
		s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
		s += static_cast<char>(0x80 | (c & 0x3F));
	}
	else if (c & 0xF800) {
		s += static_cast<char>(0xE0 | (c >> 12));
		s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
		s += static_cast<char>(0x80 | (c & 0x3F));
	}
	else if (c & 0x780) {
		s += static_cast<char>(0xC0 | (c >> 6));
		s += static_cast<char>(0x80 | (c & 0x3F));
	}
	else {
		s += static_cast<char>(c);
	}
	return s;
}

std::string utf8_substr(const std::string &text, int start, int count)
{
	size_t end = walk_end(text);
	size_t pos = 0;
	// start -1 jumps to the end, so the result is always "".
	if (start == -1) {
		pos = end;
	}
	for (int k = 0; k < start && pos < end; k++) {
		pos = step(text, pos, end);
	}
	if (count <= 0 && count != -1) {
		return "";
	}
	size_t from = pos;
	for (int k = 0; pos < end && (count == -1 || k < count); k++) {
		pos = step(text, pos, end);
	}
	return text.substr(from, pos - from);
}

} // namespace util
} // namespace qel
