// The archive extraction tool: starts the engine with a hidden window and
// writes every member of the current directory's archive under data/.
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"
#include "qel/core/zok.h"
#include "tool/inflate_ahead.h"
#include "tool/output.h"

using namespace qel;

namespace {

void skip_link(const std::string &name)
{
	util::errormsg("Skipping \"%s\": the path goes through a symbolic link.\n", name.c_str());
}

// Writes one member; false when it was skipped. Its folders are made first;
// its file is opened only once the member inflated, so a corrupt one leaves
// an old file as it was.
bool write_member(const std::string &name, const tool::Inflate_Ahead::Member &member)
{
	std::string path = tool::output_path(name);
	if (path.empty()) {
		util::errormsg("Skipping \"%s\": the name leads outside data/.\n", name.c_str());
		return false;
	}
	tool::Descriptor folder;
	tool::Walk walked = tool::open_folders(path, folder);
	if (walked == tool::Walk::THROUGH_LINK) {
		skip_link(name);
		return false;
	}
	if (!member.readable) {
		util::errormsg("Skipping %s: it cannot be read from the archive.\n", name.c_str());
		return false;
	}

	std::string file_name = "data/" + path;
	tool::Descriptor file;
	tool::Walk opened = walked == tool::Walk::OPENED ? tool::open_output(folder, path, file) : walked;
	if (opened == tool::Walk::THROUGH_LINK) {
		skip_link(name);
		return false;
	}
	if (opened != tool::Walk::OPENED) {
		util::errormsg("Skipping %s: can't open %s for writing.\n", name.c_str(), file_name.c_str());
		return false;
	}
	bool written = tool::write_all(file, member.buffer.bytes.get(), member.size);
	written = file.close() == 0 && written;
	if (!written) {
		util::errormsg("Error writing %s.\n", file_name.c_str());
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
	std::vector<std::string> names = zok.get_all_filenames();
	tool::Inflate_Ahead members(zok, names);
	bool complete = true;
	for (const std::string &name : names) {
		tool::Inflate_Ahead::Member member = members.next();
		if (!write_member(name, member)) {
			complete = false;
		}
		members.recycle(std::move(member));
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
