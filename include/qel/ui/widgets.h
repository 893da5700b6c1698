#ifndef QEL_UI_WIDGETS_H
#define QEL_UI_WIDGETS_H

#include <SDL2/SDL.h>

#include "qel/ui/cairn6.h"

namespace qel {
namespace gui {

// The engine's basic widget: fills its box with a background colour, and
// draws only when its tree belongs to the top screen.
class Widget : public Cairn_Widget {
public:
	Widget(int w, int h);
	Widget(float w, float h);
	Widget(int w, float h);
	Widget(float w, int h);
	Widget(Fit f, int n);
	Widget(Fit f, float v);
	Widget();

	// The background becomes transparent again.
	void start();

	void draw() override;

	SDL_Color background;
};

} // namespace gui
} // namespace qel

#endif
