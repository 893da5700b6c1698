#ifndef QEL_UI_GUI_H
#define QEL_UI_GUI_H

namespace qel {
namespace gui {

// One screen of the stack qel::quarn::guis.
class GUI {
public:
	virtual ~GUI();
};

} // namespace gui
} // namespace qel

#endif
