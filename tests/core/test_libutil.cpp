// The data layer: files by name, whole-file loaders, stream helpers, the
// directory lister and the hand-offs to the system.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <unistd.h>

#include "core/libutil.h"
#include "engine_state.h"
#include "qel/core/error.h"
#include "qel/core/folders.h"
#include "qel/core/libutil.h"
#include "qel/core/quarn.h"
#include "qel/core/zok.h"
#include "test_support.h"
#include "zok_writer.h"

using namespace qel;

namespace {

// A folder of its own under the data folder beside the test program, where
// the data layer looks when no archive is loaded.
class BaseData : public ::testing::Test {
	test::Engine_State engine_state;

protected:
	void SetUp() override
	{
		// Clearing the archive makes the data layer read from the data folder beside the test
		// program.
		quarn::zok = nullptr;
		data = util::internal::base_path() + "data";
		// The data folder may already exist; only the per-test folder below it is new, and
		// TearDown removes it.
		util::mkdir(data);
		// The per-test folder takes the temp folder's last name component, so /tmp/q1 gives q1,
		// and runs with different temp folders do not share it.
		std::string leaf = tmp.path().substr(tmp.path().rfind('/') + 1);
		folder = leaf;
		util::mkdir(data + "/" + folder);
	}
	void TearDown() override
	{
		// The data folder stays: other tests may be using it at this moment.
		test::remove_tree(data + "/" + folder);
	}

	// A file under the folder; answers its name for open_file.
	std::string put(const std::string &file, const std::string &bytes)
	{
		test::write_file(data + "/" + folder + "/" + file, bytes);
		// Answers the name relative to the data folder, which is the form open_file takes.
		return folder + "/" + file;
	}

	test::Temp_Dir tmp;
	std::string data;
	std::string folder;
};

// Answers the message of any util::Error that f throws, or an empty string when nothing is thrown.
// The capture-free lambdas below convert to this function pointer.
std::string error_of(void (*f)(const std::string &), const std::string &arg)
{
	try {
		f(arg);
	}
	catch (util::Error &e) {
		return e.error_message;
	}
	return "";
}

} // namespace

TEST_F(BaseData, OpenFileReadsBesideTheExecutable)
{
	std::string name = put("a.txt", "hello");
	int size = -1;
	// Stream mode answers an open stream and sets size to the file's length.
	SDL_RWops *f = util::open_file(name, &size, false);
	ASSERT_NE(f, nullptr);
	EXPECT_EQ(size, 5);
	char buf[6] = {};
	EXPECT_EQ(SDL_RWread(f, buf, 1, 5), 5u);
	EXPECT_STREQ(buf, "hello");
	util::close_file(f);
}

TEST_F(BaseData, MissingFileNamesTheWholePath)
{
	std::string name = folder + "/gfx/images/a.png";
	std::string message;
	try {
		util::open_file(name, nullptr, false);
	}
	catch (util::FileNotFoundError &e) {
		message = e.error_message;
	}
	// Even a name under folders that do not exist is reported as the full path: the base path,
	// then data/, then the name.
	EXPECT_EQ(message, "File not found: " + util::internal::base_path() + "data/" + name);
}

TEST_F(BaseData, RawModeAnswersTheWholeFile)
{
	std::string bytes;
	for (int i = 0; i < 100000; i++) {
		// The char cast wraps, so the bytes vary and include zero: i = 0 gives 0, and i = 300
		// gives 2101, which wraps to 53.
		bytes += static_cast<char>(i * 7 + i / 256);
	}
	std::string name = put("big.bin", bytes);
	int size = 0;
	// Raw mode answers a new[] buffer holding the whole file. The caller owns it and frees it with
	// delete[].
	unsigned char *raw = reinterpret_cast<unsigned char *>(util::open_file(name, &size, true));
	ASSERT_EQ(size, 100000);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(raw), size), bytes);
	delete[] raw;
}

TEST_F(BaseData, RawModeWithoutSizeIsRefused)
{
	std::string name = put("a.txt", "hello");
	std::string message;
	try {
		util::open_file(name, nullptr, true);
	}
	catch (util::Error &e) {
		message = e.error_message;
	}
	// Raw mode needs somewhere to put the size; without one the call throws util::Error naming the
	// file.
	EXPECT_EQ(message, "Raw read of " + name + " without a size.");
}

