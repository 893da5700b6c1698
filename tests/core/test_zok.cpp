// The archive reader: valid and corrupt archives, shared member buffers,
// directory mode and the executable form.
#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include "engine_state.h"
#include "qel/core/error.h"
#include "qel/core/folders.h"
#include "qel/core/quarn.h"
#include "qel/core/zok.h"
#include "test_support.h"
#include "zok_writer.h"

using namespace qel;
using test::read_all;

namespace {

// An archive held in memory for the life of the object.
struct Memory_Zok {
	// bytes is declared before zok, so it is filled first and zok reads from this object's own
	// copy; for that reason the object must not be copied or moved.
	explicit Memory_Zok(const std::string &bytes) :
		bytes(bytes),
		zok(reinterpret_cast<unsigned char *>(&this->bytes[0]), static_cast<int>(this->bytes.size()))
	{
	}
	std::string bytes;
	util::ZOK zok;
};

// Runs in a fresh temporary folder as the current directory, with
// information messages echoed.
class InTempDir : public ::testing::Test {
	test::Engine_State engine_state;

protected:
	// The directory the tests started in is saved so that TearDown can return there before tmp is
	// removed; use_cwd makes the archive search look in the current directory.
	void SetUp() override
	{
		char buf[4096];
		ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
		saved = buf;
		ASSERT_EQ(chdir(tmp.path().c_str()), 0);
		quarn::error_level = 2;
		quarn::log_tags = false;
		quarn::use_cwd = true;
	}
	void TearDown() override
	{
		ASSERT_EQ(chdir(saved.c_str()), 0);
	}

	test::Temp_Dir tmp;
	std::string saved;
};

} // namespace

TEST(Zok, MembersComeInByteOrderFromTheirOwnStreams)
{
	// b is listed first, so its stream comes first in the data section.
	Memory_Zok m(test::make_zok({{"b", "bravo"}, {"a", std::string(20000, 'a')},
		{"dir/with space/\xc3\xa9 x.txt", "utf"}, {"B", "upper"}}));
	// Names come back in byte order, so "B" sorts before "a", and a folder inside a path is not a
	// member of its own.
	std::vector<std::string> names = m.zok.get_all_filenames();
	EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b", "dir/with space/\xc3\xa9 x.txt"}));
	EXPECT_TRUE(m.zok.exists("dir/with space/\xc3\xa9 x.txt"));
	EXPECT_FALSE(m.zok.exists("dir"));
	EXPECT_FALSE(m.zok.is_dir_mode());

	std::map<std::string, std::string> expected = {{"b", "bravo"}, {"a", std::string(20000, 'a')},
		{"dir/with space/\xc3\xa9 x.txt", "utf"}, {"B", "upper"}};
	for (const std::string &name : names) {
		int size = -1;
		// Opening as a stream also reports the member's unpacked size; the 20000-byte member
		// checks a stream longer than a few bytes.
		SDL_RWops *f = m.zok.open(name, &size, false);
		ASSERT_NE(f, nullptr) << name;
		EXPECT_EQ(size, static_cast<int>(expected[name].size()));
		EXPECT_EQ(read_all(f), expected[name]) << name;
		m.zok.close(f);
	}
}

// The same name twice: the later line's stream counts.
TEST(Zok, InfoSectionEndings)
{
	std::string one = test::zlib_compress("one");
	std::string two = test::zlib_compress("two");
	std::string data = one + two;
	// Each info line holds the unpacked size, the stored size and the name, and both lines here
	// name x.
	std::string lines = "3 " + std::to_string(one.size()) + " x\n3 " +
		std::to_string(two.size()) + " x\n";
	struct Case {
		const char *what;
		std::string archive;
		std::string x;
	} cases[] = {
		{"ends with the archive", test::zok_from_parts(data, lines), "two"},
		{"ends at an empty line", test::zok_from_parts(data, lines + "\nrubbish without end"), "two"},
		{"last line without its line feed", test::zok_from_parts(data, lines.substr(0, lines.size() - 1)), "two"},
	};
	for (Case &c : cases) {
		Memory_Zok m(c.archive);
		EXPECT_EQ(m.zok.get_all_filenames(), std::vector<std::string>{"x"}) << c.what;
		SDL_RWops *f = m.zok.open("x", nullptr, false);
		ASSERT_NE(f, nullptr) << c.what;
		EXPECT_EQ(read_all(f), c.x) << c.what;
		m.zok.close(f);
	}
}

