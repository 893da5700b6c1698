#ifndef QEL_PLATFORM_SHELL_EXECUTE_H
#define QEL_PLATFORM_SHELL_EXECUTE_H

#include <string>

// Stands in for handing a file or address to the system's default action:
// the desktop's opener gets the path as its one argument, with no shell in
// between, and runs on its own.
namespace platform {

// False when the opener could not be started.
bool shell_execute(const std::string &path);

} // namespace platform

#endif
