#include "qel/core/error.h"

namespace qel {
namespace util {

// Out of line so the class has one home for its type information.
Error::~Error() {}

} // namespace util
} // namespace qel
