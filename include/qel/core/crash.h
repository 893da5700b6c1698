#ifndef QEL_CORE_CRASH_H
#define QEL_CORE_CRASH_H

namespace qel {
namespace util {

// Installs the handler that writes "crashdump.dmp" into the application-data
// folder when the process faults. Setting QEL_NO_CRASH_HANDLER leaves the
// faults to a debugger or sanitizer.
void start_crashdumps();
void end_crashdumps();

} // namespace util
} // namespace qel

#endif
