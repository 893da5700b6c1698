// The JSON reader: documents in, tree dumps or exact errors out.
#include <gtest/gtest.h>

#include <string>

#include "qel/core/error.h"
#include "qel/core/json.h"
#include "test_support.h"

using qel::util::JSON;
typedef JSON::Node Node;

namespace {

// key=value, then the children in braces. Also checks what every node must
// hold after reading: the parent link, no type or binding, and a by-key map
// that names the last child of each key.
std::string dump(Node *n)
{
	// Every node read from text must come out untyped and unbound: type unknown, no userdata, no
	// trigger and not read-only. The dump fails the test otherwise, for the root and for each
	// descendant alike.
	EXPECT_EQ(n->type, Node::TYPE_UNKNOWN);
	EXPECT_EQ(n->userdata, nullptr);
	EXPECT_EQ(n->trigger, nullptr);
	EXPECT_FALSE(n->readonly);
	std::string s = n->key + "=" + n->value;
	// A leaf prints as key=value with no braces, so an empty container shows only its value; for
	// example {} reads as [root]=[hash].
	if (n->children.empty()) {
		EXPECT_TRUE(n->children_by_key.empty());
		return s;
	}
	s += "{";
	for (size_t i = 0; i < n->children.size(); i++) {
		Node *c = n->children[i];
		EXPECT_EQ(c->parent, n);
		// Scans all siblings for the last one sharing this child's key. With {"k":1,"k":2} both
		// children find the second, which is the node the by-key map must name.
		Node *last = nullptr;
		for (Node *d : n->children) {
			if (d->key == c->key) {
				last = d;
			}
		}
		EXPECT_EQ(n->children_by_key[c->key], last);
		// Recursion yields the nested braces. The comma goes only between siblings, so i = 0 gets
		// none.
		s += (i ? "," : "") + dump(c);
	}
	return s + "}";
}

// The tree dump, or "error: " and the message.
std::string read_text(const std::string &text)
{
	// SDL makes no stream over no bytes: an empty input is one at its end.
	SDL_RWops *rw = text.empty() ? SDL_RWFromConstMem("x", 1) :
		SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
	// Seeking to 1 on the one-byte stream leaves the reader nothing to read. For real text the
	// seek to 0 changes nothing.
	SDL_RWseek(rw, text.empty() ? 1 : 0, RW_SEEK_SET);
	std::string answer;
	try {
		// The reader consumes the stream inside its constructor and throws LoadError on bad input.
		// Its tree is freed when the try block ends, before the stream is closed below.
		JSON json(rw);
		EXPECT_EQ(json.get_root()->parent, nullptr);
		answer = dump(json.get_root());
	}
	catch (qel::util::LoadError &e) {
		// The message already starts with "Load error: ", so error rows read "error: Load error:
		// ...".
		answer = "error: " + e.error_message;
	}
	SDL_RWclose(rw);
	return answer;
}

// One row of the table: name labels a failing row, text is the input, and expected is the dump or
// the error string.
struct Reader_Case {
	const char *name;
	std::string text;
	std::string expected;
};

std::string nested(int levels)
{
	// Opens and closes the same count of arrays; for example nested(2) gives "[[]]".
	return std::string(levels, '[') + std::string(levels, ']');
}

std::string nested_dump(int levels)
{
	// Each level past the first is child [0] of the one above, so levels 2 traces to
	// "[root]=[array]{[0]=[array]}". Levels must be at least 1, since levels - 1 becomes a string
	// length.
	std::string s = "[root]=[array]";
	for (int i = 1; i < levels; i++) {
		s += "{[0]=[array]";
	}
	return s + std::string(levels - 1, '}');
}

std::string nested_hashes(int levels)
{
	std::string s;
	for (int i = 0; i < levels; i++) {
		// Each level is a one-member hash named a, with 1 at the bottom: nested_hashes(2) gives
		// {"a":{"a":1}}.
		s += "{\"a\":";
	}
	return s + "1" + std::string(levels, '}');
}

// The rows pin the reader's rules. Commas are optional separators. A bare value runs to the next
// comma or closer, with white space and zero bytes dropped, so 1 "b":2 becomes 1"b":2. An escaped
// quote comes out doubled and other escapes stay as written. 512 levels read, while 513 fail for
// arrays and hashes alike. The zero-byte row passes its length, 20, because the literal would
// otherwise end at its first zero byte.
const Reader_Case reader_cases[] = {
	{"empty hash", "{}", "[root]=[hash]"},
	{"empty array", "[]", "[root]=[array]"},
	{"members in order", "{\"a\": 1, \"b\": [true, \"x\"], \"c\": {\"d\": 2.5}}",
		"[root]=[hash]{a=1,b=[array]{[0]=true,[1]=\"x\"},c=[hash]{d=2.5}}"},
	{"commas anywhere in a hash", "{,\"a\":1,,}", "[root]=[hash]{a=1}"},
	{"commas anywhere in an array", "[,1,,2,]", "[root]=[array]{[0]=1,[1]=2}"},
	{"no comma after a string", "{\"a\":\"x\" \"b\":2}", "[root]=[hash]{a=\"x\",b=2}"},
	{"no comma after a container", "{\"a\":[1] \"b\":{} \"c\":3}",
		"[root]=[hash]{a=[array]{[0]=1},b=[hash],c=3}"},
	{"no comma after a bare value", "{\"a\":1 \"b\":2}", "[root]=[hash]{a=1\"b\":2}"},
	{"white space inside a bare value", "{\"a\": 1 2}", "[root]=[hash]{a=12}"},
	{"empty bare value", "{\"a\": }", "[root]=[hash]{a=}"},
	{"empty element", "[1, ]", "[root]=[array]{[0]=1}"},
	{"duplicate keys", "{\"k\":1,\"k\":2}", "[root]=[hash]{k=1,k=2}"},
	{"any bare word", "[null, True, -0x1F, 1e5, é]",
		"[root]=[array]{[0]=null,[1]=True,[2]=-0x1F,[3]=1e5,[4]=é}"},
	{"string over two lines", "{\"a\":\"x\ny\"}", "[root]=[hash]{a=\"x\ny\"}"},
	{"escaped quote kept doubled", R"({"a":"a\"b"})", R"([root]=[hash]{a="a""b"})"},
	{"second backslash escapes nothing", R"({"a":"x\\"y"})", R"([root]=[hash]{a="x\""y"})"},
	{"other escapes stay as written", R"({"a":"\n\t\u0041\q"})", R"([root]=[hash]{a="\n\t\u0041\q"})"},
	{"escaped quote in a key", R"({"a\"b":1})", R"([root]=[hash]{a""b=1})"},
	{"empty key", "{\"\":1}", "[root]=[hash]{=1}"},
	{"zero bytes are left out", std::string("{\"a\":\"x\0y\",\"b\":1\0 2}", 20),
		"[root]=[hash]{a=\"xy\",b=12}"},
	{"every white space byte", "\t\n\v\f\r {\t\n\v\f\r \"a\"\r\n:\v1\f}", "[root]=[hash]{a=1}"},
	{"text after the root is ignored", "{\"a\":1} garbage {", "[root]=[hash]{a=1}"},
	{"array of containers", "[{\"a\":[]},[{}]]",
		"[root]=[array]{[0]=[hash]{a=[array]},[1]=[array]{[0]=[hash]}}"},
	{"512 levels", nested(512), nested_dump(512)},

	{"empty input", "", "error: Load error: Premature end of file"},
	{"white space only", " \n\t", "error: Load error: Premature end of file"},
	{"UTF-8 signature", "\xEF\xBB\xBF{}", "error: Load error: Unexpected symbol on line 1"},
	{"bare root", "\n\n1", "error: Load error: Unexpected symbol on line 3"},
	{"hash never closed", "{", "error: Load error: Premature end of file"},
	{"name never ended", "{\"a", "error: Load error: Premature end of file reading token"},
	{"end after a name", "{\"a\"", "error: Load error: : expected on line 1"},
	{"end after the colon", "{\"a\":", "error: Load error: Premature end of file"},
	{"string never ended", "{\"a\":\"x", "error: Load error: Premature end of file reading token"},
	{"bare value never ended", "{\"a\":1", "error: Load error: Premature end of file reading token"},
	{"array never closed", "[", "error: Load error: Premature end of file reading array"},
	{"array ends after a comma", "[1,", "error: Load error: Premature end of file reading array"},
	{"bare value in an array never ended", "[1", "error: Load error: Premature end of file reading token"},
	{"unquoted name", "{a:1}", "error: Load error: Parse error on line 1, expected } or \""},
	{"bracket closes a hash", "{\"a\":1]", "error: Load error: Parse error on line 1, expected } or \""},
	{"colon missing, line counted", "{\n\"a\" 1}", "error: Load error: : expected on line 2"},
	{"lines inside strings count", "{\"a\":\"x\ny\",\n\"b\" 1}", "error: Load error: : expected on line 3"},
	{"brace closes an array", "[1}", "error: Load error: Parse error on line 1, expected ] or ,"},
	{"brace in an empty array", "[\n}", "error: Load error: Parse error on line 2, expected ] or ,"},
	{"513 levels", nested(513), "error: Load error: Nesting too deep on line 1"},
	{"513 levels of hashes", nested_hashes(513), "error: Load error: Nesting too deep on line 1"},
};

} // namespace

