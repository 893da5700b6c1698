// JSON nodes: paths, typed values, binding, merge and writing.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "qel/core/json.h"

using qel::util::JSON;
typedef JSON::Node Node;

namespace {

// Builds a JSON over an in-memory reader of the text and closes the reader as soon as the
// constructor returns, so the JSON must not reach back into it later.
std::unique_ptr<JSON> parse(const std::string &text)
{
	SDL_RWops *rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
	std::unique_ptr<JSON> json(new JSON(rw));
	SDL_RWclose(rw);
	return json;
}

// Trigger that only counts its runs, so tests can check how many times a node ran it.
struct Counter : qel::util::Trigger {
	void run() override { runs++; }
	int runs = 0;
};

} // namespace

TEST(JsonNode, FindsTheNodeAtAPath)
{
	// Paths split on '>'. An empty piece ends the walk at the node reached so far, so "" gives
	// root and "a>>b" gives a. Array members are named [i], not i. Keys are case-sensitive, '.' is
	// an ordinary character, and a repeated key finds the later value. Writing the '>' of x>y as
	// \> reaches the member valued 3, whereas the plain form splits and finds nothing.
	auto json = parse(R"({"a":{"b":1,"x>y":2,"x\>y":3},"list":[5,6,7],"k":1,"k":2,"c.d":4})");
	Node *root = json->get_root();
	struct Case {
		const char *path;
		const char *value; // null: not found
	} cases[] = {
		{"", "[hash]"},
		{">a", "[hash]"},
		{"a", "[hash]"},
		{"a>b", "1"},
		{"a>>b", "[hash]"},
		{"a>", "[hash]"},
		{"a>c", nullptr},
		{"z>b", nullptr},
		{"a>b>c", nullptr},
		{"a>x>y", nullptr},
		{"a>x\\>y", "3"},
		{"list>[2]", "7"},
		{"list>2", nullptr},
		{"k", "2"},
		{"c.d", "4"},
		{"A", nullptr},
	};
	for (const Case &c : cases) {
		Node *n = root->find(c.path);
		if (!c.value) {
			EXPECT_EQ(n, nullptr) << c.path;
		}
		else {
			ASSERT_NE(n, nullptr) << c.path;
			EXPECT_EQ(n->value, c.value) << c.path;
		}
	}
	EXPECT_EQ(root->find(""), root);
	EXPECT_EQ(root->find("a>>b"), root->find("a"));
}

// The readers leave the stored text untouched. as_string drops the first and last character when
// the text has two or more characters and starts with a quote, so "\"a" reads as empty while a
// lone quote is kept. as_int takes the leading integer: -2.75 gives -2 and 1e3 gives 1. as_bool is
// true only for the bare word true. as_byte wraps, so 300 gives 44 and -2 gives 254.
TEST(JsonNode, ReadsTheTextAsEachType)
{
	struct Case {
		const char *text;
		std::string as_string;
		int as_int;
		bool as_bool;
		double as_double;
		unsigned char as_byte;
	} cases[] = {
		{"5", "5", 5, false, 5.0, 5},
		{"\"5\"", "5", 0, false, 0.0, 0},
		{"true", "true", 0, true, 0.0, 0},
		{"True", "True", 0, false, 0.0, 0},
		{"\"true\"", "true", 0, false, 0.0, 0},
		{"1", "1", 1, false, 1.0, 1},
		{"yes", "yes", 0, false, 0.0, 0},
		{"-2.75", "-2.75", -2, false, -2.75, 254},
		{"300", "300", 300, false, 300.0, 44},
		{"1e3", "1e3", 1, false, 1000.0, 1},
		{"\"", "\"", 0, false, 0.0, 0},
		{"\"\"", "", 0, false, 0.0, 0},
		{"\"a", "", 0, false, 0.0, 0},
		{"a\"", "a\"", 0, false, 0.0, 0},
		{"", "", 0, false, 0.0, 0},
	};
	for (const Case &c : cases) {
		Node n;
		n.value = c.text;
		EXPECT_EQ(n.as_string(), c.as_string) << c.text;
		EXPECT_EQ(n.as_int(), c.as_int) << c.text;
		EXPECT_EQ(n.as_bool(), c.as_bool) << c.text;
		EXPECT_EQ(n.as_double(), c.as_double) << c.text;
		EXPECT_EQ(n.as_byte(), c.as_byte) << c.text;
		EXPECT_EQ(n.value, c.text) << "reading changed the text of " << c.text;
	}
}

