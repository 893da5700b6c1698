#include "qel/core/json.h"

#include <cstring>
#include <memory>

#include "qel/core/error.h"
#include "qel/core/libutil.h"
#include "qel/core/strings.h"

namespace qel {
namespace util {

namespace {

// Deeper text is refused rather than risking the stack.
const int max_depth = 512;

bool is_space(int c)
{
	return c == ' ' || (c >= 9 && c <= 13);
}

bool ends_bare_value(int c)
{
	return c == ']' || c == '}' || c == ',';
}

bool is_memory(SDL_RWops *rw)
{
	return rw->type == SDL_RWOPS_MEMORY || rw->type == SDL_RWOPS_MEMORY_RO;
}

// One byte at a time, as SDL_RWread would give it; a memory stream is read
// in place, since a call per byte would cost more than the parsing.
int read_byte(SDL_RWops *rw)
{
	if (is_memory(rw)) {
		return rw->hidden.mem.here < rw->hidden.mem.stop ? *rw->hidden.mem.here++ : -1;
	}
	return SDL_fgetc(rw);
}

// The common runs of a memory stream (white space, a whole name, string or
// number) are taken at once, as a byte at a time costs more than the tree.
void take_until(SDL_RWops *rw, const unsigned char *to)
{
	rw->hidden.mem.here = const_cast<Uint8 *>(to);
}

// The closing quote of a string that begins at `at`, when nothing in it
// needs a byte-by-byte reading (an escaped quote, a zero byte, a line feed
// to count); else null.
const unsigned char *plain_string_end(const unsigned char *at, const unsigned char *end)
{
	const unsigned char *p = at;
	while (p < end && *p != '"' && *p != 0 && *p != '\n') {
		p++;
	}
	if (p == end || *p != '"' || (p > at && p[-1] == '\\')) {
		return nullptr;
	}
	return p;
}

// A member or element waits on the reader's stack until its container ends,
// so that each container gets one block of the exact size for its children;
// the by-key map names it at once. On the stack it is freed if reading fails.
JSON::Node *start_child(std::vector<JSON::Node *> &pending, JSON::Node *parent, std::string key)
{
	pending.push_back(nullptr);
	JSON::Node *child = pending.back() = new JSON::Node;
	child->key = std::move(key);
	child->parent = parent;
	parent->children_by_key[child->key] = child;
	return child;
}

std::string index_key(int index)
{
	char digits[12];
	char *p = digits + sizeof digits;
	*--p = ']';
	do {
		*--p = static_cast<char>('0' + index % 10);
		index /= 10;
	} while (index);
	*--p = '[';
	return std::string(p, digits + sizeof digits);
}

} // namespace

void JSON::read(std::string name, bool from_filesystem)
{
	int size = 0;
	std::unique_ptr<unsigned char[]> bytes(from_filesystem ?
		slurp_file_from_filesystem(name, &size) : slurp_file(name, &size));
	SDL_RWops *rw = SDL_RWFromConstMem(bytes.get(), size);
	if (!rw) {
		throw LoadError(name);
	}
	try {
		read(rw);
	}
	catch (...) {
		SDL_RWclose(rw);
		throw;
	}
	SDL_RWclose(rw);
}

void JSON::read(SDL_RWops *rw)
{
	try {
		skip_whitespace(rw);
		int c = read_char(rw);
		if (c == -1) {
			throw LoadError("Premature end of file");
		}
		if (c != '{' && c != '[') {
			throw LoadError(string_printf("Unexpected symbol on line %d", line));
		}
		root = new Node;
		root->key = "[root]";
		read_container(root, c, rw);
	}
	catch (...) {
		for (Node *node : pending) {
			destroy(node);
		}
		pending.clear();
		destroy(root);
		root = nullptr;
		throw;
	}
}

void JSON::read_container(Node *node, int c, SDL_RWops *rw)
{
	if (++depth > max_depth) {
		throw LoadError(string_printf("Nesting too deep on line %d", line));
	}
	size_t first = pending.size();
	if (c == '{') {
		node->value = "[hash]";
		read_hash(node, rw);
	}
	else {
		node->value = "[array]";
		read_array(node, rw);
	}
	node->children.assign(pending.begin() + first, pending.end());
	pending.resize(first);
	depth--;
}

void JSON::parse_node(Node *node, SDL_RWops *rw)
{
	skip_whitespace(rw);
	int c = read_char(rw);
	if (c == -1) {
		throw LoadError("Premature end of file");
	}
	if (c == '{' || c == '[') {
		read_container(node, c, rw);
	}
	else if (c == '"') {
		node->value = read_string(rw);
	}
	else {
		unget(c);
		node->value = read_value(rw);
	}
}

void JSON::read_hash(Node *node, SDL_RWops *rw)
{
	for (;;) {
		skip_whitespace(rw);
		int c = read_char(rw);
		if (c == -1) {
			throw LoadError("Premature end of file");
		}
		if (c == '}') {
			return;
		}
		if (c == ',') {
			continue;
		}
		if (c != '"') {
			throw LoadError(string_printf("Parse error on line %d, expected } or \"", line));
		}
		// The name without its quotes.
		Node *child = start_child(pending, node, read_token(rw, true));
		skip_whitespace(rw);
		if (read_char(rw) != ':') {
			throw LoadError(string_printf(": expected on line %d", line));
		}
		parse_node(child, rw);
	}
}

void JSON::read_array(Node *node, SDL_RWops *rw)
{
	for (int index = 0;;) {
		skip_whitespace(rw);
		int c = read_char(rw);
		if (c == -1) {
			throw LoadError("Premature end of file reading array");
		}
		if (c == ']') {
			return;
		}
		if (c == ',') {
			continue;
		}
		if (c == '}') {
			throw LoadError(string_printf("Parse error on line %d, expected ] or ,", line));
		}
		unget(c);
		Node *child = start_child(pending, node, index_key(index));
		parse_node(child, rw);
		index++;
	}
}

std::string JSON::read_string(SDL_RWops *rw)
{
	if (pushed_back == -1 && is_memory(rw)) {
		const unsigned char *at = rw->hidden.mem.here;
		if (const unsigned char *quote = plain_string_end(at, rw->hidden.mem.stop)) {
			std::string text(quote - at + 2, '"');
			memcpy(&text[1], at, quote - at);
			take_until(rw, quote + 1);
			return text;
		}
	}
	std::string text(1, '"');
	append_token(text, rw, true);
	text += '"';
	return text;
}

std::string JSON::read_token(SDL_RWops *rw, bool in_string)
{
	if (is_memory(rw)) {
		// A byte pushed back is always the last one taken from the stream:
		// it goes back there, so that the run starts with it.
		if (pushed_back != -1) {
			rw->hidden.mem.here--;
			line -= pushed_back == '\n';
			pushed_back = -1;
		}
		const unsigned char *at = rw->hidden.mem.here;
		const unsigned char *end = rw->hidden.mem.stop;
		if (in_string) {
			if (const unsigned char *quote = plain_string_end(at, end)) {
				std::string text(at, quote);
				take_until(rw, quote + 1);
				return text;
			}
		}
		else {
			// A value with no white space or zero byte inside, then perhaps
			// white space, then the byte that ends it.
			const unsigned char *p = at;
			while (p < end && *p != 0 && !is_space(*p) && !ends_bare_value(*p)) {
				p++;
			}
			const unsigned char *stop = p;
			int lines = 0;
			while (stop < end && is_space(*stop)) {
				lines += *stop++ == '\n';
			}
			if (stop < end && ends_bare_value(*stop)) {
				std::string text(at, p);
				line += lines;
				take_until(rw, stop);
				return text;
			}
		}
	}
	std::string text;
	append_token(text, rw, in_string);
	return text;
}

void JSON::append_token(std::string &text, SDL_RWops *rw, bool in_string)
{
	int previous = -1;
	for (;;) {
		int c = read_char(rw);
		if (c == -1) {
			throw LoadError("Premature end of file reading token");
		}
		if (c == 0) {
			continue;
		}
		if (!in_string) {
			if (ends_bare_value(c)) {
				unget(c);
				return;
			}
			if (!is_space(c)) {
				text += static_cast<char>(c);
			}
			continue;
		}
		if (c == '"') {
			if (previous != '\\') {
				return;
			}
			// An escaped quote is kept doubled, without its backslash.
			text.back() = '"';
			text += '"';
		}
		else {
			text += static_cast<char>(c);
		}
		previous = c;
	}
}

std::string JSON::read_value(SDL_RWops *rw)
{
	return read_token(rw, false);
}

inline int JSON::read_char(SDL_RWops *rw)
{
	if (pushed_back != -1) {
		int c = pushed_back;
		pushed_back = -1;
		return c;
	}
	int c = read_byte(rw);
	if (c == '\n') {
		line++;
	}
	return c;
}

void JSON::unget(int c)
{
	pushed_back = c;
}

void JSON::skip_whitespace(SDL_RWops *rw)
{
	if (pushed_back == -1 && is_memory(rw)) {
		const unsigned char *p = rw->hidden.mem.here;
		const unsigned char *end = rw->hidden.mem.stop;
		while (p < end && is_space(*p)) {
			line += *p++ == '\n';
		}
		take_until(rw, p);
		return;
	}
	for (;;) {
		int c = read_char(rw);
		if (c == -1) {
			return;
		}
		if (!is_space(c)) {
			unget(c);
			return;
		}
	}
}

} // namespace util
} // namespace qel
