#ifndef QEL_CORE_UTIL_PRIVATE_H
#define QEL_CORE_UTIL_PRIVATE_H

#include <cstdarg>

#include "qel/core/util.h"

namespace qel {
namespace util {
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
