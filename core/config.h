#ifndef QEL_CORE_CONFIG_PRIVATE_H
#define QEL_CORE_CONFIG_PRIVATE_H

#include <string>

namespace qel {
namespace quarn {
namespace internal {

// Where the user's copy lies, in the saved-games folder (which this
// creates); empty without that folder.
std::string user_file_path();

} // namespace internal
} // namespace quarn
} // namespace qel

#endif