TEST(JsonNode, SetWritesTextVariableAndTrigger)
{
	Counter counter;
	int i = 0;
	bool b = false;
	double d = 0.0;
	std::string s;
	unsigned char y = 0;

	Node n;
	n.trigger = &counter;
	// Each typed setter writes the text, stores the value in the variable, records the type and
	// the variable, and runs the trigger once, so five setters give five runs.
	n.set_type_int(&i, -3);
	EXPECT_EQ(n.value, "-3");
	EXPECT_EQ(i, -3);
	n.set_type_bool(&b, true);
	EXPECT_EQ(n.value, "true");
	EXPECT_TRUE(b);
	// Doubles are written with six decimals.
	n.set_type_double(&d, 1.5);
	EXPECT_EQ(n.value, "1.500000");
	EXPECT_EQ(d, 1.5);
	// The quotes inside the text are written as they are, and as_string strips only the outer
	// pair, so the original string comes back.
	n.set_type_string(&s, "a\"b");
	EXPECT_EQ(n.value, "\"a\"b\"");
	EXPECT_EQ(s, "a\"b");
	EXPECT_EQ(n.as_string(), "a\"b");
	n.set_type_byte(&y, 200);
	EXPECT_EQ(n.value, "200");
	EXPECT_EQ(y, 200);
	EXPECT_EQ(n.type, Node::TYPE_BYTE);
	EXPECT_EQ(n.userdata, &y);
	EXPECT_EQ(counter.runs, 5);

	// Without a binding only the text changes.
	Node plain;
	plain.set_double(-0.25);
	EXPECT_EQ(plain.value, "-0.250000");
	plain.set_bool(false);
	EXPECT_EQ(plain.value, "false");
	plain.set_string("");
	EXPECT_EQ(plain.value, "\"\"");
}

TEST(JsonNode, SetOfAnotherTypeNeverWritesTheVariable)
{
	// A lone byte on the heap: writing an int or a double through it would
	// run past it.
	std::unique_ptr<unsigned char> byte(new unsigned char(7));
	Counter counter;
	Node n;
	n.set_type_byte(byte.get(), 9);
	n.trigger = &counter;

	// A setter of another type than the node's own changes only the text and still runs the
	// trigger; the byte on the heap is never written through the wrong width.
	n.set_int(1000);
	EXPECT_EQ(n.value, "1000");
	n.set_double(2.5);
	EXPECT_EQ(n.value, "2.500000");
	n.set_string("x");
	EXPECT_EQ(n.value, "\"x\"");
	n.set_bool(true);
	EXPECT_EQ(n.value, "true");
	EXPECT_EQ(*byte, 9);
	EXPECT_EQ(counter.runs, 4);
	// The variable is still the truth.
	EXPECT_EQ(n.as_byte(), 9);

	// set_byte matches the node's type, so it writes through to the variable.
	n.set_byte(11);
	EXPECT_EQ(*byte, 11);
}

TEST(JsonNode, UpdateValueFollowsTheVariable)
{
	int i = 0;
	bool b = false;
	double d = 0.0;
	std::string s;
	unsigned char y = 0;
	auto json = parse(R"({"i":1,"b":true,"d":2,"s":"x","y":3})");
	Node *root = json->get_root();
	// get_nested binds the node and returns the value read from its text, but it does not write
	// the variable itself (see m below), so each result is assigned back.
	i = root->get_nested_int("i", &i, 0, false, false);
	b = root->get_nested_bool("b", &b, false, false, false);
	d = root->get_nested_double("d", &d, 0.0, false, false);
	s = root->get_nested_string("s", &s, "", false, false);
	y = root->get_nested_byte("y", &y, 0, false, false);
	EXPECT_EQ(i, 1);
	EXPECT_TRUE(b);
	EXPECT_EQ(d, 2.0);
	EXPECT_EQ(s, "x");
	EXPECT_EQ(y, 3);

	i = 42;
	b = false;
	d = 0.125;
	s = "new \"text\"";
	y = 255;
	// Once bound, reading and writing take the variable's current value, not the text that was
	// parsed.
	EXPECT_EQ(root->find("i")->as_int(), 42);
	EXPECT_EQ(root->find("s")->as_string(), "new \"text\"");
	// d is written as 0.125000, with six decimals like every double.
	EXPECT_EQ(root->to_json(0),
		"{\n\t\"i\": 42,\n\t\"b\": false,\n\t\"d\": 0.125000,\n\t\"s\": \"new \"text\"\",\n\t\"y\": 255\n}");

	// Types outside 3 to 7 never read the variable.
	Node odd;
	odd.value = "kept";
	odd.userdata = &i;
	odd.type = Node::TYPE_HASH;
	odd.update_value();
	EXPECT_EQ(odd.value, "kept");
}

