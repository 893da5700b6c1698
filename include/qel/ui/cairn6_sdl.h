#ifndef QEL_UI_CAIRN6_SDL_H
#define QEL_UI_CAIRN6_SDL_H

#include <SDL2/SDL.h>

#include "qel/ui/cairn_event.h"

// The toolkit's event for an SDL event; CAIRN_UNKNOWN for any kind it does
// not carry. Touches arrive only as finger events: SDL's mouse events that
// emulate them are dropped.
Cairn_Event cairn_sdl_convert_event(SDL_Event *event);

// A controller axis position, -32768..32767, onto -1..1 as events carry it.
float cairn_sdl_normalise_axis(Sint16 value);

#endif
