/*
 * Logging and process start-up for the engine. errormsg, infomsg, debugmsg and verbosemsg each
 * build one line in a 5000-byte buffer: an optional tag, then the message. The line goes to
 * log.txt for every level except verbose, and to stdout when quarn::error_level is above the
 * level's threshold. The start-up calls are meant to run in order: basic_start reads the error
 * level from the command line, static_start opens the log once the appdata folder is known, and
 * start seeds the random generator. static_end closes the log before ending crash dumps.
 */
#include "qel/core/util.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/crash.h"
#include "core/folders.h"
#include "core/util.h"
#include "qel/core/crash.h"
#include "qel/core/folders.h"
#include "qel/core/mt19937ar.h"
#include "qel/core/quarn.h"

namespace qel {
namespace util {

namespace {

const int max_message = 5000;

FILE *log_file = nullptr;
unsigned int (*gl_get_error)() = nullptr;

struct Level {
	const char *tag;
	// The message is printed to stdout only when quarn::error_level is greater than this.
	int echo_above;
	bool to_file;
};

const Level error_level_info = {"%s (ERROR): ", 0, true};
const Level info_level_info = {"%s (INFO): ", 1, true};
const Level debug_level_info = {"%s (DEBUG): ", 2, true};
const Level verbose_level_info = {"%s (VERBOSE): ", 3, false};

std::string get_game_name()
{
	return quarn::game_name.empty() ? "Tarvolt Quarn" : quarn::game_name;
}

// The tag goes into the buffer as plain text, so a '%' in the game name is
// never read as a conversion; the caller's format is filled after it.
int put_tag(char *buffer, const char *tag_format, const std::string &name)
{
	// With tags off the buffer starts empty, and the caller's text begins at offset 0.
	if (!quarn::log_tags) {
		buffer[0] = 0;
		return 0;
	}
	std::string tag = tag_format;
	// Every tag format used here contains "%s", so find never misses.
	tag.replace(tag.find("%s"), 2, name);
	int len = static_cast<int>(tag.size());
	if (len > max_message - 1) {
		len = max_message - 1;
	}
	memcpy(buffer, tag.data(), len);
	buffer[len] = 0;
	return len;
}

// Formats into the buffer and answers the characters that stand in it; a
// conversion that fails (vsnprintf answers a negative number) leaves it empty.
int format_into(char *buffer, int size, const char *fmt, va_list args) QEL_PRINTF(3, 0);
int format_into(char *buffer, int size, const char *fmt, va_list args)
{
	int n = internal::c99_vsnprintf(buffer, size, fmt, args);
	if (n < 0) {
		buffer[0] = 0;
		return 0;
	}
	// Clamped to the characters that actually fit: a 6000-character message in a 4990-byte space
	// counts as 4989.
	return n < size - 1 ? n : size - 1;
}

void emit(const Level &level, const char *text)
{
	if (level.to_file && log_file) {
		fprintf(log_file, "%s", text);
	}
	if (quarn::error_level > level.echo_above) {
		printf("%s", text);
	}
}

void vlog(const Level &level, const char *fmt, va_list args)
{
	char buffer[max_message];
	int len = put_tag(buffer, level.tag, get_game_name());
	format_into(buffer + len, max_message - len, fmt, args);
	emit(level, buffer);
}

void log_text(const Level &level, const std::string &text)
{
	char buffer[max_message];
	int len = put_tag(buffer, level.tag, get_game_name());
	size_t n = text.size();
	// Text longer than the space left after the tag is cut; the message is never split over
	// several lines.
	if (n > static_cast<size_t>(max_message - 1 - len)) {
		n = max_message - 1 - len;
	}
	memcpy(buffer + len, text.data(), n);
	buffer[len + n] = 0;
	emit(level, buffer);
}

} // namespace

void errormsg(const char *fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	vlog(error_level_info, fmt, args);
	va_end(args);
}

void infomsg(const char *fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	vlog(info_level_info, fmt, args);
	va_end(args);
}

void debugmsg(const char *fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	vlog(debug_level_info, fmt, args);
	va_end(args);
}

void verbosemsg(const char *fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	vlog(verbose_level_info, fmt, args);
	va_end(args);
}

void errormsg(const std::string &text) { log_text(error_level_info, text); }
void infomsg(const std::string &text) { log_text(info_level_info, text); }
void debugmsg(const std::string &text) { log_text(debug_level_info, text); }
void verbosemsg(const std::string &text) { log_text(verbose_level_info, text); }

void printGLerror(const char *fmt, ...)
{
	// Reports nothing unless debug is set, the GL error hook is installed and an error is pending.
	if (!quarn::debug || !gl_get_error) {
		return;
	}
	unsigned int code = gl_get_error();
	if (code == 0) {
		return;
	}
	char buffer[max_message];
	int len = 0;
	if (quarn::log_tags) {
		std::string tag = "%s (OPENGL:" + std::to_string(code) + "): ";
		len = put_tag(buffer, tag.c_str(), get_game_name());
	}
	va_list args;
	va_start(args, fmt);
	len += format_into(buffer + len, max_message - len, fmt, args);
	va_end(args);
	// ".\n" is dropped or cut when the message already fills the buffer.
	internal::c99_snprintf(buffer + len, max_message - len, ".\n");
	// No tag format is given, because the tag was already written above. The line goes to the file
	// and is echoed only when error_level is 3 or more.
	emit({"", 2, true}, buffer);
}

int check_args(int argc, char **argv, const std::string &text)
{
	if (!argv) {
		return -1;
	}
	// Index 0, the program name, is skipped. The first exact match wins.
	for (int i = 1; i < argc; i++) {
		if (argv[i] && text == argv[i]) {
			return i;
		}
	}
	return -1;
}

bool bool_arg(bool default_value, int argc, char **argv, const std::string &name)
{
	if (!argv) {
		return default_value;
	}
	const std::string on = "+" + name;
	const std::string off = "-" + name;
	bool answer = default_value;
	// Every argument is scanned and the last of "+name" and "-name" wins, so "-sound +sound" gives
	// true.
	for (int i = 1; i < argc; i++) {
		if (!argv[i]) {
			continue;
		}
		if (on == argv[i]) {
			answer = true;
		}
		else if (off == argv[i]) {
			answer = false;
		}
	}
	return answer;
}

bool basic_start()
{
	start_crashdumps();
	// Forgets any earlier appdata folder, so static_start works it out afresh.
	internal::forget_appdata_dir();
	log_file = nullptr;

	if (quarn::argv) {
		// "+error-level" counts only when another argument follows it. atoi turns a non-number
		// into 0, and only the first occurrence is used.
		for (int i = 1; i + 1 < quarn::argc; i++) {
			if (quarn::argv[i] && strcmp(quarn::argv[i], "+error-level") == 0) {
				quarn::error_level = atoi(quarn::argv[i + 1]);
				break;
			}
		}
	}
	return true;
}

bool static_start()
{
	if (quarn::logging) {
		std::string dir = get_appdata_dir();
		if (!dir.empty()) {
			// No folder means no log file, and logging goes to stdout alone.
			log_file = fopen((dir + "/log.txt").c_str(), "w");
		}
		// Line by line: a crash handler can only write, so nothing logged
		// may wait in the stream's buffer when the process dies.
		if (log_file) {
			setvbuf(log_file, nullptr, _IOLBF, 0);
		}
	}
	// Runs after the log is opened.
	internal::update_crashdump_path();
	return true;
}

bool start()
{
	// Seeded from the wall clock in seconds, so two starts within the same second draw the same
	// numbers.
	srand(static_cast<uint32_t>(time(nullptr)));
	return true;
}

void end()
{
}

void static_end()
{
	// The log is closed before crash dumps end.
	internal::close_log_file();
	end_crashdumps();
}

namespace internal {

int close_log_file()
{
	if (!log_file) {
		return 0;
	}
	// Returns fclose's result. With no file open the answer is 0.
	int answer = fclose(log_file);
	log_file = nullptr;
	return answer;
}

int log_file_descriptor()
{
	return log_file ? fileno(log_file) : -1;
}

int flush_log_file()
{
	// With no log open the null argument makes fflush flush every open output stream.
	return fflush(log_file);
}

int c99_vsnprintf(char *buffer, int size, const char *fmt, va_list args)
{
	// A size of zero or less passes a null buffer and size 0, so nothing is written and only the
	// length that would be needed is returned.
	return vsnprintf(size > 0 ? buffer : nullptr, size > 0 ? size : 0, fmt, args);
}

int c99_snprintf(char *buffer, int size, const char *fmt, ...)
{
	va_list args;
	va_start(args, fmt);
	int answer = c99_vsnprintf(buffer, size, fmt, args);
	va_end(args);
	return answer;
}

void set_gl_get_error(unsigned int (*get_error)())
{
	gl_get_error = get_error;
}

} // namespace internal

} // namespace util
} // namespace qel