// A file system entry that states more bytes than it gives: a kernel
// attribute file says 4096 and holds a few.
TEST_F(BaseData, ShortRawReadIsALoadError)
{
	const char *attribute = "/sys/devices/system/cpu/online";
	// Skipped where the attribute file cannot be read.
	if (access(attribute, R_OK) != 0) {
		GTEST_SKIP() << "no " << attribute;
	}
	std::string link = data + "/" + folder + "/short";
	// A link in the per-test folder lets open_file reach the attribute file through the data
	// layer.
	ASSERT_EQ(symlink(attribute, link.c_str()), 0);
	int size = 0;
	std::string message;
	try {
		util::open_file(folder + "/short", &size, true);
	}
	catch (util::LoadError &e) {
		message = e.error_message;
	}
	EXPECT_EQ(message, "Load error: " + util::internal::base_path() + "data/" + folder + "/short");
}

TEST_F(BaseData, LoadTextStopsAtAZeroByte)
{
	std::string name = put("z.txt", std::string("abc\0def", 7));
	// load_text stops at the first zero byte, so "abc\0def" comes back as "abc".
	EXPECT_EQ(util::load_text(name), "abc");
}

TEST_F(BaseData, EmptyFilesFailToLoad)
{
	std::string name = put("empty.txt", "");
	// Both loaders refuse an empty file. The message carries the name as given, not the full path
	// that a missing file's message carries.
	EXPECT_EQ(error_of([](const std::string &n) { util::load_text(n); }, name),
		"Load error: " + name);
	EXPECT_EQ(error_of([](const std::string &n) { delete[] util::slurp_file(n, nullptr); }, name),
		"Load error: " + name);
}

TEST_F(BaseData, SlurpFileAnswersBytesAndSize)
{
	std::string name = put("s.bin", std::string("\x01\x00\xff", 3));
	int size = 0;
	unsigned char *bytes = util::slurp_file(name, &size);
	ASSERT_EQ(size, 3);
	EXPECT_EQ(bytes[0], 1);
	EXPECT_EQ(bytes[1], 0);
	EXPECT_EQ(bytes[2], 255);
	delete[] bytes;
}

TEST(FileSystem, SlurpFileFromFilesystem)
{
	test::Temp_Dir tmp;
	test::write_file(tmp / "f.bin", "12345");
	test::write_file(tmp / "empty", "");
	int size = 0;
	// The file-system form takes the path as is, with no data folder in front.
	unsigned char *bytes = util::slurp_file_from_filesystem(tmp / "f.bin", &size);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(bytes), size), "12345");
	delete[] bytes;

	// A missing file and an empty one give different errors, each naming the path.
	EXPECT_EQ(error_of([](const std::string &p) { util::slurp_file_from_filesystem(p, nullptr); },
		tmp / "missing"), "File not found: " + tmp / "missing");
	EXPECT_EQ(error_of([](const std::string &p) { util::slurp_file_from_filesystem(p, nullptr); },
		tmp / "empty"), "Load error: " + tmp / "empty");
}

TEST(FileSystem, LoadTextFromFilesystemEndsEveryLine)
{
	test::Temp_Dir tmp;
	struct Case {
		std::string bytes;
		std::string text;
	} cases[] = {
		{"", ""},
		{"a", "a\n"},
		{"a\nb", "a\nb\n"},
		{"a\n\nb\n", "a\n\nb\n"},
	};
	for (const Case &c : cases) {
		test::write_file(tmp / "t.txt", c.bytes);
		// A missing final line feed is added, an existing one is not doubled, and empty text stays
		// empty.
		EXPECT_EQ(util::load_text_from_filesystem(tmp / "t.txt"), c.text) << c.bytes;
	}
	// A missing file reads as empty text, with no exception.
	EXPECT_EQ(util::load_text_from_filesystem(tmp / "missing"), "");
}