TEST(Zok, InfoLinesOf998BytesAreRead)
{
	std::string stored = test::zlib_compress("z");
	std::string prefix = "1 " + std::to_string(stored.size()) + " ";
	// The name is sized so that the line is exactly 998 bytes before its line feed; the 999-byte
	// line in CorruptArchivesNameTheirFault is refused.
	std::string name(998 - prefix.size(), 'n');
	Memory_Zok m(test::zok_from_parts(stored, prefix + name + "\n"));
	EXPECT_TRUE(m.zok.exists(name));
}

TEST(Zok, EveryCorruptBufferIsRefused)
{
	// An empty buffer, a bare magic, a header with no info, and an info line whose stored size
	// runs past empty data.
	std::string bad[] = {"", "ZOK", "ZOK3\n", test::zok_from_parts("", "1 2 a")};
	for (std::string &b : bad) {
		std::string message;
		try {
			// The constructor is expected to throw; if it doesn't, message stays empty and the
			// check fails.
			Memory_Zok m(b);
		}
		catch (util::Error &e) {
			message = e.error_message;
		}
		EXPECT_EQ(message, "No datafile detected in buffer!") << b;
	}
}

// The loader's own messages show in the line that ZOK() logs before it
// falls back to the data folder.
TEST_F(InTempDir, CorruptArchivesNameTheirFault)
{
	// An empty data folder lets the fallback succeed, so each case ends in directory mode.
	util::mkdir("data");
	std::string s = test::zlib_compress("abc");
	std::string n = std::to_string(s.size());
	// "3 " + n + " " + long_name is 999 bytes.
	std::string long_name(999 - 3 - n.size(), 'n');
	const std::string header = "Invalid ZOK: corrupt header";
	const std::string info = "Invalid ZOK: corrupt info section";
	struct Case {
		std::string archive;
		std::string message;
	} cases[] = {
		{"ZOK3" + std::to_string(s.size()) + "\n", "ZOK magic is unknown! (0x5a4f4b33)"},
		{"ZO", "ZOK magic is unknown! (0x5a4f0000)"},
		{"ZOK212", header},
		{"ZOK2-3\nabc", header},
		{"ZOK299999999999\n", header},
		{"ZOK22147483648x\n", header},
		{"ZOK2100\n" + s, header},
		// No digits read as 0: the info section starts at once.
		{"ZOK20x3\nabc", info},
		{test::zok_from_parts(s, "3 " + n + "\n"), info},
		{test::zok_from_parts(s, "3" + n + " a\n"), info},
		{test::zok_from_parts(s, "-3 " + n + " a\n"), info},
		{test::zok_from_parts(s, "3 -" + n + " a\n"), info},
		{test::zok_from_parts(s, "2147483648 " + n + " a\n"), info},
		{test::zok_from_parts(s, "3 " + n + " " + long_name + "\n"), info},
		{test::zok_from_parts(std::string(100, 'd'), "3 50 a\n3 51 b\n"),
			"Invalid ZOK: total file sizes > data size"},
		{test::zok_from_parts(s, "3 2147483647 a\n3 2147483647 b\n"),
			"Invalid ZOK: total file sizes > data size"},
	};
	// Each archive is written as bad.zok and loaded through the default constructor, which logs
	// the fault and then falls back to data/.
	for (const Case &c : cases) {
		test::write_file("bad.zok", c.archive);
		test::Stdout_Capture capture;
		util::ZOK zok;
		std::string out = capture.stop();
		EXPECT_EQ(out, "Using bad.zok.\nCouldn't load ZOK (" + c.message +
			"), trying to load from the filesystem...\nUsing data/.\n") << c.archive;
		EXPECT_TRUE(zok.is_dir_mode());
		EXPECT_FALSE(zok.exists("a"));
	}
}

