// Packs every file under a folder into an archive, named by its path
// relative to the folder: zok-sample ARCHIVE FOLDER
#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "test_support.h"
#include "zok_writer.h"

namespace {

// Walks root/prefix recursively. Each non-folder entry becomes a member named prefix plus its
// name, so names are relative to root with / between parts. Folders that cannot be opened and
// entries that stat cannot read are skipped.
void collect(const std::string &root, const std::string &prefix, std::vector<test::Zok_Member> &out)
{
	DIR *d = opendir((root + "/" + prefix).c_str());
	if (!d) {
		return;
	}
	std::vector<std::string> names;
	while (struct dirent *e = readdir(d)) {
		std::string name = e->d_name;
		if (name != "." && name != "..") {
			names.push_back(name);
		}
	}
	closedir(d);
	// Sorting makes the member order independent of readdir's order, so the same folder always
	// gives the same archive.
	std::sort(names.begin(), names.end());
	for (const std::string &name : names) {
		std::string path = root + "/" + prefix + name;
		struct stat st;
		if (stat(path.c_str(), &st) != 0) {
			continue;
		}
		if (S_ISDIR(st.st_mode)) {
			collect(root, prefix + name + "/", out);
		}
		else {
			out.push_back({prefix + name, test::read_file(path)});
		}
	}
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 3) {
		fprintf(stderr, "usage: %s ARCHIVE FOLDER\n", argv[0]);
		return 2;
	}
	std::vector<test::Zok_Member> members;
	collect(argv[2], "", members);
	// An empty folder, or one that cannot be opened, exits with status 1 and writes nothing.
	if (members.empty()) {
		fprintf(stderr, "%s: no files in %s\n", argv[0], argv[2]);
		return 1;
	}
	test::write_file(argv[1], test::make_zok(members));
	return 0;
}
