// Placeholder until GUI screens are built: only the destructor the engine
// module calls.
#include "qel/ui/gui.h"

namespace qel {
namespace gui {

GUI::~GUI()
{
}

} // namespace gui
} // namespace qel