TEST(JsonNode, GetNestedAddsAMissingKey)
{
	auto json = parse("{}");
	Node *root = json->get_root();
	int v = 99;
	// The fourth argument adds the missing path, and the fifth is the read-only flag. The path's
	// missing levels are made as hash nodes, and the leaf is typed, bound and given the default as
	// text. The default is returned, and the variable is left at 99.
	EXPECT_EQ(root->get_nested_int("x>y", &v, 5, true, false), 5);
	EXPECT_EQ(v, 99);
	// Set to match the leaf's text, because to_json below reads the bound variable.
	v = 5;
	Node *x = root->find("x");
	ASSERT_NE(x, nullptr);
	EXPECT_EQ(x->type, Node::TYPE_HASH);
	EXPECT_EQ(x->value, "[hash]");
	EXPECT_EQ(x->parent, root);
	Node *y = root->find("x>y");
	ASSERT_NE(y, nullptr);
	EXPECT_EQ(y->key, "y");
	EXPECT_EQ(y->value, "5");
	EXPECT_EQ(y->type, Node::TYPE_INT);
	EXPECT_EQ(y->userdata, &v);
	EXPECT_EQ(y->parent, x);
	EXPECT_FALSE(y->readonly);
	EXPECT_EQ(y->trigger, nullptr);

	// Without add_if_missing nothing is added.
	std::string s;
	EXPECT_EQ(root->get_nested_string("x>z", &s, "d", false, true), "d");
	EXPECT_EQ(root->find("x>z"), nullptr);

	// A second level under an existing one.
	bool b = false;
	// Added under the existing x, and read-only because the last argument is true.
	b = root->get_nested_bool("x>q", &b, true, true, true);
	EXPECT_TRUE(b);
	EXPECT_EQ(x->children.size(), 2u);
	EXPECT_TRUE(root->find("x>q")->readonly);
	EXPECT_EQ(root->to_json(0), "{\n\t\"x\": {\n\t\t\"y\": 5,\n\t\t\"q\": true\n\t}\n}");
}

TEST(JsonNode, GetNestedReadsTextAndRebinds)
{
	auto json = parse(R"({"q":"5","r":"5","t":[True,1,yes,true],"b":-1,"n":7})");
	Node *root = json->get_root();
	int i = 0;
	std::string s;
	bool b = true;
	unsigned char y = 0;
	// The existing text "5" is a quoted string, so it reads as int 0 and the default 1 is not
	// used.
	EXPECT_EQ(root->get_nested_int("q", &i, 1, true, false), 0);
	EXPECT_EQ(root->get_nested_string("r", &s, "", true, false), "5");
	EXPECT_EQ(root->find("r")->userdata, &s);
	EXPECT_EQ(root->find("r")->type, Node::TYPE_STRING);
	// Read under its new binding, q is the int's text now.
	EXPECT_EQ(root->get_nested_string("q", &s, "", true, false), "0");
	const char *bools[] = {"t>[0]", "t>[1]", "t>[2]", "t>[3]"};
	for (int k = 0; k < 4; k++) {
		// Of True, 1, yes and true, only the bare true reads as true.
		EXPECT_EQ(root->get_nested_bool(bools[k], &b, true, false, false), k == 3) << bools[k];
	}
	// -1 read as a byte wraps to 255.
	EXPECT_EQ(root->get_nested_byte("b", &y, 0, false, true), 255);
	EXPECT_TRUE(root->find("b")->readonly);

	// The present binding is read first: the node follows n, then moves to m.
	int n = 0, m = 0;
	n = root->get_nested_int("n", &n, 0, false, false);
	n = 8;
	EXPECT_EQ(root->get_nested_int("n", &m, 0, false, false), 8);
	EXPECT_EQ(root->find("n")->userdata, &m);
	EXPECT_EQ(m, 0);
	// Reading and rebinding never add nodes: the five parsed keys remain.
	EXPECT_EQ(root->children.size(), 5u);
}

