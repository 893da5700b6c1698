// Placeholder until models are built.
#include "qel/assets/model.h"

namespace qel {
namespace gfx {

void Model::static_start()
{
}

} // namespace gfx
} // namespace qel