// The header number and the sizes of an info line read as atoi reads them:
// leading blanks and a sign, then digits up to the first other character.
TEST(Zok, NumbersReadTheWayAtoiReadsThem)
{
	std::string s = test::zlib_compress("abc");
	std::string d = std::to_string(s.size());
	std::string n = d;
	struct Case {
		std::string header;
		std::string line;
	} cases[] = {
		{d + "\n", "3 " + n + " a"},
		{"  " + d + "\n", "3 " + n + " a"},
		{"+" + d + "\n", "3 " + n + " a"},
		{d + "\r\n", "3 " + n + " a"},
		{"\t" + d + " bytes\n", "3 " + n + " a"},
		{"0" + d + "\n", "+3 +" + n + " a"},
		{d + "\n", "3\r " + n + "\t a"},
		{d + "\n", "\t3x " + n + "y a"},
	};
	for (const Case &c : cases) {
		// An archive here is the magic, the header line with the data size, the stored data, then
		// the info line.
		Memory_Zok m("ZOK2" + c.header + s + c.line + "\n");
		std::string what = c.header + "|" + c.line;
		ASSERT_EQ(m.zok.get_all_filenames(), std::vector<std::string>{"a"}) << what;
		int size = 0;
		SDL_RWops *f = m.zok.open("a", &size, false);
		ASSERT_NE(f, nullptr) << what;
		EXPECT_EQ(size, 3) << what;
		EXPECT_EQ(read_all(f), "abc") << what;
		m.zok.close(f);
	}
	// A header without digits is a data section of no bytes.
	Memory_Zok empty("ZOK2\n");
	EXPECT_TRUE(empty.zok.get_all_filenames().empty());
}

TEST(Zok, SharedBufferIsFreedAfterBothCloses)
{
	test::Engine_State engine_state;
	Memory_Zok m(test::make_zok({{"m", "member"}}));
	// Two opens of one member give separate streams over one shared unpacked buffer, so closing a
	// leaves b readable.
	SDL_RWops *a = m.zok.open("m", nullptr, false);
	SDL_RWops *b = m.zok.open("m", nullptr, false);
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	EXPECT_NE(a, b);
	EXPECT_EQ(read_all(a), "member");
	m.zok.close(a);
	EXPECT_EQ(read_all(b), "member");

	// A copy while another stream shares the buffer; the buffer itself
	// once nothing else holds it.
	int size = 0;
	// Opening with true hands back a new[] array that the caller deletes, with its size through
	// the pointer; the first copy is taken while b still shares the buffer, the second after b is
	// closed.
	unsigned char *copy = reinterpret_cast<unsigned char *>(m.zok.open("m", &size, true));
	EXPECT_EQ(std::string(reinterpret_cast<char *>(copy), size), "member");
	delete[] copy;
	m.zok.close(b);
	unsigned char *own = reinterpret_cast<unsigned char *>(m.zok.open("m", &size, true));
	EXPECT_EQ(std::string(reinterpret_cast<char *>(own), size), "member");
	delete[] own;

	// Closing the stream directly and then calling free_data is the other way to release a member.
	SDL_RWops *c = m.zok.open("m", nullptr, false);
	SDL_RWclose(c);
	m.zok.free_data(c);

	quarn::error_level = 2;
	quarn::log_tags = false;
	test::Stdout_Capture capture;
	{
		// Destroying an archive with nothing left open prints nothing.
		Memory_Zok gone(m.bytes);
	}
	EXPECT_EQ(capture.stop(), "");
}

