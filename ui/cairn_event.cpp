/*
 * Makes every new event CAIRN_UNKNOWN, with all of its fields zeroed, false or empty.
 */
#include "qel/ui/cairn_event.h"

Cairn_Event::Cairn_Event() :
	type(CAIRN_UNKNOWN),
	keyboard{0, false},
	simulated(false),
	mouse{0, 0.0f, 0.0f, 0, 0, false},
	normalised(false),
	is_touch(false),
	finger_id(0),
	joystick{0, 0, 0, 0.0f, false},
	focus{0},
	text{}
{
}

Cairn_Event::~Cairn_Event()
{
}
