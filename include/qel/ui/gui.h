#ifndef QEL_UI_GUI_H
#define QEL_UI_GUI_H

#include "qel/core/types.h"

class Cairn_Event;

namespace qel {
namespace gui {

// One screen of the stack qel::quarn::guis.
class GUI {
public:
	virtual ~GUI();
	virtual void handle_event(Cairn_Event *event);
	virtual void update();
	virtual void update_background();
	virtual void draw_back();
	virtual void draw();
	virtual void draw_fore();
	virtual void resize(util::Size<int> size);
	virtual bool is_fullscreen();
	virtual bool transition_done(bool in);
	virtual void transition_start(float progress);
	virtual void transition_end();
	virtual void lost_device();
	virtual void found_device();
	virtual void transition_in_done();

	// Starts the shared transition clock at the first drawing.
	void pre_draw();
};

} // namespace gui
} // namespace qel

#endif
