/*
 * The base screen for the engine's stack of GUIs in quarn::guis. It owns a Cairn layout root,
 * forwards events to it and draws it, and runs an optional transition (fade, enlarge, shrink, or
 * horizontal or vertical slide) timed from one start time shared by every screen. draw_back sets
 * up the transition's render state for the current progress and draw_fore undoes it, so a screen's
 * drawing belongs between them. exit marks the screen leaving and restarts the timer, and
 * is_transition_out_finished reports when it may be removed. Instances are 16-byte aligned by
 * their own operator new and delete.
 */
#include "qel/ui/gui.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include <glm/gtc/matrix_transform.hpp>

#include "gfx/context.h"
#include "gfx/present.h"
#include "gfx/screen.h"
#include "qel/audio/mml.h"
#include "qel/core/quarn.h"
#include "qel/gfx/image.h"
#include "qel/gfx/present.h"
#include "qel/gfx/screen.h"
#include "qel/ui/cairn6.h"
#include "ui/gui_hooks.h"

namespace qel {
namespace gui {

Uint32 GUI::transition_start_time = 0;
// Cleared when a screen is destroyed with the stack empty, so the next pre_draw restarts the
// timer.
bool GUI::started_transition_timer = false;

namespace {

const size_t alignment = 16;

// Bottom first; a screen's resize may change the stack, so it is read
// afresh after every call.
void resize_guis(util::Size<int> size)
{
	for (size_t i = 0; i < quarn::guis.size(); i++) {
		GUI *g = quarn::guis[i];
		if (g && g->layout_root) {
			g->resize(size);
		}
	}
}

void pre_draw_screen(GUI *g)
{
	g->pre_draw();
}

} // namespace

namespace internal {

void install_hooks()
{
	// Without these hooks, resizing never reaches the screens and pre_draw never starts the shared
	// timer.
	gfx::internal::set_gui_resize_hook(resize_guis);
	gfx::internal::set_gui_pre_draw_hook(pre_draw_screen);
}

} // namespace internal

// The block malloc gave is kept whole just before the aligned block.
void *GUI::operator new(size_t size)
{
	// The size check keeps size+alignment from overflowing, and the extra 16 bytes leave room for
	// the rounding and the stored pointer.
	void *raw = size <= SIZE_MAX - alignment ? malloc(size + alignment) : nullptr;
	if (!raw) {
		throw std::bad_alloc();
	}
	// On a 64-bit build, raw 0x1008 gives block 0x1010 with raw stored at 0x1008, and raw 0x1000
	// gives block 0x1010.
	uintptr_t block = (reinterpret_cast<uintptr_t>(raw) + alignment) & ~(uintptr_t)(alignment - 1);
	reinterpret_cast<void **>(block)[-1] = raw;
	return reinterpret_cast<void *>(block);
}

void GUI::operator delete(void *block)
{
	if (block) {
		// Frees the pointer malloc returned, which is read from just before the block.
		free(static_cast<void **>(block)[-1]);
	}
}

GUI::GUI() :
	layout_root(nullptr),
	saved_focus(nullptr),
	transition(false),
	transitioning_in(true),
	transitioning_out(false),
	use_enlarge(false),
	use_shrink(false),
	use_slide(false),
	use_slide_vertical(false),
	saved_modelview(1.0f),
	second_matrix(1.0f),
	fade_alpha(1.0f),
	transition_duration(250),
	slide_position(0.0f)
{
}

GUI::~GUI()
{
	delete layout_root;
	if (quarn::guis.empty()) {
		started_transition_timer = false;
	}
}

void GUI::handle_event(Cairn_Event *event)
{
	if (!layout_root) {
		return;
	}
	Cairn_Widget *before = layout_root->get_focus();
	layout_root->handle_event(event);
	// The sound plays only when a focus event actually moved the focus.
	if (event->type == CAIRN_FOCUS && layout_root->get_focus() != before && quarn::widget_sfx) {
		quarn::widget_sfx->play(false);
	}
}

void GUI::update()
{
}

void GUI::update_background()
{
}

void GUI::draw_back()
{
	if (!transition) {
		// Without a transition, the screen stops counting as entering at its first draw.
		transitioning_in = false;
		return;
	}
	float t = progress();
	// When an entry finishes, its callbacks run once. When an exit finishes, its final state holds
	// at progress 1 until the screen is removed.
	if (t >= 1.0f) {
		if (transitioning_in) {
			transitioning_in = false;
			transition_done(true);
			transition_in_done();
		}
		else if (transitioning_out) {
			transition_start(1.0f);
		}
	}
	else if (transitioning_in || transitioning_out) {
		transition_start(t);
	}
}

void GUI::draw()
{
	if (layout_root) {
		layout_root->draw();
	}
}

void GUI::draw_fore()
{
	// Pairs with the transition_start made in draw_back.
	if (transition && (transitioning_in || transitioning_out)) {
		transition_end();
	}
}

void GUI::resize(util::Size<int> size)
{
	if (layout_root) {
		layout_root->resize(size.w, size.h);
	}
}

bool GUI::is_fullscreen()
{
	return false;
}

bool GUI::transition_done(bool)
{
	return false;
}

void GUI::transition_start(float p)
{
	bool in = transitioning_in;
	if (use_enlarge) {
		// Enlarge entering scales from 10 down to 1, and leaving from 1 up to 10; entering at
		// p=0.5 gives 5.5.
		scale_transition(in ? 1.0f + 9.0f * (1.0f - p) : 1.0f + 9.0f * p);
	}
	else if (use_shrink) {
		// Shrink entering grows from 0 to 1, and leaving shrinks back to 0.
		scale_transition(in ? p : 1.0f - p);
	}
	else if (use_slide) {
		// Entering slides from one screen-size offset before the screen to 0, and leaving slides
		// from 0 to 1.
		slide_transition(in ? p - 1.0f : p);
	}
	else if (use_slide_vertical) {
		slide_vertical_transition(in ? p - 1.0f : p);
	}
	else {
		fade_transition(in ? p : 1.0f - p);
	}
}

void GUI::transition_end()
{
	glm::mat4 modelview, proj;
	// Scaling restores the modelview saved by scale_transition.
	if (use_enlarge || use_shrink) {
		gfx::get_matrices(modelview, proj);
		gfx::set_matrices(saved_modelview, proj);
		gfx::update_projection();
	}
	else if (use_slide || use_slide_vertical) {
		gfx::set_default_projection(quarn::screen_size, quarn::screen_offset, quarn::scale);
		gfx::update_projection();
	}
	else {
		// The fade composites the work image that fade_transition drew into onto the backbuffer,
		// tinted by fade_alpha in all four channels, then restores the caller's matrices.
		gfx::set_target_backbuffer();
		gfx::get_matrices(modelview, proj);
		gfx::set_default_projection(quarn::screen_size, quarn::screen_offset, quarn::scale);
		// For example, an alpha of 0.5 gives 127.
		Uint8 a = static_cast<Uint8>(static_cast<int>(255.0f * fade_alpha) & 0xff);
		gfx::internal::gfx_context.work_image->draw_tinted(SDL_Color{a, a, a, a}, util::Point<float>{0.0f, 0.0f});
		gfx::set_matrices(modelview, proj);
		gfx::update_projection();
	}
}

void GUI::lost_device()
{
}

void GUI::found_device()
{
}

void GUI::transition_in_done()
{
	slide_position = 0.0f;
}

void GUI::set_transition(bool on)
{
	transition = on;
}

void GUI::use_enlarge_transition(bool on)
{
	use_enlarge = on;
}

void GUI::use_shrink_transition(bool on)
{
	use_shrink = on;
}

void GUI::use_slide_transition(bool on)
{
	use_slide = on;
}

void GUI::use_slide_vertical_transition(bool on)
{
	use_slide_vertical = on;
}

void GUI::exit()
{
	transitioning_out = true;
	// Restarts the shared timer, so progress counts from the moment of exit.
	transition_start_time = quarn::get_ticks();
}

bool GUI::is_transitioning_in()
{
	return transitioning_in;
}

bool GUI::is_transitioning_out()
{
	return transitioning_out;
}

bool GUI::is_transition_out_finished()
{
	if (!transitioning_out) {
		return false;
	}
	if (!transition) {
		return true;
	}
	if (progress() < 1.0f) {
		return false;
	}
	// Overriding transition_done to return true keeps the screen: transitioning_out is cleared and
	// it stays on the stack.
	if (transition_done(false)) {
		transitioning_out = false;
		return false;
	}
	return true;
}

void GUI::pre_draw()
{
	// Starts the timer once, at the first pre_draw after a reset.
	if (!started_transition_timer) {
		started_transition_timer = true;
		transition_start_time = quarn::get_ticks();
	}
}

void GUI::fade_transition(float alpha)
{
	fade_alpha = alpha;
	// The screen then draws into the cleared work image, and transition_end composites it.
	gfx::set_target_image(gfx::internal::gfx_context.work_image);
	gfx::clear(quarn::transparent);
}

void GUI::scale_transition(float s)
{
	glm::mat4 modelview, proj;
	gfx::get_matrices(modelview, proj);
	saved_modelview = modelview;
	int w = quarn::screen_size.w, h = quarn::screen_size.h;
	// Recentres the scaled screen: with w=320 and s=2 the scaled width is 640, so dx is -160.
	float dx = static_cast<float>(-((static_cast<int>(static_cast<float>(w) * s) - w) / 2));
	float dy = static_cast<float>(-((static_cast<int>(static_cast<float>(h) * s) - h) / 2));
	glm::mat4 scaled(1.0f);
	scaled[0][0] = s;
	scaled[1][1] = s;
	scaled[3][0] = dx;
	scaled[3][1] = dy;
	gfx::set_matrices(scaled, proj);
	gfx::update_projection();
}

void GUI::slide_transition(float x)
{
	slide_position = x;
	gfx::set_default_projection(quarn::screen_size, quarn::screen_offset, quarn::scale);
	glm::mat4 modelview, proj;
	gfx::get_matrices(modelview, proj);
	modelview = glm::translate(modelview, glm::vec3(static_cast<float>(quarn::screen_size.w) * x, 0.0f, 0.0f));
	gfx::set_matrices(modelview, proj);
	gfx::update_projection();
}

void GUI::slide_vertical_transition(float y)
{
	slide_position = y;
	gfx::set_default_projection(quarn::screen_size, quarn::screen_offset, quarn::scale);
	glm::mat4 modelview, proj;
	gfx::get_matrices(modelview, proj);
	modelview = glm::translate(modelview, glm::vec3(0.0f, static_cast<float>(quarn::screen_size.h) * y, 0.0f));
	gfx::set_matrices(modelview, proj);
	gfx::update_projection();
}

// A duration of 0 or less is over at once.
float GUI::progress()
{
	if (transition_duration <= 0) {
		return 1.0f;
	}
	Uint32 elapsed = quarn::get_ticks() - transition_start_time;
	// Not clamped, so 375 ms into a 250 ms transition gives 1.5, and callers test for 1 or more.
	// The unsigned subtraction stays right when the tick counter wraps.
	return static_cast<float>(elapsed) / static_cast<float>(transition_duration);
}

} // namespace gui
} // namespace qel