TEST(JsonNode, BindingAContainerMakesItAScalar)
{
	auto json = parse(R"({"h":{"a":1}})");
	Node *root = json->get_root();
	int v = 0;
	// The key exists, so the default 3 is unused, and the text "[hash]" reads as int 0. The node
	// is now an int and to_json writes only its value, while its members stay reachable by find.
	v = root->get_nested_int("h", &v, 3, true, false);
	EXPECT_EQ(v, 0);
	EXPECT_EQ(root->to_json(0), "{\n\t\"h\": 0\n}");
	ASSERT_NE(root->find("h>a"), nullptr);
	EXPECT_EQ(root->find("h>a")->value, "1");
}

TEST(JsonNode, AddNestedTypesAnExistingNodeOrAddsANewOne)
{
	auto json = parse(R"({"a":{"b":"old"}})");
	Node *root = json->get_root();
	Counter old_trigger, new_trigger;
	root->find("a>b")->trigger = &old_trigger;

	// An existing node is typed, bound, set and flagged; its own trigger runs.
	std::string s = "untouched";
	// For an existing node, the setter of the new type writes both the variable and the text, runs
	// the node's own trigger, and sets the read-only flag; the trigger passed in is not stored.
	root->add_nested_string("a>b", &s, "new", &new_trigger, true);
	Node *b = root->find("a>b");
	EXPECT_EQ(s, "new");
	EXPECT_EQ(b->value, "\"new\"");
	EXPECT_EQ(b->type, Node::TYPE_STRING);
	EXPECT_TRUE(b->readonly);
	EXPECT_EQ(b->trigger, &old_trigger);
	EXPECT_EQ(old_trigger.runs, 1);
	EXPECT_EQ(new_trigger.runs, 0);

	// A new node keeps the trigger; nothing is written or run.
	double d = 4.0;
	// For a new node, the missing level c is made as a hash, and the leaf takes the default as
	// text and stores the trigger. The variable is not written and the trigger is not run.
	root->add_nested_double("a>c>d", &d, 0.5, &new_trigger, false);
	Node *dn = root->find("a>c>d");
	ASSERT_NE(dn, nullptr);
	EXPECT_EQ(dn->key, "d");
	EXPECT_EQ(dn->value, "0.500000");
	EXPECT_EQ(dn->trigger, &new_trigger);
	EXPECT_EQ(d, 4.0);
	EXPECT_EQ(new_trigger.runs, 0);
	EXPECT_EQ(root->find("a>c")->type, Node::TYPE_HASH);

	// A path without '>' names a member of this node.
	unsigned char y = 0;
	root->add_nested_byte("top", &y, 17, nullptr, false);
	EXPECT_EQ(root->find("top")->value, "17");
	EXPECT_EQ(root->children.back()->key, "top");
}

TEST(JsonNode, AddNestedGoesThroughScalarsAndStopsAtEmptyPieces)
{
	auto json = parse(R"({"s":1})");
	Node *root = json->get_root();

	// An existing scalar serves as a level.
	Node *n = new Node;
	n->key = "own key";
	// The node goes under the existing scalar s but keeps the key it already had, not the path's
	// last piece t; s keeps its value 1.
	root->add_nested("s>t", n);
	EXPECT_EQ(root->find("s>own key"), n);
	EXPECT_EQ(n->parent, root->find("s"));
	EXPECT_EQ(root->find("s")->value, "1");

	// An empty piece stops the walk; the levels made so far stay, the node
	// is freed.
	root->add_nested("u>v>>w", new Node);
	ASSERT_NE(root->find("u>v"), nullptr);
	EXPECT_TRUE(root->find("u>v")->children.empty());
	root->add_nested("", new Node);
	root->add_nested("x>", new Node);
	EXPECT_TRUE(root->find("x")->children.empty());
	int v = 0;
	root->add_nested_int(">", &v, 1, nullptr, false);
	// The root ends with s, u and x: the empty pieces of "", "x>" and ">" added nothing beyond x.
	EXPECT_EQ(root->children.size(), 3u);
}

