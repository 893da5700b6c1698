/*
 * Plain-ASCII string helpers: printf-style formatting into a fixed 1000-byte buffer, backslash
 * escaping and unescaping, quote stripping, in-place trimming and ASCII case changes.
 * get_system_language looks up the user's default locale id in a fixed table.
 */
#include "qel/core/strings.h"

#include <cstdarg>

#include "core/util.h"
#include "win32/locale.h"

namespace qel {
namespace util {

namespace {

// Space, plus every character from tab through carriage return: tab, line feed, vertical tab, form
// feed and carriage return.
bool is_space(char c)
{
	return c == ' ' || (c >= '\t' && c <= '\r');
}

struct Language {
	unsigned int lcid;
	const char *name;
};

// Looked up by exact value; any id not listed here gives "english".
const Language languages[] = {
	{0x0407, "german"}, {0x0807, "german"}, {0x0C07, "german"}, {0x1007, "german"},
	{0x1407, "german"},
	{0x0408, "greek"},
	{0x040A, "spanish"}, {0x080A, "spanish"}, {0x0C0A, "spanish"}, {0x100A, "spanish"},
	{0x140A, "spanish"}, {0x180A, "spanish"}, {0x1C0A, "spanish"}, {0x200A, "spanish"},
	{0x240A, "spanish"}, {0x280A, "spanish"}, {0x2C0A, "spanish"}, {0x300A, "spanish"},
	{0x340A, "spanish"}, {0x380A, "spanish"}, {0x3C0A, "spanish"}, {0x400A, "spanish"},
	{0x440A, "spanish"}, {0x480A, "spanish"}, {0x4C0A, "spanish"}, {0x500A, "spanish"},
	{0x040C, "french"}, {0x080C, "french"}, {0x0C0C, "french"}, {0x100C, "french"},
	{0x140C, "french"},
	{0x0412, "korean"},
	{0x0413, "dutch"}, {0x0813, "dutch"},
	{0x0415, "polish"},
	{0x0416, "brazilian"},
	{0x0419, "russian"},
	{0x0816, "portuguese"},
};

} // namespace

std::string string_printf(const char *fmt, ...)
{
	// Output longer than 999 characters is truncated.
	char buffer[1000];
	va_list args;
	va_start(args, fmt);
	internal::c99_vsnprintf(buffer, sizeof buffer, fmt, args);
	va_end(args);
	return buffer;
}

std::string itos(int n)
{
	char buffer[20];
	internal::c99_snprintf(buffer, sizeof buffer, "%d", n);
	return buffer;
}

// Puts a backslash before each occurrence of c. Existing backslashes are not doubled, so
// unescape_string does not always restore the input.
std::string escape_string(const std::string &text, char c)
{
	std::string answer;
	for (char b : text) {
		if (b == c) {
			answer += '\\';
		}
		answer += b;
	}
	return answer;
}

// Only \", \\, \n and \t are decoded. Any other backslash is kept as it is, so "a\qb" stays
// "a\qb", and a trailing lone backslash is kept too.
std::string unescape_string(const std::string &text)
{
	std::string answer;
	for (size_t i = 0; i < text.size(); i++) {
		if (text[i] == '\\' && i + 1 < text.size()) {
			char next = text[i + 1];
			if (next == '"' || next == '\\') {
				answer += next;
				i++;
				continue;
			}
			if (next == 'n' || next == 't') {
				answer += next == 'n' ? '\n' : '\t';
				i++;
				continue;
			}
		}
		answer += text[i];
	}
	return answer;
}

// Strips at most one quote from each end. A lone "\"" becomes "", because end must stay above
// start before the closing quote is removed.
std::string remove_quotes(const std::string &text)
{
	size_t start = 0;
	size_t end = text.size();
	if (end > 0 && text[0] == '"') {
		start = 1;
	}
	if (end > start && text[end - 1] == '"') {
		end--;
	}
	return text.substr(start, end - start);
}

std::string &ltrim(std::string &text)
{
	size_t i = 0;
	while (i < text.size() && is_space(text[i])) {
		i++;
	}
	text.erase(0, i);
	return text;
}

std::string &rtrim(std::string &text)
{
	size_t n = text.size();
	while (n > 0 && is_space(text[n - 1])) {
		n--;
	}
	text.resize(n);
	return text;
}

// Both trims work in place, so the argument itself is changed and returned.
std::string &trim(std::string &text)
{
	return ltrim(rtrim(text));
}

// Only ASCII letters change; bytes of multi-byte UTF-8 sequences are left alone.
std::string uppercase(const std::string &text)
{
	std::string answer = text;
	for (char &c : answer) {
		if (c >= 'a' && c <= 'z') {
			c = static_cast<char>(c - 'a' + 'A');
		}
	}
	return answer;
}

std::string lowercase(const std::string &text)
{
	std::string answer = text;
	for (char &c : answer) {
		if (c >= 'A' && c <= 'Z') {
			c = static_cast<char>(c - 'A' + 'a');
		}
	}
	return answer;
}

std::string get_system_language()
{
	unsigned int lcid = platform::user_default_lcid();
	for (const Language &l : languages) {
		if (l.lcid == lcid) {
			return l.name;
		}
	}
	return "english";
}

} // namespace util
} // namespace qel