TEST(Zok, UnclosedMembersAreReportedAndFreed)
{
	test::Engine_State engine_state;
	quarn::error_level = 2;
	quarn::log_tags = false;
	test::Stdout_Capture capture;
	SDL_RWops *f;
	{
		// m is destroyed while "left open" is still open: the destructor names that member, and
		// the test still closes f's stream itself.
		Memory_Zok m(test::make_zok({{"left open", "x"}, {"closed", "y"}}));
		f = m.zok.open("left open", nullptr, false);
		m.zok.close(m.zok.open("closed", nullptr, false));
	}
	EXPECT_EQ(capture.stop(), "Unfreed ZOK data (unclosed file): left open!\n");
	SDL_RWclose(f);
}

TEST(Zok, MembersThatCannotBeServed)
{
	std::string good = test::zlib_compress("12345");
	std::string n = std::to_string(good.size());
	std::string garbage(good.size(), '\x55');
	// Every member's stored size is n, so the offsets line up: the first three state unpacked
	// sizes that differ from the real five bytes, or are huge, the fourth is not compressed data,
	// and only the last is sound.
	std::string data = good + good + good + garbage + good;
	std::string info = "4 " + n + " longer than stated\n" + "6 " + n + " shorter than stated\n" +
		"2000000000 " + n + " huge\n" + "5 " + n + " garbage\n" + "5 " + n + " good\n";
	Memory_Zok m(test::zok_from_parts(data, info));
	for (const char *name : {"longer than stated", "shorter than stated", "huge", "garbage", "missing"}) {
		// Both ways of opening refuse each bad member and the missing name.
		EXPECT_EQ(m.zok.open(name, nullptr, false), nullptr) << name;
		int size = 0;
		EXPECT_EQ(m.zok.open(name, &size, true), nullptr) << name;
	}
	// The bad members are still listed; only "missing" is absent.
	EXPECT_EQ(m.zok.get_all_filenames().size(), 5u);
	EXPECT_FALSE(m.zok.exists("missing"));
	SDL_RWops *f = m.zok.open("good", nullptr, false);
	EXPECT_EQ(read_all(f), "12345");
	m.zok.close(f);
}

TEST(Zok, EmptyMemberOpensAsAnEmptyStream)
{
	Memory_Zok m(test::make_zok({{"empty", ""}}));
	int size = -1;
	// An empty member still opens as a non-null stream of size 0, and the raw form is non-null
	// too.
	SDL_RWops *f = m.zok.open("empty", &size, false);
	ASSERT_NE(f, nullptr);
	EXPECT_EQ(size, 0);
	EXPECT_EQ(SDL_RWsize(f), 0);
	EXPECT_EQ(read_all(f), "");
	m.zok.close(f);
	unsigned char *raw = reinterpret_cast<unsigned char *>(m.zok.open("empty", &size, true));
	EXPECT_NE(raw, nullptr);
	delete[] raw;
}

TEST_F(InTempDir, FirstArchiveOfTheFolderInByteOrder)
{
	// The folder named 0.zok sorts first but is passed over, and a.zok wins over b.zok by byte
	// order even though it is written second.
	util::mkdir("0.zok");
	test::write_file("b.zok", test::make_zok({{"from", "b"}}));
	test::write_file("a.zok", test::make_zok({{"from", "a"}}));
	test::Stdout_Capture capture;
	util::ZOK zok;
	EXPECT_EQ(capture.stop(), "Using a.zok.\n");
	SDL_RWops *f = zok.open("from", nullptr, false);
	EXPECT_EQ(read_all(f), "a");
	zok.close(f);
}

