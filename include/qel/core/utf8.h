#ifndef QEL_CORE_UTF8_H
#define QEL_CORE_UTF8_H

#include <cstdint>
#include <string>

// UTF-8 read without validation: a sequence's length comes from its lead
// byte alone, bytes past the end read as 0, and the functions that walk
// several sequences stop at the end or at a zero byte.
namespace qel {
namespace util {

int utf8_len(const std::string &text);
// Bytes taken by the first count code points (-1: all of them).
int utf8_len_bytes(const std::string &text, int count);
// The code point at byte pos; pos moves past it, never past the end.
uint32_t utf8_char_next(const std::string &text, int &pos);
int utf8_char_offset(const std::string &text, int offset);
// The code point at index i, 0 past the end.
int utf8_char(const std::string &text, int i);
std::string utf8_char_to_string(uint32_t code_point);
// count code points from code point start (-1: past the end / the rest).
std::string utf8_substr(const std::string &text, int start, int count);

} // namespace util
} // namespace qel

#endif