TEST(JsonReader, ReadsDocumentsAndReportsErrors)
{
	for (const Reader_Case &c : reader_cases) {
		// The row name goes with any mismatch, so the failing case is named in the output.
		EXPECT_EQ(read_text(c.text), c.expected) << c.name;
	}
}

TEST(JsonReader, DuplicateKeysKeepBothAndMapTheLast)
{
	SDL_RWops *rw = SDL_RWFromConstMem("{\"k\":1,\"k\":2}", 13);
	// The stream is closed right after construction, and the tree is still read below without it.
	JSON json(rw);
	SDL_RWclose(rw);
	Node *root = json.get_root();
	// Both members stay in document order, while the map holds a single entry, for the later one.
	ASSERT_EQ(root->children.size(), 2u);
	EXPECT_EQ(root->children_by_key.size(), 1u);
	EXPECT_EQ(root->children_by_key["k"], root->children[1]);
	EXPECT_EQ(root->children_by_key["k"]->value, "2");
}

TEST(JsonReader, ReadsNothingAfterTheRoot)
{
	const char *texts[] = {"{\"a\":[1]}tail", "[1,2]tail", " [ ]tail"};
	for (const char *text : texts) {
		SDL_RWops *rw = SDL_RWFromConstMem(text, static_cast<int>(strlen(text)));
		{
			// The block ends the object before the position is read, so neither reading nor
			// freeing moves the stream past the root.
			JSON json(rw);
		}
		// Each text ends in the four bytes of tail, so the position sits just after the root's
		// closing bracket. The last text shows that white space before the root is consumed.
		EXPECT_EQ(SDL_RWtell(rw), static_cast<Sint64>(strlen(text) - 4)) << text;
		SDL_RWclose(rw);
	}
}

