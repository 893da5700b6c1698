#ifndef QEL_CORE_UTIL_H
#define QEL_CORE_UTIL_H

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

} // namespace util
} // namespace qel

#endif
