// The extraction tool as a real process in a temporary folder.
#include <gtest/gtest.h>

#include <dirent.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support.h"
#include "zok_writer.h"

namespace {

test::Process_Result run_tool(const test::Temp_Dir &dir)
{
	// The tool gets no arguments; the archive or data/ folder it looks for is the one in the
	// test's folder, which is its working directory.
	return test::run_process(QEL_TOOL_PATH, {}, dir.path());
}

std::string noise(size_t n)
{
	// The fixed seed makes equal n give equal bytes, and a longer call starts with the bytes of a
	// shorter one, so noise(1000) can be compared with noise(1000) later.
	std::mt19937 random(1234);
	std::string s(n, '\0');
	for (char &c : s) {
		c = static_cast<char>(random());
	}
	return s;
}

// Every path under a folder, folders ending with '/'.
void walk(const std::string &root, const std::string &prefix, std::vector<std::string> &out)
{
	DIR *d = opendir((root + "/" + prefix).c_str());
	if (!d) {
		return;
	}
	while (struct dirent *e = readdir(d)) {
		std::string name = e->d_name;
		// .process-output is run_process's capture file, so listings leave it out.
		if (name == "." || name == ".." || name == ".process-output") {
			continue;
		}
		struct stat st;
		// stat follows symbolic links, so a link to a folder is listed and walked as a folder.
		stat((root + "/" + prefix + name).c_str(), &st);
		if (S_ISDIR(st.st_mode)) {
			out.push_back(prefix + name + "/");
			walk(root, prefix + name + "/", out);
		}
		else {
			out.push_back(prefix + name);
		}
	}
	closedir(d);
	// Each call sorts the whole shared vector, entries of earlier folders included; the outermost
	// call's sort leaves the final list in byte order.
	std::sort(out.begin(), out.end());
}

std::vector<std::string> tree(const test::Temp_Dir &dir)
{
	std::vector<std::string> out;
	walk(dir.path(), "", out);
	return out;
}

size_t count(const std::string &text, const std::string &part)
{
	size_t n = 0;
	// The search resumes one byte after each hit, so overlapping matches count: "aa" in "aaa"
	// gives 2.
	for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
		n++;
	}
	return n;
}

} // namespace

