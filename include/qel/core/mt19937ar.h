#ifndef QEL_CORE_MT19937AR_H
#define QEL_CORE_MT19937AR_H

#include <cstdint>

namespace qel {
namespace util {

// The engine's one process-wide MT19937 generator.
void srand(unsigned int seed);
uint32_t rand();
// min to max, both included.
int rand(int min, int max);

} // namespace util
} // namespace qel

#endif
