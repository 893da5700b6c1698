#ifndef QEL_PLATFORM_MODULE_FILE_NAME_H
#define QEL_PLATFORM_MODULE_FILE_NAME_H

#include <string>

// Stands in for the system's path of the running executable.
namespace platform {

// The full path, or an empty string when it cannot be told.
std::string module_file_name();

} // namespace platform

#endif