TEST(JsonReader, ReadsAFileSystemPath)
{
	test::Temp_Dir dir;
	test::write_file(dir / "a.json", "{\"a\":\n[1]}");
	JSON json(dir / "a.json", true);
	EXPECT_EQ(dump(json.get_root()), "[root]=[hash]{a=[array]{[0]=1}}");

	test::write_file(dir / "bad.json", "{\n\n\"a\"}");
	try {
		JSON bad(dir / "bad.json", true);
		FAIL() << "a broken file read";
	}
	catch (qel::util::LoadError &e) {
		EXPECT_EQ(e.error_message, "Load error: : expected on line 3");
	}

	try {
		JSON missing(dir / "missing.json", true);
		FAIL() << "a missing file read";
	}
	catch (qel::util::FileNotFoundError &e) {
		// A missing path throws FileNotFoundError, not LoadError, naming the full path.
		EXPECT_EQ(e.error_message, "File not found: " + (dir / "missing.json"));
	}
}

TEST(JsonReader, ReadsThroughTheDataLayer)
{
	// No archive: the data folder beside the executable, which holds no such file.
	try {
		// False takes the name through the data layer. Only the tail is compared, because the head
		// is the executable's folder, which differs between machines.
		JSON missing("no-such-file.json", false);
		FAIL() << "a missing data file read";
	}
	catch (qel::util::FileNotFoundError &e) {
		const std::string tail = "data/no-such-file.json";
		ASSERT_GE(e.error_message.size(), tail.size());
		EXPECT_EQ(e.error_message.substr(e.error_message.size() - tail.size()), tail);
	}
}

TEST(JsonReader, EmptyFileIsAnError)
{
	test::Temp_Dir dir;
	test::write_file(dir / "empty.json", "");
	try {
		JSON empty(dir / "empty.json", true);
		FAIL() << "an empty file read";
	}
	catch (qel::util::LoadError &e) {
		// An empty file fails with the path as its message, unlike an empty stream, which reports
		// a premature end.
		EXPECT_EQ(e.error_message, "Load error: " + (dir / "empty.json"));
	}
}

TEST(JsonDocument, RemoveDetachesTheNodeAtAPath)
{
	SDL_RWops *rw = SDL_RWFromConstMem("{\"a\":{\"b\":1,\"c\":2},\"d\":3}", 25);
	JSON json(rw);
	SDL_RWclose(rw);
	Node *root = json.get_root();

	// Paths are keys joined by >. An empty path, a leading >, an unknown key or an unknown child
	// each answer false and leave the tree as it was.
	EXPECT_FALSE(json.remove("", true));
	EXPECT_FALSE(json.remove(">a", true));
	EXPECT_FALSE(json.remove("x", true));
	EXPECT_FALSE(json.remove("a>x", true));
	EXPECT_EQ(dump(root), "[root]=[hash]{a=[hash]{b=1,c=2},d=3}");

	// With true the node at a>b is removed, and its sibling c stays.
	EXPECT_TRUE(json.remove("a>b", true));
	EXPECT_EQ(dump(root), "[root]=[hash]{a=[hash]{c=2},d=3}");

	Node *d = root->find("d");
	// With false the node is detached but kept: it still holds its value, and the caller must free
	// it with JSON::destroy.
	EXPECT_TRUE(json.remove("d", false));
	EXPECT_EQ(dump(root), "[root]=[hash]{a=[hash]{c=2}}");
	EXPECT_EQ(d->value, "3");
	JSON::destroy(d);
}
