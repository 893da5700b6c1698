#ifndef QEL_CORE_ERROR_H
#define QEL_CORE_ERROR_H

#include <string>

namespace qel {
namespace util {

// The engine's exception root; deliberately not a std::exception, so a
// handler catches engine errors by reference to Error alone.
class Error {
public:
	Error() = default;
	explicit Error(const std::string &text) : error_message(text) {}
	virtual ~Error();

	std::string error_message;
};

class MemoryError : public Error {
public:
	explicit MemoryError(const std::string &text) : Error("Memory error: " + text) {}
};

class LoadError : public Error {
public:
	explicit LoadError(const std::string &text) : Error("Load error: " + text) {}
};

class FileNotFoundError : public Error {
public:
	explicit FileNotFoundError(const std::string &text) : Error("File not found: " + text) {}
};

class ParseError : public Error {
public:
	explicit ParseError(const std::string &text) : Error("Parse error: " + text) {}
};

class GLError : public Error {
public:
	explicit GLError(const std::string &text) : Error("OpenGL error: " + text) {}
};

} // namespace util
} // namespace qel

#endif