TEST_F(InTempDir, DirectoryModeServesTheDataFolder)
{
	// Entries whose names start with a dot are left out, and names are taken relative to data/;
	// the order is not fixed, so the names are sorted before comparing.
	util::mkdir("data");
	util::mkdir("data/gfx");
	util::mkdir("data/.hidden");
	test::write_file("data/a.txt", "alpha");
	test::write_file("data/gfx/b.png", "png");
	test::write_file("data/gfx/empty", "");
	test::write_file("data/.hidden/c", "c");
	test::write_file("data/.dot", "d");

	std::string out;
	{
		test::Stdout_Capture capture;
		util::ZOK zok;
		out = capture.stop();
	}
	EXPECT_EQ(out, "Using data/.\n");
	util::ZOK zok;
	ASSERT_TRUE(zok.is_dir_mode());
	std::vector<std::string> names = zok.get_all_filenames();
	std::sort(names.begin(), names.end());
	EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "gfx/b.png", "gfx/empty"}));

	int size = 0;
	SDL_RWops *f = zok.open("gfx/b.png", &size, false);
	EXPECT_EQ(size, 3);
	EXPECT_EQ(read_all(f), "png");
	zok.close(f);
	f = zok.open("gfx/empty", &size, false);
	ASSERT_NE(f, nullptr);
	EXPECT_EQ(read_all(f), "");
	zok.close(f);
	unsigned char *raw = reinterpret_cast<unsigned char *>(zok.open("a.txt", &size, true));
	EXPECT_EQ(std::string(reinterpret_cast<char *>(raw), size), "alpha");
	delete[] raw;
	EXPECT_EQ(zok.open("missing", &size, false), nullptr);

	test::Stdout_Capture capture;
	SDL_RWops *left_open;
	{
		// Destroying a directory-mode archive with a stream still open reports it without a name.
		util::ZOK other;
		left_open = other.open("a.txt", nullptr, false);
	}
	EXPECT_EQ(capture.stop(), "Using data/.\nUnclosed file!\n");
	SDL_RWclose(left_open);
}

TEST_F(InTempDir, NoArchiveAndNoDataFolder)
{
	// A plain file called datafile is neither an archive nor a data folder, so construction
	// throws.
	test::write_file("datafile", "");
	std::string message;
	try {
		util::ZOK zok;
	}
	catch (util::Error &e) {
		message = e.error_message;
	}
	EXPECT_EQ(message, "No ZOK archive or data/ directory found!");
}

TEST(ZokExe, ArchiveAppendedToTheExecutable)
{
	test::Temp_Dir tmp;
	// The probe program is run with the archive and a trailer appended. When the extra-byte count
	// in the trailer differs from the one given to the probe, or nothing is appended, the probe
	// reports no data; it exits 0 in every case.
	std::string program = test::read_file(QEL_ZOK_EXE_PROBE_PATH);
	ASSERT_FALSE(program.empty());
	std::string archive = test::make_zok({{"a.txt", "alpha"}, {"d/b.txt", "bravo"}});
	struct Case {
		std::string tail;
		int extra;
		std::string output;
	} cases[] = {
		{archive + test::exe_trailer(archive, 0), 0,
			"Using EXE data.\n[a.txt=alpha]\n[d/b.txt=bravo]\n"},
		{archive + test::exe_trailer(archive, 3), 3,
			"Using EXE data.\n[a.txt=alpha]\n[d/b.txt=bravo]\n"},
		{archive + test::exe_trailer(archive, 3), 0, "error: No data in executable!\n"},
		{"", 0, "error: No data in executable!\n"},
	};
	for (const Case &c : cases) {
		std::string probe = tmp / "probe";
		test::write_file(probe, program + c.tail);
		chmod(probe.c_str(), 0755);
		test::Process_Result r = test::run_process(probe, {}, tmp.path(),
			{{"QEL_TEST_EXTRA_BYTES", std::to_string(c.extra)}});
		EXPECT_EQ(r.exit_code, 0) << r.output;
		EXPECT_EQ(r.output, c.output);
	}
}
