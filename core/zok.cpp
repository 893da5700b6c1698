#include "qel/core/zok.h"

namespace qel {
namespace util {

ZOK::~ZOK()
{
}

} // namespace util
} // namespace qel
