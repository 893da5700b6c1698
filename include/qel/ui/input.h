#ifndef QEL_UI_INPUT_H
#define QEL_UI_INPUT_H

#include "qel/ui/cairn_event.h"

namespace qel {
namespace input {

// A focus event that remembers the key or controller event it replaced.
class Focus_Event : public Cairn_Event {
public:
	~Focus_Event() override;
};

bool start();
void end();

} // namespace input
} // namespace qel

#endif
