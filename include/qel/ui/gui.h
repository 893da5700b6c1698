#ifndef QEL_UI_GUI_H
#define QEL_UI_GUI_H

#include <cstddef>
#include <string>

#include <SDL2/SDL.h>
#include <glm/glm.hpp>

#include "qel/core/types.h"

class Cairn;
class Cairn_Event;
class Cairn_Widget;

namespace qel {
namespace gui {

enum Popup_Type {
	POPUP_OK = 0,
	POPUP_YES_NO = 1
};

// One screen of the stack qel::quarn::guis (top = last), with its layout and
// its opening and closing transitions.
class GUI {
public:
	GUI();
	// Deletes the layout; the last screen gone stops the shared clock.
	virtual ~GUI();
	// Passes the event to the layout; a focus move plays the widget sound.
	virtual void handle_event(Cairn_Event *event);
	// The top screen, once per logic tick.
	virtual void update();
	// Every screen below the top, once per logic tick.
	virtual void update_background();
	// Advances the transition.
	virtual void draw_back();
	virtual void draw();
	virtual void draw_fore();
	virtual void resize(util::Size<int> size);
	// A screen answering true is drawn alone.
	virtual bool is_fullscreen();
	// A transition ended (in: the opening one); true on a closing one
	// keeps the screen.
	virtual bool transition_done(bool in);
	virtual void transition_start(float progress);
	virtual void transition_end();
	virtual void lost_device();
	virtual void found_device();
	virtual void transition_in_done();

	// Blocks 16-byte aligned for the matrices.
	static void *operator new(size_t size);
	static void operator delete(void *block);

	void set_transition(bool on);
	void use_enlarge_transition(bool on);
	void use_shrink_transition(bool on);
	void use_slide_transition(bool on);
	void use_slide_vertical_transition(bool on);
	// Starts the closing transition; the shared clock restarts.
	void exit();
	bool is_transitioning_in();
	bool is_transitioning_out();
	bool is_transition_out_finished();
	// Starts the shared clock when it is not running.
	void pre_draw();

	void fade_transition(float alpha);
	void scale_transition(float scale);
	void slide_transition(float x);
	void slide_vertical_transition(float y);

	Cairn *layout_root;
	Cairn_Widget *saved_focus;
	bool transition;
	bool transitioning_in;
	bool transitioning_out;
	bool use_enlarge;
	bool use_shrink;
	bool use_slide;
	bool use_slide_vertical;
	glm::mat4 saved_modelview;
	glm::mat4 second_matrix;
	float fade_alpha;
	int transition_duration;
	float slide_position;

	static Uint32 transition_start_time;
	static bool started_transition_timer;

private:
	// The transition's progress, 1 once it is over.
	float progress();
};

// A message box over the game window: 1 for Yes, 0 after any other box, -1
// for an unknown type (nothing shown).
int popup(std::string caption, std::string text, Popup_Type type);
// The display restarts windowed first; with exit the process ends after
// the box.
int fatalerror(std::string caption, std::string text, Popup_Type type, bool exit);

} // namespace gui
} // namespace qel

#endif
