#ifndef QEL_CORE_UTIL_H
#define QEL_CORE_UTIL_H

#include <cstdarg>
#include <string>

#define QEL_PRINTF(fmt, first) __attribute__((format(printf, fmt, first)))

namespace qel {
namespace util {

// Logging. Each level is echoed to standard output above its error_level
// threshold (error 0, info 1, debug 2, verbose 3); all but verbose also go
// to the log file. The std::string forms log their text verbatim.
void errormsg(const char *fmt, ...) QEL_PRINTF(1, 2);
void infomsg(const char *fmt, ...) QEL_PRINTF(1, 2);
void debugmsg(const char *fmt, ...) QEL_PRINTF(1, 2);
void verbosemsg(const char *fmt, ...) QEL_PRINTF(1, 2);
void errormsg(const std::string &text);
void infomsg(const std::string &text);
void debugmsg(const std::string &text);
void verbosemsg(const std::string &text);

// Reports one pending OpenGL error when debug is on.
void printGLerror(const char *fmt, ...) QEL_PRINTF(1, 2);

// Index of the first argument (never argv[0]) equal to text, or -1.
int check_args(int argc, char **argv, const std::string &text);
// "+name" switches on, "-name" off, the last one wins; else the default.
bool bool_arg(bool default_value, int argc, char **argv, const std::string &name);

bool basic_start();
bool static_start();
bool start();
void end();
void static_end();

namespace internal {

int close_log_file();
// The log file's descriptor for the crash handler, or -1.
int log_file_descriptor();
int flush_log_file();
// vsnprintf with C99 answers: the length the whole output needs.
int c99_vsnprintf(char *buffer, int size, const char *fmt, va_list args) QEL_PRINTF(3, 0);
int c99_snprintf(char *buffer, int size, const char *fmt, ...) QEL_PRINTF(3, 4);

// Replaces glGetError for printGLerror; the rendering core sets it once it
// has loaded the entry point, and clears it when the context goes.
void set_gl_get_error(unsigned int (*get_error)());

} // namespace internal

} // namespace util
} // namespace qel

#endif