TEST(JsonNode, AddChildAndRemoveChild)
{
	Node root;
	// Adding a second child with the key a points children_by_key at the later one, a2, while both
	// stay in children.
	Node *a = root.add_child("a", "1", Node::TYPE_UNKNOWN, nullptr);
	Node *a2 = root.add_child("a", "2", Node::TYPE_INT, nullptr);
	Node *b = root.add_child(new Node);
	EXPECT_EQ(a->parent, &root);
	EXPECT_EQ(b->parent, &root);
	EXPECT_EQ(root.children_by_key["a"], a2);
	EXPECT_EQ(a2->type, Node::TYPE_INT);

	// The map entry goes only when it names the child.
	EXPECT_TRUE(root.remove_child(a, false));
	EXPECT_EQ(root.children_by_key.count("a"), 1u);
	EXPECT_TRUE(root.remove_child(a2, true));
	EXPECT_EQ(root.children_by_key.count("a"), 0u);
	// A child already removed, or null, gives false.
	EXPECT_FALSE(root.remove_child(a, false));
	EXPECT_FALSE(root.remove_child(nullptr, true));
	ASSERT_EQ(root.children.size(), 1u);
	EXPECT_EQ(root.children[0], b);
	delete a;
}

TEST(JsonNode, CloneIsDeepAndSharesBindings)
{
	auto json = parse(R"({"a":[1,{"b":2}],"k":1,"k":2})");
	Node *root = json->get_root();
	int v = 0;
	Counter t;
	root->get_nested_int("a>[1]>b", &v, 0, false, true);
	root->find("a>[1]>b")->trigger = &t;

	// The copy is deep, with parents pointing into it, and its root's parent is the argument
	// passed. The type, read-only flag, bound variable and trigger are carried over, so both trees
	// follow v and run t.
	std::unique_ptr<Node> copy(root->clone(nullptr));
	EXPECT_EQ(copy->to_json(0), root->to_json(0));
	EXPECT_EQ(copy->parent, nullptr);
	Node *b = copy->find("a>[1]>b");
	ASSERT_NE(b, nullptr);
	EXPECT_NE(b, root->find("a>[1]>b"));
	EXPECT_EQ(b->parent, copy->find("a>[1]"));
	EXPECT_EQ(b->parent->parent, copy->find("a"));
	EXPECT_EQ(b->userdata, &v);
	EXPECT_EQ(b->trigger, &t);
	EXPECT_EQ(b->type, Node::TYPE_INT);
	EXPECT_TRUE(b->readonly);
	// Both members named k are copied, and the map points at the later one.
	EXPECT_EQ(copy->children.size(), 3u);
	EXPECT_EQ(copy->children_by_key["k"], copy->children[2]);

	copy->find("a>[0]")->value = "changed";
	EXPECT_EQ(root->find("a>[0]")->value, "1");
}

TEST(JsonNode, MergeLaysTheSourceOverByKey)
{
	struct Case {
		const char *name;
		const char *target;
		const char *source;
		const char *expected;
	} cases[] = {
		{"arrays by index", "[\"a\",\"b\",\"c\"]", "[\"x\"]", "[\n\t\"x\",\n\t\"b\",\n\t\"c\"\n]"},
		{"hashes member by member", R"({"a":1,"h":{"x":1,"y":2},"z":0})", R"({"h":{"y":3,"w":4},"n":5})",
			"{\n\t\"a\": 1,\n\t\"h\": {\n\t\t\"x\": 1,\n\t\t\"y\": 3,\n\t\t\"w\": 4\n\t},\n\t\"z\": 0,\n\t\"n\": 5\n}"},
		{"scalar onto a hash", R"({"h":{"x":1}})", R"({"h":7})", "{\n\t\"h\": 7\n}"},
		{"hash onto a scalar", R"({"h":7})", R"({"h":{"x":1}})", "{\n\t\"h\": {\n\t\t\"x\": 1\n\t}\n}"},
		{"array onto a hash", R"({"h":{}})", R"([1])", "[\n\t\"h\": {\n\t},\n\t1\n]"},
		{"empty source", R"({"a":1})", "{}", "{\n\t\"a\": 1\n}"},
	};
	// Members are matched by key, and array members have the keys [0], [1] and so on. Arrays
	// therefore merge index by index, and the [0] of an array laid onto a hash does not match h,
	// so it is appended after it. The written array keeps h's key. Keys missing from the target
	// are appended at the end.
	for (const Case &c : cases) {
		auto target = parse(c.target);
		auto source = parse(c.source);
		target->get_root()->merge(source->get_root(), nullptr);
		EXPECT_EQ(target->get_root()->to_json(0), c.expected) << c.name;
	}

	// A scalar laid over a hash keeps the hash's members, out of sight.
	auto target = parse(R"({"h":{"x":1}})");
	auto source = parse(R"({"h":7})");
	target->get_root()->merge(source->get_root(), nullptr);
	ASSERT_NE(target->get_root()->find("h>x"), nullptr);
	EXPECT_EQ(target->get_root()->find("h>x")->value, "1");
}