TEST(Streams, GetcAndPutc)
{
	unsigned char bytes[3] = {0x00, 0x7f, 0xff};
	SDL_RWops *f = SDL_RWFromMem(bytes, 3);
	// Bytes come back as 0 to 255, so 0xff is not confused with the -1 answered at the end.
	EXPECT_EQ(util::SDL_fgetc(f), 0);
	EXPECT_EQ(util::SDL_fgetc(f), 0x7f);
	EXPECT_EQ(util::SDL_fgetc(f), 0xff);
	EXPECT_EQ(util::SDL_fgetc(f), -1);
	SDL_RWseek(f, 0, RW_SEEK_SET);
	// Only the low byte is written, so 0x141 lands as 0x41. At the end of the fixed memory block
	// the write fails and answers -1.
	EXPECT_EQ(util::SDL_fputc(0x141, f), 1);
	SDL_RWseek(f, 0, RW_SEEK_END);
	EXPECT_EQ(util::SDL_fputc('x', f), -1);
	SDL_RWclose(f);
	EXPECT_EQ(bytes[0], 0x41);
}

TEST(Streams, FgetsStopsAfterALineFeedOrNBytes)
{
	const char text[] = "abcdef\nxy";
	SDL_RWops *f = SDL_RWFromConstMem(text, 9);
	char buf[16];
	memset(buf, '#', sizeof buf);
	// A count of 0 answers nullptr without reading.
	EXPECT_EQ(util::SDL_fgets(f, buf, 0), nullptr);
	// n = 4 reads at most four bytes and puts the zero after them at buf[4], so the buffer needs n
	// + 1 bytes.
	ASSERT_EQ(util::SDL_fgets(f, buf, 4), buf);
	EXPECT_EQ(std::string(buf, 5), std::string("abcd\0", 5));
	ASSERT_EQ(util::SDL_fgets(f, buf, 4), buf);
	// A line feed ends a read early and is kept in the buffer.
	EXPECT_STREQ(buf, "ef\n");
	ASSERT_EQ(util::SDL_fgets(f, buf, 4), buf);
	EXPECT_STREQ(buf, "xy");
	EXPECT_EQ(util::SDL_fgets(f, buf, 4), nullptr);
	SDL_RWclose(f);
}

TEST(Streams, FputsAndFprintf)
{
	char bytes[1200];
	SDL_RWops *f = SDL_RWFromMem(bytes, sizeof bytes);
	// fputs answers 0 on success and -1 when the bytes do not all fit, as with two bytes into the
	// last one below. fprintf answers the count written: 3 for 7-x.
	EXPECT_EQ(util::SDL_fputs("ab", f), 0);
	EXPECT_EQ(util::SDL_fprintf(f, "%d-%s", 7, "x"), 3);
	EXPECT_EQ(std::string(bytes, 5), "ab7-x");
	SDL_RWseek(f, 0, RW_SEEK_SET);
	// A 1100-byte text answers 999, so the output is cut at that count.
	EXPECT_EQ(util::SDL_fprintf(f, "%s", std::string(1100, 'q').c_str()), 999);
	SDL_RWseek(f, -1, RW_SEEK_END);
	EXPECT_EQ(util::SDL_fputs("zz", f), -1);
	SDL_RWclose(f);
}

TEST(ListDirectory, EmptyFolderHasDotAndDotDot)
{
	test::Temp_Dir tmp;
	util::List_Directory list(tmp / "*");
	// Pattern * lists . and .. first. After the last entry, next keeps answering an empty string.
	EXPECT_EQ(list.next(), ".");
	EXPECT_EQ(list.next(), "..");
	EXPECT_EQ(list.next(), "");
	EXPECT_EQ(list.next(), "");
}

TEST(ListDirectory, MatchesWithoutCaseInByteOrder)
{
	test::Temp_Dir tmp;
	for (const char *name : {"b.zok", "A.ZOK", "a.zok.txt", "c.zip", "\xc3\xa9.zok"}) {
		test::write_file(tmp / name, "");
	}
	util::mkdir(tmp / "d.zok");
	// Matching ignores case and covers the whole name, so a.zok.txt and c.zip are left out, while
	// the folder d.zok is listed and flagged. Order is by byte: A (0x41) comes before b (0x62),
	// and the name starting with byte 0xc3 comes after d.
	util::List_Directory list(tmp / "*.zok");
	std::vector<std::pair<std::string, bool>> seen;
	for (std::string n = list.next(); !n.empty(); n = list.next()) {
		seen.push_back({n, list.is_folder()});
	}
	std::vector<std::pair<std::string, bool>> expected = {
		{"A.ZOK", false}, {"b.zok", false}, {"d.zok", true}, {"\xc3\xa9.zok", false}};
	EXPECT_EQ(seen, expected);
}

