/*
 * Holds a JSON document as a tree of nodes, each keeping its value as text, its children in order
 * and a map from key to child. A node can be bound to a variable through its type and userdata.
 * update_value renders that variable into the text before any reading or writing out. The set_*
 * calls store the text, write through to the variable when the types agree, and run the node's
 * trigger. Paths name nested members with '>', and the get_nested_* and add_nested_* calls build
 * on find and add_nested, with Kind supplying each value type's code, text form and reading.
 */
#include "qel/core/json.h"

#include <algorithm>
#include <cstdlib>

#include "qel/core/strings.h"
#include "qel/core/tokenizer.h"

namespace qel {
namespace util {

namespace {

typedef JSON::Node Node;

// Each value type with its type code, its text form and how its text reads.
template <typename T> struct Kind;

template <> struct Kind<int> {
	static const Node::Type type = Node::TYPE_INT;
	static std::string text(int v) { return itos(v); }
	static int read(const std::string &s) { return atoi(s.c_str()); }
};

template <> struct Kind<unsigned char> {
	static const Node::Type type = Node::TYPE_BYTE;
	static std::string text(unsigned char v) { return itos(v); }
	// atoi followed by a cast keeps the low byte: "300" reads as 44 and "-1" as 255.
	static unsigned char read(const std::string &s) { return static_cast<unsigned char>(atoi(s.c_str())); }
};

template <> struct Kind<bool> {
	static const Node::Type type = Node::TYPE_BOOL;
	static std::string text(bool v) { return v ? "true" : "false"; }
	// Only the exact text "true" is true; "1" or "TRUE" read as false.
	static bool read(const std::string &s) { return s == "true"; }
};

template <> struct Kind<double> {
	static const Node::Type type = Node::TYPE_DOUBLE;
	// "%f" keeps six decimals, so 0.5 is stored as "0.500000".
	static std::string text(double v) { return string_printf("%f", v); }
	static double read(const std::string &s) { return atof(s.c_str()); }
};

template <> struct Kind<std::string> {
	static const Node::Type type = Node::TYPE_STRING;
	static std::string text(const std::string &v) { return "\"" + v + "\""; }
	static std::string read(const std::string &s)
	{
		// Quoted text loses its first and last characters, so "\"abc\"" reads as abc; unquoted
		// text is returned whole.
		if (s.size() >= 2 && s[0] == '"') {
			return s.substr(1, s.size() - 2);
		}
		return s;
	}
};

template <typename T> void set_typed(Node &node, const T &v)
{
	node.value = Kind<T>::text(v);
	// A variable of another type is never written through.
	if (node.userdata && node.type == Kind<T>::type) {
		*static_cast<T *>(node.userdata) = v;
	}
	// The trigger runs after every set, whether or not a variable was written.
	if (node.trigger) {
		node.trigger->run();
	}
}

template <typename T> void set_type_typed(Node &node, void *variable, const T &v)
{
	node.type = Kind<T>::type;
	node.userdata = variable;
	set_typed(node, v);
}

template <typename T> T as_typed(Node &node)
{
	// A bound variable's current value overrides whatever text was stored.
	node.update_value();
	return Kind<T>::read(node.value);
}

template <typename T> void add_nested_typed(Node &node, const std::string &path, void *variable,
	const T &v, Trigger *trigger, bool readonly)
{
	// An existing node is rebound and set, keeping its own trigger; the trigger passed in only
	// reaches a new node.
	if (Node *found = node.find(path)) {
		set_type_typed(*found, variable, v);
		found->readonly = readonly;
		return;
	}
	Node *added = new Node;
	size_t last = path.rfind('>');
	// The key is the path's last member: "quarn>gfx>tile_size" gives "tile_size".
	added->key = last == std::string::npos ? path : path.substr(last + 1);
	added->value = Kind<T>::text(v);
	added->type = Kind<T>::type;
	added->userdata = variable;
	added->trigger = trigger;
	added->readonly = readonly;
	node.add_nested(path, added);
}

template <typename T> T get_nested_typed(Node &node, const std::string &path, void *variable,
	const T &default_value, bool add_if_missing, bool readonly)
{
	if (Node *found = node.find(path)) {
		// The text is read before rebinding, so a node already bound reports its old variable; the
		// new variable is not written here, and the caller assigns the result.
		T v = as_typed<T>(*found);
		found->type = Kind<T>::type;
		found->userdata = variable;
		found->readonly = readonly;
		return v;
	}
	if (add_if_missing) {
		add_nested_typed(node, path, variable, default_value, nullptr, readonly);
	}
	return default_value;
}

bool mergeable(Node::Type type)
{
	// Only unknown and hash nodes merge member by member; any other pair is replaced by the
	// source's copy.
	return type == Node::TYPE_UNKNOWN || type == Node::TYPE_HASH;
}

} // namespace

Trigger::~Trigger()
{
}

// Node tree

JSON::Node::~Node()
{
	// Children are owned by their parent and deleted with it, recursively.
	for (Node *child : children) {
		delete child;
	}
}

JSON::Node *JSON::Node::find(std::string path)
{
	Tokenizer pieces(path, '>', false);
	Node *node = this;
	// Walks one level per piece, returning null at an unknown key; the walk stops at the first
	// empty piece.
	for (std::string piece = pieces.next(); !piece.empty(); piece = pieces.next()) {
		auto it = node->children_by_key.find(piece);
		if (it == node->children_by_key.end()) {
			return nullptr;
		}
		node = it->second;
	}
	return node;
}

JSON::Node *JSON::Node::add_child(Node *child)
{
	child->parent = this;
	children.push_back(child);
	// A duplicate key keeps both nodes in children, while the map then names only the newest.
	children_by_key[child->key] = child;
	return child;
}

JSON::Node *JSON::Node::add_child(std::string key, std::string value, Type type, void *userdata)
{
	Node *child = new Node;
	child->key = std::move(key);
	child->value = std::move(value);
	child->type = type;
	child->userdata = userdata;
	return add_child(child);
}

void JSON::Node::add_nested(std::string path, Node *node)
{
	Tokenizer pieces(path, '>', false);
	Node *at = this;
	std::string prefix;
	for (std::string piece = pieces.next(); !piece.empty(); piece = pieces.next()) {
		prefix += piece;
		// Comparing the built prefix with the whole path finds the last piece: for "a>b>c" the
		// prefixes "a" and "a>b" walk or create levels, and "a>b>c" attaches the node.
		if (prefix == path) {
			node->parent = at;
			at->children.push_back(node);
			at->children_by_key[node->key] = node;
			return;
		}
		auto it = at->children_by_key.find(piece);
		// A missing level is created as an empty hash node.
		at = it != at->children_by_key.end() ? it->second : at->add_child(piece, "[hash]", TYPE_HASH, nullptr);
		prefix += '>';
	}
	// An empty piece ended the path before its last member.
	delete node;
}

bool JSON::Node::remove_child(Node *child, bool delete_node)
{
	// Only the first map entry naming the node is erased; the result tells whether children held
	// it.
	for (auto it = children_by_key.begin(); it != children_by_key.end(); ++it) {
		if (it->second == child) {
			children_by_key.erase(it);
			break;
		}
	}
	auto it = std::find(children.begin(), children.end(), child);
	bool found = it != children.end();
	if (found) {
		children.erase(it);
	}
	if (delete_node) {
		delete child;
	}
	return found;
}

JSON::Node *JSON::Node::clone(Node *parent)
{
	Node *copy = new Node;
	copy->key = key;
	copy->value = value;
	copy->type = type;
	copy->userdata = userdata;
	// The copy shares the bound variable and trigger pointers with the original, while its
	// children are deep copies.
	copy->trigger = trigger;
	copy->readonly = readonly;
	copy->parent = parent;
	for (Node *child : children) {
		copy->children.push_back(child->clone(copy));
	}
	// The map is filled once the copies exist, so a repeated key maps to the last copy.
	for (Node *child : copy->children) {
		copy->children_by_key[child->key] = child;
	}
	return copy;
}

void JSON::Node::merge(Node *source, Node *parent)
{
	// This node takes every one of the source's own fields, its key included, and the given
	// parent.
	key = source->key;
	value = source->value;
	type = source->type;
	userdata = source->userdata;
	trigger = source->trigger;
	readonly = source->readonly;
	this->parent = parent;
	for (Node *c : source->children) {
		auto it = children_by_key.find(c->key);
		if (it != children_by_key.end()) {
			Node *e = it->second;
			if (mergeable(e->type) && mergeable(c->type)) {
				e->merge(c, this);
				continue;
			}
			// A replaced member is deleted and its copy appended, so it moves to the end of
			// children; the source tree is left unchanged.
			remove_child(e, true);
		}
		add_child(c->clone(this));
	}
}

std::string JSON::Node::to_json(int indent)
{
	std::string out;
	write_json(out, indent);
	return out;
}

void JSON::Node::write_json(std::string &out, int indent)
{
	update_value();
	out.append(indent, '\t');
	// Keys starting with '[', such as the root's "[root]" and array indices like "[0]", are not
	// written as names.
	if (!key.empty() && key[0] != '[') {
		out += '"';
		out += key;
		out += "\": ";
	}
	const char *close;
	if (value == "[hash]") {
		out += "{\n";
		close = "}";
	}
	else if (value == "[array]") {
		out += "[\n";
		close = "]";
	}
	else {
		// Leaf text is written as stored; strings already carry their quotes.
		out += value;
		return;
	}
	for (size_t i = 0; i < children.size(); i++) {
		children[i]->write_json(out, indent + 1);
		if (i + 1 < children.size()) {
			out += ',';
		}
		out += '\n';
	}
	out.append(indent, '\t');
	out += close;
}

void JSON::Node::set_type(Type type)
{
	this->type = type;
}

void JSON::Node::set_userdata(void *userdata)
{
	this->userdata = userdata;
}

void JSON::Node::set_string(std::string v) { set_typed(*this, v); }
void JSON::Node::set_int(int v) { set_typed(*this, v); }
void JSON::Node::set_bool(bool v) { set_typed(*this, v); }
void JSON::Node::set_double(double v) { set_typed(*this, v); }
void JSON::Node::set_byte(unsigned char v) { set_typed(*this, v); }

void JSON::Node::set_type_string(void *variable, std::string v) { set_type_typed(*this, variable, v); }
void JSON::Node::set_type_int(void *variable, int v) { set_type_typed(*this, variable, v); }
void JSON::Node::set_type_bool(void *variable, bool v) { set_type_typed(*this, variable, v); }
void JSON::Node::set_type_double(void *variable, double v) { set_type_typed(*this, variable, v); }
void JSON::Node::set_type_byte(void *variable, unsigned char v) { set_type_typed(*this, variable, v); }

void JSON::Node::update_value()
{
	if (!userdata) {
		return;
	}
	// Unknown and hash nodes keep their text.
	switch (type) {
	case TYPE_INT:
		value = Kind<int>::text(*static_cast<int *>(userdata));
		break;
	case TYPE_BOOL:
		value = Kind<bool>::text(*static_cast<bool *>(userdata));
		break;
	case TYPE_DOUBLE:
		value = Kind<double>::text(*static_cast<double *>(userdata));
		break;
	case TYPE_STRING:
		value = Kind<std::string>::text(*static_cast<std::string *>(userdata));
		break;
	case TYPE_BYTE:
		value = Kind<unsigned char>::text(*static_cast<unsigned char *>(userdata));
		break;
	default:
		break;
	}
}

std::string JSON::Node::as_string() { return as_typed<std::string>(*this); }
int JSON::Node::as_int() { return as_typed<int>(*this); }
bool JSON::Node::as_bool() { return as_typed<bool>(*this); }
double JSON::Node::as_double() { return as_typed<double>(*this); }
unsigned char JSON::Node::as_byte() { return as_typed<unsigned char>(*this); }

void JSON::Node::add_nested_string(std::string path, void *variable, std::string v, Trigger *trigger, bool readonly)
{
	add_nested_typed(*this, path, variable, v, trigger, readonly);
}

void JSON::Node::add_nested_int(std::string path, void *variable, int v, Trigger *trigger, bool readonly)
{
	add_nested_typed(*this, path, variable, v, trigger, readonly);
}

void JSON::Node::add_nested_bool(std::string path, void *variable, bool v, Trigger *trigger, bool readonly)
{
	add_nested_typed(*this, path, variable, v, trigger, readonly);
}

void JSON::Node::add_nested_double(std::string path, void *variable, double v, Trigger *trigger, bool readonly)
{
	add_nested_typed(*this, path, variable, v, trigger, readonly);
}

void JSON::Node::add_nested_byte(std::string path, void *variable, unsigned char v, Trigger *trigger, bool readonly)
{
	add_nested_typed(*this, path, variable, v, trigger, readonly);
}

std::string JSON::Node::get_nested_string(std::string path, void *variable, std::string default_value, bool add_if_missing, bool readonly)
{
	return get_nested_typed(*this, path, variable, default_value, add_if_missing, readonly);
}

int JSON::Node::get_nested_int(std::string path, void *variable, int default_value, bool add_if_missing, bool readonly)
{
	return get_nested_typed(*this, path, variable, default_value, add_if_missing, readonly);
}

bool JSON::Node::get_nested_bool(std::string path, void *variable, bool default_value, bool add_if_missing, bool readonly)
{
	return get_nested_typed(*this, path, variable, default_value, add_if_missing, readonly);
}

double JSON::Node::get_nested_double(std::string path, void *variable, double default_value, bool add_if_missing, bool readonly)
{
	return get_nested_typed(*this, path, variable, default_value, add_if_missing, readonly);
}

unsigned char JSON::Node::get_nested_byte(std::string path, void *variable, unsigned char default_value, bool add_if_missing, bool readonly)
{
	return get_nested_typed(*this, path, variable, default_value, add_if_missing, readonly);
}

// Document

JSON::JSON(std::string name, bool from_filesystem)
{
	read(name, from_filesystem);
}

JSON::JSON(SDL_RWops *rw)
{
	read(rw);
}

JSON::~JSON()
{
	destroy(root);
}

JSON::Node *JSON::get_root()
{
	return root;
}

bool JSON::remove(std::string path, bool delete_node)
{
	// Nothing is removed without a root, or when the path names the root itself.
	if (!root) {
		return false;
	}
	Node *node = root->find(path);
	if (!node || node == root) {
		return false;
	}
	return node->parent->remove_child(node, delete_node);
}

void JSON::destroy(Node *node)
{
	delete node;
}

} // namespace util
} // namespace qel
