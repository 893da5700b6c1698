// Placeholder until GUI screens are built: the screen's operations do
// nothing.
#include "qel/ui/gui.h"

namespace qel {
namespace gui {

GUI::~GUI()
{
}

void GUI::handle_event(Cairn_Event *)
{
}

void GUI::update()
{
}

void GUI::update_background()
{
}

void GUI::draw_back()
{
}

void GUI::draw()
{
}

void GUI::draw_fore()
{
}

void GUI::resize(util::Size<int>)
{
}

bool GUI::is_fullscreen()
{
	return false;
}

bool GUI::transition_done(bool)
{
	return false;
}

void GUI::transition_start(float)
{
}

void GUI::transition_end()
{
}

void GUI::lost_device()
{
}

void GUI::found_device()
{
}

void GUI::transition_in_done()
{
}

void GUI::pre_draw()
{
}

} // namespace gui
} // namespace qel
