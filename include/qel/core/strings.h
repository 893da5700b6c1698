#ifndef QEL_CORE_STRINGS_H
#define QEL_CORE_STRINGS_H

#include <string>

#include "qel/core/util.h"

namespace qel {
namespace util {

// At most 999 characters; longer output is cut.
std::string string_printf(const char *fmt, ...) QEL_PRINTF(1, 2);
std::string itos(int n);

// A backslash before every c; backslashes already there are not doubled.
std::string escape_string(const std::string &text, char c);
// \" \\ \n \t become their characters; any other backslash stays.
std::string unescape_string(const std::string &text);
// Drops one leading and one trailing double quote.
std::string remove_quotes(const std::string &text);

// White space of the classic locale, changed in place.
std::string &ltrim(std::string &text);
std::string &rtrim(std::string &text);
std::string &trim(std::string &text);

// ASCII letters only, so UTF-8 passes through.
std::string uppercase(const std::string &text);
std::string lowercase(const std::string &text);

// The user's language as a lower-case English word, "english" by default.
std::string get_system_language();

} // namespace util
} // namespace qel

#endif
