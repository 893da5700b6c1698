#ifndef QEL_CORE_CRASH_PRIVATE_H
#define QEL_CORE_CRASH_PRIVATE_H

namespace qel {
namespace util {
namespace internal {

// Prepares the dump path and the handler's texts again: the folder, the
// game name or the log file changed.
void update_crashdump_path();

} // namespace internal
} // namespace util
} // namespace qel

#endif
