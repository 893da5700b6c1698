// Placeholder until mouse cursors are built: the system cursor stays.
#include "qel/gfx/cursor.h"

namespace qel {
namespace gfx {

void create_mouse_cursors()
{
}

void delete_mouse_cursors()
{
}

} // namespace gfx
} // namespace qel
