#ifndef QEL_CORE_FOLDERS_PRIVATE_H
#define QEL_CORE_FOLDERS_PRIVATE_H

#include <string>

namespace qel {
namespace util {
namespace internal {

void forget_appdata_dir();
// The application-data folder as get_appdata_dir names it, created or not.
std::string appdata_dir(bool create);
// A name that can stand as one folder: not empty, ".", ".." and no separator.
bool is_single_folder_name(const std::string &name);

} // namespace internal
} // namespace util
} // namespace qel

#endif
