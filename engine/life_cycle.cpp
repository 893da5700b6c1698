// The engine module's life cycle: the start and end chains that call each
// module in turn, and what a run of the engine makes and frees itself.
#include "qel/core/quarn.h"

#include <cstdlib>

#include "qel/audio/audio.h"
#include "qel/audio/mml.h"
#include "qel/core/config.h"
#include "qel/core/error.h"
#include "qel/core/util.h"
#include "qel/core/zok.h"
#include "qel/gfx/gfx.h"
#include "qel/gfx/image.h"
#include "qel/ui/cairn_event.h"
#include "qel/ui/gui.h"
#include "qel/ui/input.h"

namespace qel {
namespace quarn {

namespace {

const Uint32 default_sdl_flags = SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO |
	SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER;

// Lets every event through to the queue.
int event_filter(void *, SDL_Event *)
{
	return 1;
}

// Defaults for one run of the engine; timer_event_id at -1 makes start register a fresh event
// type.
void reset_run_state()
{
	cairn_event = nullptr;
	focus_event = nullptr;
	pushed_events.clear();
	black_bar_percent = 0.0f;
	z_add = 0.0f;
	waiting_for_fullscreen_change = false;
	quitting = false;
	refresh_rate = 0;
	music = nullptr;
	widget_sfx = nullptr;
	zok_extra_bytes_after_exe_data = 0;
	timer_event_id = -1;
	font = nullptr;
	font_size = 8;
	font_name = "font.ttf";
	adapter = 0;
	cursor_hotspot = {0, 0};
	guis.clear();
	joystick_was_connected = false;
	joy_lb = false;
	joy_rb = false;
	last_mouse_event = get_ticks();
	joystick_disconnect_callback = nullptr;
}

// The sounds go before the device that plays them.
void delete_sounds()
{
	delete widget_sfx;
	widget_sfx = nullptr;
	delete music;
	music = nullptr;
}

void delete_archive()
{
	delete zok;
	zok = nullptr;
}

} // namespace

bool static_start(int sdl_flags)
{
	if (!util::basic_start()) {
		return false;
	}

	Uint32 flags = sdl_flags == 0 ? default_sdl_flags : static_cast<Uint32>(sdl_flags);
	if (SDL_Init(flags) != 0) {
		throw util::Error(std::string("SDL_Init failed: ") + SDL_GetError() + ".");
	}
	SDL_SetEventFilter(event_filter, nullptr);
	SDL_GameControllerEventState(SDL_ENABLE);

	// Without an archive the engine reads the data folder beside the
	// executable.
	zok = nullptr;
	// A missing archive is only logged, and zok stays null.
	try {
		zok = new util::ZOK();
	}
	catch (util::Error &e) {
		util::infomsg(e.error_message + "\n");
	}

	// The defaults go in before the configuration is read, so nothing read from it is replaced by
	// them.
	reset_run_state();
	read_configuration();

	return true;
}

bool static_start_all(int sdl_flags)
{
	// Stops at the first module that fails; the ones already started are left running.
	return static_start(sdl_flags) &&
		util::static_start() &&
		audio::static_start() &&
		gfx::static_start();
}

bool start()
{
	// Command-line flags can only turn debug and force-tablet on, never off.
	if (!debug) {
		debug = util::bool_arg(false, argc, argv, "debug");
	}
	// The level is the argument after +error-level, read with atoi; the flag in last place is
	// ignored.
	int i = util::check_args(argc, argv, "+error-level");
	if (i >= 0 && i + 1 < argc) {
		error_level = atoi(argv[i + 1]);
	}
	if (!force_tablet) {
		force_tablet = util::bool_arg(false, argc, argv, "force-tablet");
	}
	linear_filtering = util::bool_arg(linear_filtering, argc, argv, "linear-filtering");

	if (timer_event_id == -1) {
		timer_event_id = static_cast<int>(SDL_RegisterEvents(1));
	}

	widget_sfx = nullptr;
	// The widget sound is optional: a load failure is logged and widget_sfx stays null.
	try {
		widget_sfx = new audio::MML("sfx/widget.mml", false);
		widget_sfx->set_pause_with_sfx(false);
	}
	catch (util::Error &e) {
		util::infomsg(e.error_message + "\n");
	}

	cairn_event = new Cairn_Event();
	focus_event = new input::Focus_Event();

	return true;
}

bool start_all(int w, int h, bool force_integer_scaling, int window_w, int window_h)
{
	util::start();
	audio::start();
	start();

	// Each failure undoes what start_all made, in reverse order, before it throws.
	if (!gfx::start(w, h, force_integer_scaling, window_w, window_h)) {
		delete_sounds();
		audio::end();
		delete_archive();
		throw util::Error("gfx::start failed.");
	}
	if (!input::start()) {
		gfx::end();
		delete_sounds();
		audio::end();
		delete_archive();
		throw util::Error("input::start failed.");
	}
	return true;
}

void end()
{
	exit_if_requested();
	// Each screen leaves the stack before it is deleted: a destructor reads
	// the stack (the last one stops the transitions' clock).
	while (!guis.empty()) {
		gui::GUI *g = guis.front();
		guis.erase(guis.begin());
		delete g;
	}

	delete_sounds();
	delete_archive();

	delete cairn_event;
	cairn_event = nullptr;
	delete focus_event;
	focus_event = nullptr;

	util::infomsg("%d unfreed images.\n", gfx::Image::get_unfreed_count());
}

void end_all()
{
	// Ends the modules in the reverse of start_all's order.
	input::end();
	gfx::end();
	end();
	audio::end();
	util::end();
}

void static_end()
{
	SDL_Quit();
}

void static_end_all()
{
	// The renderer's process-wide state goes before SDL itself shuts down.
	gfx::static_end();
	SDL_Quit();
	util::static_end();
}

} // namespace quarn
} // namespace qel
