#ifndef QEL_CORE_MT19937AR_PRIVATE_H
#define QEL_CORE_MT19937AR_PRIVATE_H

#include "qel/core/mt19937ar.h"

namespace qel {
namespace util {
namespace internal {

// The generator as the process started it: never seeded, so the next draw
// seeds it with 5489. For tests, which share one process.
void forget_seed();

} // namespace internal
} // namespace util
} // namespace qel

#endif
