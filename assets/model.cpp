// Placeholder until models are built.
#include "qel/assets/model.h"

namespace qel {
namespace gfx {

void Model::static_start()
{
}

void Model::update_all()
{
}

} // namespace gfx
} // namespace qel