TEST(Tool, WritesEveryMemberByteForByte)
{
	test::Temp_Dir dir;
	std::vector<test::Zok_Member> members = {
		{"a.txt", "alpha\n"},
		{"gfx/x/y.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
		{"folder with spaces/file name.txt", "spaces"},
		{"\xc3\xa9t\xc3\xa9/\xe6\x97\xa5\xe6\x9c\xac.txt", "utf-8"},
		{"empty/nothing", ""},
		{"big/noise.bin", noise(50000)},
		{"win\\sub\\c.txt", "backslashes"},
	};
	test::write_file(dir / "test.zok", test::make_zok(members));

	// The second run extracts over the files of the first and must give the same bytes and the
	// same tree.
	for (int run = 0; run < 2; run++) {
		test::Process_Result r = run_tool(dir);
		EXPECT_EQ(r.exit_code, 0) << r.output;
		EXPECT_EQ(count(r.output, "Using test.zok.\n"), 1u) << r.output;
		// The engine's real start: the hidden 100 by 100 window.
		EXPECT_EQ(count(r.output, "Window size: 100x100"), 1u) << r.output;
		EXPECT_EQ(test::read_file(dir / "data/a.txt"), "alpha\n");
		EXPECT_EQ(test::read_file(dir / "data/gfx/x/y.png"), members[1].bytes);
		EXPECT_EQ(test::read_file(dir / "data/folder with spaces/file name.txt"), "spaces");
		EXPECT_EQ(test::read_file(dir / "data/\xc3\xa9t\xc3\xa9/\xe6\x97\xa5\xe6\x9c\xac.txt"), "utf-8");
		EXPECT_TRUE(test::file_exists(dir / "data/empty/nothing"));
		EXPECT_EQ(test::read_file(dir / "data/empty/nothing"), "");
		EXPECT_EQ(test::read_file(dir / "data/big/noise.bin"), members[5].bytes);
		EXPECT_EQ(test::read_file(dir / "data/win/sub/c.txt"), "backslashes");
	}
	// The noise member's stream is over 8192 bytes, so the extraction above covered a stored
	// stream of at least that size.
	EXPECT_GT(test::zlib_compress(members[5].bytes).size(), 8192u);
	// Backslashes in names became folders (win/sub/), and the UTF-8 folder sorts after every ASCII
	// name because its first byte is above 0x7F.
	EXPECT_EQ(tree(dir), (std::vector<std::string>{
		"data/", "data/a.txt", "data/big/", "data/big/noise.bin", "data/empty/",
		"data/empty/nothing", "data/folder with spaces/", "data/folder with spaces/file name.txt",
		"data/gfx/", "data/gfx/x/", "data/gfx/x/y.png", "data/win/", "data/win/sub/",
		"data/win/sub/c.txt", "data/\xc3\xa9t\xc3\xa9/",
		"data/\xc3\xa9t\xc3\xa9/\xe6\x97\xa5\xe6\x9c\xac.txt", "test.zok"}));
}

TEST(Tool, LeavesALoneDataFolderAsItIs)
{
	test::Temp_Dir dir;
	mkdir((dir / "data").c_str(), 0777);
	mkdir((dir / "data/sub").c_str(), 0777);
	test::write_file(dir / "data/a.txt", "keep");
	test::write_file(dir / "data/sub/b.bin", noise(1000));

	test::Process_Result r = run_tool(dir);
	EXPECT_NE(r.exit_code, 0);
	EXPECT_NE(r.output.find("No ZOK archive found: nothing extracted.\n"), std::string::npos) << r.output;
	EXPECT_EQ(test::read_file(dir / "data/a.txt"), "keep");
	EXPECT_EQ(test::read_file(dir / "data/sub/b.bin"), noise(1000));
	EXPECT_EQ(tree(dir), (std::vector<std::string>{"data/", "data/a.txt", "data/sub/", "data/sub/b.bin"}));
}

TEST(Tool, NoArchiveAndNoDataFolderIsFatal)
{
	test::Temp_Dir dir;
	test::Process_Result r = run_tool(dir);
	EXPECT_NE(r.exit_code, 0);
	EXPECT_NE(r.output.find("Fatal error: No ZOK archive or data/ directory found!\n"),
		std::string::npos) << r.output;
	// Not even data/ is created when there is nothing to extract.
	EXPECT_TRUE(tree(dir).empty());
}

TEST(Tool, NamesThatLeadOutsideDataAreSkipped)
{
	test::Temp_Dir dir;
	std::vector<test::Zok_Member> members = {
		{"../up.txt", "x"},
		{"a/../../up2.txt", "x"},
		{"..\\up3.txt", "x"},
		{"ok\\..\\..\\up4.txt", "x"},
		{dir / "absolute.txt", "x"},
		{"\\root.txt", "x"},
		{"", "x"},
		{std::string("nul\0.txt", 8), "x"},
		{"a/..b/c..", "inside"},
		{"good.txt", "good"},
	};
	test::write_file(dir / "t.zok", test::make_zok(members));
	test::Process_Result r = run_tool(dir);
	EXPECT_NE(r.exit_code, 0);
	// The first eight members each count once; "a/..b/c.." stays inside because ".." only counts
	// as a whole path part, and the tree below shows it written.
	EXPECT_EQ(count(r.output, "the name leads outside data/"), 8u) << r.output;
	EXPECT_EQ(tree(dir), (std::vector<std::string>{"data/", "data/a/", "data/a/..b/",
		"data/a/..b/c..", "data/good.txt", "t.zok"}));
	EXPECT_EQ(test::read_file(dir / "data/good.txt"), "good");
	// One level above the temporary folder, where "../up.txt" would have landed.
	EXPECT_FALSE(test::file_exists(dir.path() + "/../up.txt"));
	EXPECT_FALSE(test::file_exists("/root.txt"));
}

// A member that cannot be inflated, or whose file cannot be opened, is
// skipped; a good file already in its place keeps its bytes.
TEST(Tool, UnreadableMembersLeaveOldFilesAlone)
{
	test::Temp_Dir dir;
	mkdir((dir / "data").c_str(), 0777);
	// data/folder is a folder, so the member named folder cannot be opened as a file.
	mkdir((dir / "data/folder").c_str(), 0777);
	test::write_file(dir / "data/a.txt", "good old bytes");

	// Twenty 0x55 bytes are not a valid zlib stream, so a.txt's inflation fails.
	std::string corrupt(20, '\x55');
	std::string fine = test::zlib_compress("fine");
	std::string dir_member = test::zlib_compress("d");
	std::string data = corrupt + fine + dir_member;
	// The streams lie back to back, so each stored size must match its stream: a.txt is declared
	// as 20 stored bytes so that b.txt's stream starts right after the corrupt one.
	std::string info = "10 20 a.txt\n4 " + std::to_string(fine.size()) + " b.txt\n1 " +
		std::to_string(dir_member.size()) + " folder\n";
	test::write_file(dir / "c.zok", test::zok_from_parts(data, info));

	test::Process_Result r = run_tool(dir);
	// Any skipped member makes the exit code nonzero, although b.txt was still written.
	EXPECT_NE(r.exit_code, 0);
	EXPECT_NE(r.output.find("Skipping a.txt: it cannot be read from the archive.\n"),
		std::string::npos) << r.output;
	EXPECT_NE(r.output.find("Skipping folder: can't open data/folder for writing.\n"),
		std::string::npos) << r.output;
	EXPECT_EQ(test::read_file(dir / "data/a.txt"), "good old bytes");
	EXPECT_EQ(test::read_file(dir / "data/b.txt"), "fine");
}

// Symbolic links already in data/ are never followed, wherever they point
// (also back inside data/): a member whose path meets one is skipped, and
// nothing outside data/ is created or changed.
TEST(Tool, LinksInsideDataAreNeverFollowed)
{
	test::Temp_Dir dir;
	test::Temp_Dir outside;
	test::write_file(outside / "file.txt", "outside");
	for (const char *folder : {"data", "data/sub", "data/real"}) {
		mkdir((dir / folder).c_str(), 0777);
	}
	// Absolute links to a folder and a file outside, one deeper down, a dangling one, and a
	// relative one pointing back into data/.
	struct Link {
		std::string target;
		std::string at;
	} links[] = {
		{outside.path(), "data/to_folder"},
		{outside / "file.txt", "data/to_file"},
		{outside.path(), "data/sub/deeper"},
		{outside / "missing.txt", "data/dangling"},
		{"real", "data/alias"},
	};
	for (const Link &l : links) {
		ASSERT_EQ(symlink(l.target.c_str(), (dir / l.at).c_str()), 0) << l.at;
	}
	std::vector<test::Zok_Member> members = {
		{"to_folder/new.txt", "x"},
		{"to_file", "x"},
		{"sub/deeper/made/y.txt", "x"},
		{"dangling", "x"},
		{"alias/z.txt", "x"},
		{"to_folder\\win.txt", "x"},
		{"real/kept.txt", "kept"},
	};
	test::write_file(dir / "l.zok", test::make_zok(members));

	test::Process_Result r = run_tool(dir);
	EXPECT_NE(r.exit_code, 0);
	for (const test::Zok_Member &m : members) {
		// Only real/kept.txt has a path free of links; to_folder\win.txt meets the link too once
		// the backslash is read as a separator.
		bool written = m.name == "real/kept.txt";
		EXPECT_EQ(count(r.output, "Skipping \"" + m.name + "\": the path goes through a symbolic link.\n"),
			written ? 0u : 1u) << m.name << "\n" << r.output;
	}
	EXPECT_EQ(test::read_file(dir / "data/real/kept.txt"), "kept");
	EXPECT_FALSE(test::file_exists(dir / "data/real/z.txt"));
	EXPECT_EQ(tree(outside), std::vector<std::string>{"file.txt"});
	EXPECT_EQ(test::read_file(outside / "file.txt"), "outside");
}

// A member whose file is a hard link to one outside data/ gets a file of its
// own; the outside one keeps its bytes.
TEST(Tool, HardLinksInsideDataAreReplacedNotWrittenThrough)
{
	test::Temp_Dir dir;
	test::Temp_Dir outside;
	test::write_file(outside / "file.txt", "outside");
	mkdir((dir / "data").c_str(), 0777);
	// A hard link: data/linked.txt and the outside file are one file under two names.
	ASSERT_EQ(link((outside / "file.txt").c_str(), (dir / "data/linked.txt").c_str()), 0);
	test::write_file(dir / "h.zok", test::make_zok({{"linked.txt", "member"}}));

	test::Process_Result r = run_tool(dir);
	EXPECT_EQ(r.exit_code, 0) << r.output;
	EXPECT_EQ(test::read_file(dir / "data/linked.txt"), "member");
	// Writing through the existing entry would have changed the outside name's bytes as well.
	EXPECT_EQ(test::read_file(outside / "file.txt"), "outside");
}

// data/ itself a link, even to a real folder: every member is skipped.
TEST(Tool, DataFolderThatIsALinkIsRefused)
{
	test::Temp_Dir dir;
	test::Temp_Dir outside;
	// data/ is itself a link to an existing, empty folder.
	ASSERT_EQ(symlink(outside.path().c_str(), (dir / "data").c_str()), 0);
	test::write_file(dir / "d.zok", test::make_zok({{"a.txt", "a"}, {"b/c.txt", "c"}}));

	test::Process_Result r = run_tool(dir);
	EXPECT_NE(r.exit_code, 0);
	EXPECT_EQ(count(r.output, "Skipping \"a.txt\": the path goes through a symbolic link.\n"), 1u) << r.output;
	EXPECT_EQ(count(r.output, "Skipping \"b/c.txt\": the path goes through a symbolic link.\n"), 1u) << r.output;
	// Nothing was written into the folder the link points at.
	EXPECT_TRUE(tree(outside).empty());
}

// Members are inflated side by side, but written and reported one by one in
// the order of their names.
TEST(Tool, ManyMembersAreWrittenAndReportedInOrder)
{
	test::Temp_Dir dir;
	std::string data;
	std::string info;
	std::map<std::string, std::string> reports;
	std::map<std::string, std::string> files;
	for (int i = 0; i < 60; i++) {
		char name[32];
		// Nine of the sixty names (i = 3, 10, ..., 59) start with "../up" and lead outside data/.
		snprintf(name, sizeof name, "%s%02d.bin", i % 7 == 3 ? "../up" : "m/", i);
		// Even i adds 200000 bytes and substr(i) drops the first i: i = 0 gives 200000 bytes, i =
		// 1 gives 999, i = 2 gives 201998.
		std::string bytes = noise(1000 * i + (i % 2 ? 0 : 200000)).substr(i);
		std::string stored = test::zlib_compress(bytes);
		if (i % 5 == 1) {
			// The corrupt stream keeps the real stream's length, so the streams after it still
			// start where their stored sizes say.
			stored = std::string(stored.size(), '\x55');
			if (i % 7 != 3) {
				reports[name] = "Skipping " + std::string(name) + ": it cannot be read from the archive.\n";
			}
		}
		else if (i % 7 != 3) {
			files[name] = bytes;
		}
		// At i = 31 both rules hold; this later assignment keeps only the name report, since the
		// name rule decides first.
		if (i % 7 == 3) {
			reports[name] = "Skipping \"" + std::string(name) + "\": the name leads outside data/.\n";
		}
		data += stored;
		info += std::to_string(bytes.size()) + " " + std::to_string(stored.size()) + " " + name + "\n";
	}
	test::write_file(dir / "o.zok", test::zok_from_parts(data, info));

	test::Process_Result r = run_tool(dir);
	EXPECT_NE(r.exit_code, 0);
	// In the names' byte order, as the archive lists its members.
	std::string expected_report;
	for (const auto &line : reports) {
		expected_report += line.second;
	}
	std::string report;
	// Collects each line that starts with "Skipping", up to and including its line feed, in the
	// order the tool printed them.
	for (size_t at = r.output.find("Skipping"); at != std::string::npos; at = r.output.find("Skipping", at + 1)) {
		report += r.output.substr(at, r.output.find('\n', at) + 1 - at);
	}
	EXPECT_EQ(report, expected_report);
	for (const auto &f : files) {
		EXPECT_EQ(test::read_file(dir / "data/" + f.first), f.second) << f.first;
	}
	// The 40 written files plus data/, data/m/ and o.zok.
	EXPECT_EQ(tree(dir).size(), files.size() + 3);
}
