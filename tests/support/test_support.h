#ifndef QEL_TEST_SUPPORT_H
#define QEL_TEST_SUPPORT_H

#include <map>
#include <string>
#include <vector>

struct SDL_RWops;

namespace test {

// A fresh folder under the system's temporary folder, removed with all its
// contents when the object goes.
class Temp_Dir {
public:
	Temp_Dir();
	~Temp_Dir();
	Temp_Dir(const Temp_Dir &) = delete;
	Temp_Dir &operator=(const Temp_Dir &) = delete;

	const std::string &path() const { return dir; }
	std::string operator/(const std::string &name) const { return dir + "/" + name; }

private:
	std::string dir;
};

// Points HOME, the application-data and saved-games folders into the folder
// and makes it the current directory, so a test touches nothing outside it.
void enter_home(const Temp_Dir &home);

struct Process_Result {
	int exit_code;   // -1 when the process died by a signal
	int signal;      // the signal, or 0
	std::string output; // standard output and standard error together
};

// Runs a program in a folder, with extra environment variables (an empty
// value unsets one), and waits for it.
Process_Result run_process(const std::string &program, const std::vector<std::string> &args,
	const std::string &cwd, const std::map<std::string, std::string> &env = {});

void write_file(const std::string &path, const std::string &bytes);
std::string read_file(const std::string &path);
// What is left of a stream, read to its end.
std::string read_all(SDL_RWops *f);
bool file_exists(const std::string &path);
void remove_tree(const std::string &path);

// Captures what the process writes to standard output between start and stop.
class Stdout_Capture {
public:
	Stdout_Capture();
	~Stdout_Capture();
	std::string stop();

private:
	int saved_fd;
	std::string file;
	bool stopped;
};

} // namespace test

#endif