TEST(ListDirectory, MissingFolderEndsAtOnce)
{
	test::Temp_Dir tmp;
	util::List_Directory list(tmp / "nothing/*");
	// A folder that does not exist lists nothing at once.
	EXPECT_EQ(list.next(), "");
}

TEST(FileDate, ExistingAndMissingFiles)
{
	test::Temp_Dir tmp;
	test::write_file(tmp / "f", "x");
	int64_t now = time(nullptr);
	// Dates are seconds comparable with time(), and the window allows a minute of skew. A missing
	// file answers -1.
	int64_t date = util::file_date(tmp / "f");
	EXPECT_LE(date, now + 1);
	EXPECT_GE(date, now - 60);
	EXPECT_EQ(util::file_date(tmp / "missing"), -1);
}

// The opener gets the path as one argument, whatever it holds: no shell
// ever reads it, nor does the opener take it for one of its options.
TEST(OpenWithSystem, PassesThePathAsOneArgument)
{
	test::Temp_Dir tmp;
	std::string record = tmp / "args";
	// A script named xdg-open, put first on PATH, writes each argument in brackets to a .part file
	// and then renames it. The polling below therefore sees the record only once it is whole.
	test::write_file(tmp / "xdg-open",
		"#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + record + ".part'\n"
		"mv '" + record + ".part' '" + record + "'\n");
	chmod((tmp / "xdg-open").c_str(), 0755);
	std::string path = std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
	setenv("PATH", (tmp.path() + ":" + path).c_str(), 1);

	struct Case {
		std::string path;
		std::string argument;
	} cases[] = {
		{tmp / "a file; $(touch pwned) `x`.txt", tmp / "a file; $(touch pwned) `x`.txt"},
		{"-name", "./-name"},
		{"--help me.txt", "./--help me.txt"},
		{"a-b", "a-b"},
	};
	// A path starting with - is passed as ./ plus the path, so the opener cannot read it as an
	// option. Shell characters reach the script untouched as one argument.
	for (const Case &c : cases) {
		util::open_with_system(c.path);
		// The record may appear after open_with_system returns, so the test waits up to 500 × 10
		// ms, which is five seconds.
		for (int i = 0; i < 500 && !test::file_exists(record); i++) {
			usleep(10000);
		}
		EXPECT_EQ(test::read_file(record), "[" + c.argument + "]");
		unlink(record.c_str());
	}
	// The touch written inside the first name did not run, neither in the temp folder nor in the
	// current one.
	EXPECT_FALSE(test::file_exists(tmp / "pwned"));
	EXPECT_FALSE(test::file_exists("pwned"));
}

// With an archive object loaded, files come from it and its buffers go with
// the streams.
TEST(ArchiveData, OpenFileServesMembers)
{
	std::string archive = test::make_zok({{"a.txt", "alpha"}, {"b/c.bin", std::string(5000, 'c')}});
	// The archive reads from the string's buffer, so the string must outlive zok; both end with
	// the test.
	util::ZOK zok(reinterpret_cast<unsigned char *>(&archive[0]), static_cast<int>(archive.size()));
	// With an archive set, the data layer reads members from it by name instead of from the data
	// folder.
	quarn::zok = &zok;

	EXPECT_EQ(util::load_text("a.txt"), "alpha");
	int size = 0;
	unsigned char *raw = reinterpret_cast<unsigned char *>(util::open_file("b/c.bin", &size, true));
	EXPECT_EQ(std::string(reinterpret_cast<char *>(raw), size), std::string(5000, 'c'));
	delete[] raw;

	SDL_RWops *f = util::open_file("a.txt", &size, false);
	EXPECT_EQ(util::SDL_fgetc(f), 'a');
	SDL_RWclose(f);
	util::free_data(f);

	std::string message;
	try {
		util::open_file("missing.txt", nullptr, false);
	}
	catch (util::FileNotFoundError &e) {
		message = e.error_message;
	}
	// A member missing from the archive is named as given, with no base path.
	EXPECT_EQ(message, "File not found: missing.txt");

	// Cleared so that later tests read from the data folder again.
	quarn::zok = nullptr;
}