TEST(JsonNode, MergeReplacesATypedNodeByAClone)
{
	auto target = parse(R"({"a":1,"b":2,"c":3})");
	auto source = parse(R"({"b":20,"d":{"e":1}})");
	Node *root = target->get_root();
	int v = 0;
	v = root->get_nested_int("b", &v, 0, false, false);
	// b is bound, so it is not overwritten in place. It is taken out and a clone of the source's b
	// is appended after c; the clone has no type or binding, and v keeps 2. The d subtree is
	// copied rather than shared.
	root->merge(source->get_root(), nullptr);

	ASSERT_EQ(root->children.size(), 4u);
	EXPECT_EQ(root->children[0]->key, "a");
	EXPECT_EQ(root->children[1]->key, "c");
	EXPECT_EQ(root->children[2]->key, "b");
	EXPECT_EQ(root->children[3]->key, "d");
	Node *b = root->find("b");
	EXPECT_EQ(b, root->children[2]);
	EXPECT_EQ(b->value, "20");
	EXPECT_EQ(b->type, Node::TYPE_UNKNOWN);
	EXPECT_EQ(b->userdata, nullptr);
	EXPECT_EQ(b->parent, root);
	EXPECT_NE(root->find("d>e"), source->get_root()->find("d>e"));
	EXPECT_EQ(root->find("d>e")->parent, root->find("d"));
	EXPECT_EQ(v, 2);
}

TEST(JsonNode, ToJsonWritesTabIndentedText)
{
	struct Case {
		const char *text;
		int indent;
		const char *expected;
	} cases[] = {
		{R"({"a":1,"b":[2,3]})", 0, "{\n\t\"a\": 1,\n\t\"b\": [\n\t\t2,\n\t\t3\n\t]\n}"},
		{"{}", 0, "{\n}"},
		{"[]", 2, "\t\t[\n\t\t]"},
		{R"({"a":{},"b":[]})", 0, "{\n\t\"a\": {\n\t},\n\t\"b\": [\n\t]\n}"},
		{R"([{"k":"v"},"s"])", 1, "\t[\n\t\t{\n\t\t\t\"k\": \"v\"\n\t\t},\n\t\t\"s\"\n\t]"},
		{R"({"[x]":1,"q\"uote":2,"":3})", 0, "{\n\t1,\n\t\"q\"\"uote\": 2,\n\t3\n}"},
	};
	// Each level adds one tab, the indent also comes before the opening bracket, members are
	// separated by ",\n", and an empty container is written as its brackets on two lines. A key
	// that is empty or starts with '[' is written without its key, like an array member.
	for (const Case &c : cases) {
		EXPECT_EQ(parse(c.text)->get_root()->to_json(c.indent), c.expected) << c.text;
	}

	// A member alone is written with its key.
	auto json = parse(R"({"a":{"b":true}})");
	// Written on its own, a member still has its key before its value.
	EXPECT_EQ(json->get_root()->find("a")->to_json(0), "\"a\": {\n\t\"b\": true\n}");
}

TEST(JsonNode, SetTypeAndSetUserdataBindTheNode)
{
	Node n;
	int v = 3;
	n.set_type(Node::TYPE_INT);
	n.set_userdata(&v);
	// Once typed and bound, as_int reads the variable and also refreshes the text to "3", with no
	// setter called.
	EXPECT_EQ(n.as_int(), 3);
	EXPECT_EQ(n.value, "3");
}
