#ifndef QEL_CORE_JSON_H
#define QEL_CORE_JSON_H

#include <map>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

namespace qel {
namespace util {

// Run by a node after each set; the node does not own it.
class Trigger {
public:
	virtual ~Trigger();
	virtual void run() = 0;
};

// A lenient JSON document that keeps every value as its text: strings with
// their quotes, containers as "[hash]" or "[array]". Typing happens when a
// caller binds a node to a variable. Like the rest of the engine's objects,
// documents and nodes belong to the main thread: the nodes' pool is not for
// two threads at once.
class JSON {
public:
	class Node {
	public:
		enum Type {
			TYPE_UNKNOWN = 0,
			TYPE_HASH = 2,
			TYPE_INT = 3,
			TYPE_BOOL = 4,
			TYPE_DOUBLE = 5,
			TYPE_STRING = 6,
			TYPE_BYTE = 7
		};

		Node() = default;
		// Frees the whole subtree.
		~Node();
		Node(const Node &) = delete;
		Node &operator=(const Node &) = delete;
		// Nodes come from a pool of blocks of their size: a document's
		// nodes lie in a row, and none of them searches the heap's bins.
		static void *operator new(size_t size);
		static void operator delete(void *block, size_t size);

		// Paths are member names joined by '>'; "\>" does not cut, and the
		// walk ends at the first empty piece.
		Node *find(std::string path);
		Node *add_child(Node *child);
		Node *add_child(std::string key, std::string value, Type type, void *userdata);
		// Attaches node at path, creating missing levels as hashes.
		void add_nested(std::string path, Node *node);
		bool remove_child(Node *child, bool delete_node);
		// A deep copy; bindings and triggers are shared with this node.
		Node *clone(Node *parent);
		// Lays source over this node: the source's values win.
		void merge(Node *source, Node *parent);
		std::string to_json(int indent);

		void set_type(Type type);
		void set_userdata(void *userdata);

		// Sets the text; the bound variable is written only when the node
		// is of the same type.
		void set_string(std::string v);
		void set_int(int v);
		void set_bool(bool v);
		void set_double(double v);
		void set_byte(unsigned char v);

		void set_type_string(void *variable, std::string v);
		void set_type_int(void *variable, int v);
		void set_type_bool(void *variable, bool v);
		void set_type_double(void *variable, double v);
		void set_type_byte(void *variable, unsigned char v);

		// Rewrites the text from the bound variable.
		void update_value();

		std::string as_string();
		int as_int();
		bool as_bool();
		double as_double();
		unsigned char as_byte();

		void add_nested_string(std::string path, void *variable, std::string v, Trigger *trigger, bool readonly);
		void add_nested_int(std::string path, void *variable, int v, Trigger *trigger, bool readonly);
		void add_nested_bool(std::string path, void *variable, bool v, Trigger *trigger, bool readonly);
		void add_nested_double(std::string path, void *variable, double v, Trigger *trigger, bool readonly);
		void add_nested_byte(std::string path, void *variable, unsigned char v, Trigger *trigger, bool readonly);

		// The value at path (or the default), binding the node to variable;
		// never writes variable itself.
		std::string get_nested_string(std::string path, void *variable, std::string default_value, bool add_if_missing, bool readonly);
		int get_nested_int(std::string path, void *variable, int default_value, bool add_if_missing, bool readonly);
		bool get_nested_bool(std::string path, void *variable, bool default_value, bool add_if_missing, bool readonly);
		double get_nested_double(std::string path, void *variable, double default_value, bool add_if_missing, bool readonly);
		unsigned char get_nested_byte(std::string path, void *variable, unsigned char default_value, bool add_if_missing, bool readonly);

		std::string key;
		std::string value;
		std::vector<Node *> children;
		std::map<std::string, Node *> children_by_key;
		Type type = TYPE_UNKNOWN;
		void *userdata = nullptr;
		Node *parent = nullptr;
		Trigger *trigger = nullptr;
		bool readonly = false;

	private:
		void write_json(std::string &out, int indent);
	};

	// Reads a data file, or a plain file-system path when from_filesystem
	// is set. Throws LoadError on malformed text.
	JSON(std::string name, bool from_filesystem);
	// The caller keeps and closes rw.
	explicit JSON(SDL_RWops *rw);
	~JSON();
	JSON(const JSON &) = delete;
	JSON &operator=(const JSON &) = delete;

	Node *get_root();
	// Never removes the root.
	bool remove(std::string path, bool delete_node);
	static void destroy(Node *node);

private:
	void read(std::string name, bool from_filesystem);
	void read(SDL_RWops *rw);
	void parse_node(Node *node, SDL_RWops *rw);
	void read_hash(Node *node, SDL_RWops *rw);
	void read_array(Node *node, SDL_RWops *rw);
	std::string read_string(SDL_RWops *rw);
	std::string read_token(SDL_RWops *rw, bool in_string);
	std::string read_value(SDL_RWops *rw);
	void append_token(std::string &text, SDL_RWops *rw, bool in_string);
	// Called for every byte: defined inline where the reader is.
	inline int read_char(SDL_RWops *rw);
	void unget(int c);
	void skip_whitespace(SDL_RWops *rw);
	// c is '{' or '['.
	void read_container(Node *node, int c, SDL_RWops *rw);

	Node *root = nullptr;
	int pushed_back = -1;
	int line = 1;
	int depth = 0;
	// The children read so far of every open container, in order.
	std::vector<Node *> pending;
};

} // namespace util
} // namespace qel

#endif
