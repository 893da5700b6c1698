#ifndef QEL_CORE_CONFIG_H
#define QEL_CORE_CONFIG_H

#include <string>

namespace qel {
namespace quarn {

// Reads "quarn5.json" from the data, lays the user's copy from the
// saved-games folder over it, and binds the engine-wide settings to the
// merged document quarn_json, adding every missing key with its default.
// Missing or broken files are passed over silently.
void read_configuration();

} // namespace quarn
} // namespace qel

#endif
