// The archive extraction tool: starts the engine with a hidden window and
// writes every member of the current directory's archive under data/.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "qel/core/error.h"
#include "qel/core/folders.h"
#include "qel/core/quarn.h"
#include "qel/core/tokenizer.h"
#include "qel/core/util.h"
#include "qel/core/zok.h"

using namespace qel;

namespace {

// The member's path under data/, '\' read as a folder separator too; empty
// when the name could lead outside data/.
std::string output_path(const std::string &name)
{
	if (name.empty() || name.find('\0') != std::string::npos) {
		return "";
	}
	std::string path = name;
	std::replace(path.begin(), path.end(), '\\', '/');
	if (path[0] == '/') {
		return "";
	}
	size_t start = 0;
	for (;;) {
		size_t slash = path.find('/', start);
		size_t length = slash == std::string::npos ? std::string::npos : slash - start;
		if (path.substr(start, length) == "..") {
			return "";
		}
		if (slash == std::string::npos) {
			break;
		}
		start = slash + 1;
	}
	return path;
}

// Every folder of data/ and the path's folder part, shortest first.
void make_folders(const std::string &path)
{
	size_t slash = path.rfind('/');
	std::string folder = "data/" + (slash == std::string::npos ? "" : path.substr(0, slash));
	if (folder.back() == '/') {
		folder.pop_back();
	}
	util::Tokenizer pieces(folder, '/', false);
	std::string prefix;
	for (std::string piece = pieces.next(); !piece.empty(); piece = pieces.next()) {
		prefix += (prefix.empty() ? "" : "/") + piece;
		util::mkdir(prefix);
	}
}

bool copy(SDL_RWops *from, FILE *to)
{
	char buffer[65536];
	size_t n;
	while ((n = SDL_RWread(from, buffer, 1, sizeof buffer)) > 0) {
		if (fwrite(buffer, 1, n, to) != n) {
			return false;
		}
	}
	return true;
}

// Writes one member; false when it was skipped. The member is inflated
// before its file is opened, so a corrupt one leaves an old file as it was.
bool extract(util::ZOK &zok, const std::string &name)
{
	std::string path = output_path(name);
	if (path.empty()) {
		util::errormsg("Skipping \"%s\": the name leads outside data/.\n", name.c_str());
		return false;
	}
	make_folders(path);

	int size = 0;
	SDL_RWops *member = zok.open(name, &size, false);
	if (!member) {
		util::errormsg("Skipping %s: it cannot be read from the archive.\n", name.c_str());
		return false;
	}
	std::string file = "data/" + path;
	FILE *out = fopen(file.c_str(), "wb");
	if (!out) {
		zok.close(member);
		util::errormsg("Skipping %s: can't open %s for writing.\n", name.c_str(), file.c_str());
		return false;
	}
	bool written = copy(member, out);
	zok.close(member);
	written = fclose(out) == 0 && written;
	if (!written) {
		util::errormsg("Error writing %s.\n", file.c_str());
	}
	return written;
}

// False when anything was left unwritten.
bool extract_archive()
{
	util::ZOK zok;
	// Every file of a data folder is a file the tool would overwrite.
	if (zok.is_dir_mode()) {
		util::errormsg("No ZOK archive found: nothing extracted.\n");
		return false;
	}
	bool complete = true;
	for (const std::string &name : zok.get_all_filenames()) {
		if (!extract(zok, name)) {
			complete = false;
		}
	}
	return complete;
}

} // namespace

int SDL_main(int argc, char **argv)
{
	bool complete = false;
	try {
		quarn::static_start_all(0);

		// The window never takes the whole screen.
		std::vector<std::string> args(argv, argv + argc);
		args.push_back("-fullscreen");
		quarn::set_arguments(args);

		quarn::hide_window = true;
		quarn::use_cwd = true;
		quarn::log_tags = false;
		quarn::error_level = 3;

		quarn::start_all(100, 100, false, 100, 100);

		complete = extract_archive();

		quarn::end_all();
		quarn::static_end();
	}
	catch (util::Error &e) {
		util::errormsg("Fatal error: %s\n", e.error_message.c_str());
		return 1;
	}
	return complete ? 0 : 1;
}

int main(int argc, char **argv)
{
	return SDL_main(argc, argv);
}
