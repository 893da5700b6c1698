// Fitting the game's screen into the window, the matrices and the render
// target, the screen's scissor rectangle and mouse positions.
#include "qel/gfx/screen.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "gfx/context.h"
#include "gfx/d3d9/screen.h"
#include "gfx/opengl/screen.h"
#include "gfx/screen.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"
#include "qel/gfx/gfx.h"
#include "qel/gfx/image.h"
#include "qel/gfx/shader.h"
#include "qel/ui/cairn_event.h"

namespace qel {
namespace gfx {

using internal::gfx_context;
using internal::truncated;

namespace {

// The screen's rectangle in window pixels, set by set_screen_size. get_scissor hands out pointers
// to these very values.
int scissor_x = 0, scissor_y = 0, scissor_w = 0, scissor_h = 0;
void (*gui_resize_hook)(util::Size<int>) = nullptr;

util::Size<int> target_size()
{
	Image *target = gfx_context.target_image;
	// The target image's size, or the window's size when drawing to the back buffer.
	return target ? target->size : quarn::real_screen_size;
}

void set_viewport()
{
	if (quarn::opengl) {
		// Only the OpenGL call is also given the target's height.
		opengl::set_viewport(scissor_x, scissor_y, scissor_w, scissor_h, internal::target_height());
	}
	else {
		d3d9::set_viewport(scissor_x, scissor_y, scissor_w, scissor_h);
	}
}

glm::mat4 uploaded_projection()
{
	if (quarn::opengl) {
		return internal::proj;
	}
	util::Size<int> size = target_size();
	// Direct3D gets a corrected copy; internal::proj itself is left as it is.
	return d3d9::corrected_projection(internal::proj, size.w, size.h);
}

// A bar share outside [0, 0.5) would leave no usable area: it is not used.
float usable_share()
{
	float bars = quarn::black_bar_percent;
	// The negated test also turns NaN into 0. For example 0.1 leaves 1 - 0.2 = 0.8 of each side.
	if (!(bars >= 0.0f && bars < 0.5f)) {
		bars = 0.0f;
	}
	return 1.0f - 2.0f * bars;
}

// Steps 3 to 6 of the fit: the screen size and scale for a usable area.
void fit(int sw, int sh, util::Size<int> real, util::Size<int> &size, float &m)
{
	float u = usable_share();
	// The usable area is at least one pixel on each side.
	int uw = std::max(1, truncated(u * float(real.w)));
	int uh = std::max(1, truncated(u * float(real.h)));

	bool integer = false;
	util::Size<int> integer_size = {0, 0};
	if (internal::force_integer_scaling && sw > 0 && sh > 0) {
		// g is the largest whole scale that fits on both axes; g, then g-1, is used only if it
		// divides both usable sides. For sw=320, sh=180, uw=1280, uh=720: g=4, both sides divide,
		// so the size is 320×180 at m=4.
		int g = std::min(uw / sw, uh / sh);
		int c = 0;
		if (g >= 1 && uw % g == 0 && uh % g == 0) {
			c = g;
		}
		else if (g - 1 >= 1 && uw % (g - 1) == 0 && uh % (g - 1) == 0) {
			c = g - 1;
		}
		if (c > 0) {
			float fw = float(uw / c) / float(sw), fh = float(uh / c) / float(sh);
			// The integer scale is kept only if the resulting logical size stays within 25% of the
			// game size on both axes.
			if (fw >= 0.75f && fw <= 1.25f && fh >= 0.75f && fh <= 1.25f) {
				integer = true;
				m = float(c);
				integer_size = {uw / c, uh / c};
			}
		}
	}
	if (!integer) {
		// The fractional scale allows one pixel of slack. For uw=1000, uh=700 and 320×180, m =
		// min(1001/320, 701/180) = 3.128.
		m = std::min(float(uw + 1) / float(sw), float(uh + 1) / float(sh));
	}

	float lw = float(uw) / m, lh = float(uh) / m;
	float a = lw / lh;
	// Aspect limits shorten the longer side: too wide cuts the width to max_aspect_ratio × lh, too
	// narrow cuts the height.
	if (a > internal::max_aspect_ratio) {
		size = {truncated(internal::max_aspect_ratio * lh), truncated(lh)};
	}
	else if (a < internal::min_aspect_ratio) {
		size = {truncated(lw), truncated(lw / internal::min_aspect_ratio)};
	}
	else if (integer) {
		size = integer_size;
	}
	else {
		size = {truncated(lw), truncated(lh)};
	}
	// A side grows by one when at least a whole window pixel would be left unused. Continuing the
	// example, 1000 - 319×3.128 ≈ 2.1, so the width becomes 320; 700 - 223×3.128 ≈ 2.4 gives a
	// height of 224.
	if (float(uw) - float(size.w) * m >= 1.0f) {
		size.w++;
	}
	if (float(uh) - float(size.h) * m >= 1.0f) {
		size.h++;
	}
}

int centred_offset(int real, int logical, float m)
{
	// The offset is half the window pixels left over; any offset below m, negative ones included,
	// becomes 0. A 1920-wide window with 320 at m=4 gives 320.
	int offset = truncated(float(real) - float(logical) * m) / 2;
	return m > float(offset) ? 0 : offset;
}

} // namespace

namespace internal {

int truncated(float value)
{
	// The negated comparison catches NaN (returned as 0) and values at or below -2^31 (INT_MIN).
	if (!(value > -2147483648.0f)) {
		return value != value ? 0 : -2147483647 - 1;
	}
	if (value >= 2147483648.0f) {
		return 2147483647;
	}
	return int(value);
}

int clamped(int64_t value)
{
	// The value is clamped into the int range before narrowing.
	return int(std::min<int64_t>(std::max<int64_t>(value, INT_MIN), INT_MAX));
}

int target_height()
{
	return target_size().h;
}

void disable_scissor()
{
	if (quarn::opengl) {
		opengl::disable_scissor();
	}
	else {
		d3d9::disable_scissor();
	}
}

void set_screen_viewport()
{
	set_viewport();
}

void set_window_viewport()
{
	util::Size<int> size = target_size();
	if (quarn::opengl) {
		opengl::set_viewport(0, 0, size.w, size.h, size.h);
	}
	else {
		d3d9::set_viewport(0, 0, size.w, size.h);
	}
}

void set_gui_resize_hook(void (*hook)(util::Size<int> size))
{
	gui_resize_hook = hook;
}

bool scale_mouse_event(Cairn_Event *event)
{
	// Only mouse down, up and axis events are changed; any other event returns false untouched.
	if (event->type != CAIRN_MOUSE_DOWN && event->type != CAIRN_MOUSE_UP && event->type != CAIRN_MOUSE_AXIS) {
		return false;
	}
	// Normalised positions are fractions of the window and are turned into window pixels first.
	if (event->normalised) {
		event->mouse.x *= float(quarn::real_screen_size.w);
		event->mouse.y *= float(quarn::real_screen_size.h);
		event->normalised = false;
	}
	// For offset (320,0) and scale 4, the window point (400,100) becomes (20,25).
	float x = (event->mouse.x - float(quarn::screen_offset.x)) / quarn::scale;
	float y = (event->mouse.y - float(quarn::screen_offset.y)) / quarn::scale;
	event->mouse.x = x;
	event->mouse.y = y;
	return x < 0.0f || x >= float(quarn::screen_size.w) || y < 0.0f || y >= float(quarn::screen_size.h);
}

} // namespace internal

void set_screen_size(util::Size<int> real)
{
	// A window side below 1 is reported and the current layout is kept.
	if (real.w < 1 || real.h < 1) {
		util::infomsg("Ignoring screen size %dx%d.\n", real.w, real.h);
		return;
	}
	int sw = internal::scaled_w, sh = internal::scaled_h;
	util::Size<int> size;
	float m = 1.0f;
	// A game size with a side not above zero fills the window.
	if (sw <= 0 || sh <= 0) {
		// The size is the stored real_screen_size, and the scale stays 1.
		size = quarn::real_screen_size;
	}
	else if (sw == real.w && sh == real.h) {
		size = real;
	}
	else {
		fit(sw, sh, real, size, m);
	}
	quarn::screen_size = size;
	quarn::scale = m;
	quarn::screen_offset = {centred_offset(real.w, size.w, m), centred_offset(real.h, size.h, m)};

	scissor_x = quarn::screen_offset.x;
	scissor_y = quarn::screen_offset.y;
	// The scissor covers the scaled screen but never more than the window.
	scissor_w = std::min(truncated(float(size.w) * m), real.w);
	scissor_h = std::min(truncated(float(size.h) * m), real.h);

	set_viewport();
	real_set_scissor(scissor_x, scissor_y, scissor_w, scissor_h);
	// Called with the values just stored, so the default matrices are recorded again.
	set_default_projection(quarn::screen_size, quarn::screen_offset, quarn::scale);
	// A running shake goes on from the new projection.
	if (quarn::using_screen_shake) {
		internal::screen_shake_mv = internal::modelview;
		internal::screen_shake_p = internal::proj;
	}
	update_projection();

	// The GUI hook runs only when the logical size differs from the one last passed to it.
	if (quarn::screen_size.w != internal::last_gui_size.w || quarn::screen_size.h != internal::last_gui_size.h) {
		internal::last_gui_size = quarn::screen_size;
		if (gui_resize_hook) {
			gui_resize_hook(quarn::screen_size);
		}
	}
}

void set_scaled_size(util::Size<int> size)
{
	internal::scaled_w = size.w;
	internal::scaled_h = size.h;
	// The fit runs again on the current window with the new game size.
	set_screen_size(quarn::real_screen_size);
}

void set_min_aspect_ratio(float ratio)
{
	internal::min_aspect_ratio = ratio;
}

void set_max_aspect_ratio(float ratio)
{
	internal::max_aspect_ratio = ratio;
}

int get_max_comfortable_scale(util::Size<int> size)
{
	if (size.w <= 0 || size.h <= 0) {
		return 0;
	}
	util::Size<int> desktop = get_desktop_resolution();
	// The largest whole scale at which size fits in 75% of the desktop, or 0 if even scale 1 does
	// not fit. A 1920×1080 desktop and 320×180 give 4.
	int w = truncated(float(desktop.w) * 0.75f), h = truncated(float(desktop.h) * 0.75f);
	return std::max(0, std::min(w / size.w, h / size.h));
}

void set_default_projection(util::Size<int> size, util::Point<int> offset, float scale)
{
	internal::modelview = glm::mat4(1.0f);
	// Top-left origin with y pointing down: bottom is h, top is 0.
	internal::proj = glm::ortho(0.0f, float(size.w), float(size.h), 0.0f, -1.0f, 1.0f);
	// The defaults are recorded only for the current screen's own layout; in_screen_space compares
	// against them.
	if (size.w == quarn::screen_size.w && size.h == quarn::screen_size.h && offset.x == quarn::screen_offset.x &&
		offset.y == quarn::screen_offset.y && scale == quarn::scale) {
		internal::default_modelview = internal::modelview;
		internal::default_proj = internal::proj;
	}
}

void update_projection()
{
	Shader *shader = quarn::current_shader;
	if (!shader) {
		return;
	}
	shader->use();
	shader->set_matrix("modelview", internal::modelview);
	glm::mat4 proj = uploaded_projection();
	shader->set_matrix("proj", proj);
}

void get_matrices(glm::mat4 &modelview, glm::mat4 &proj)
{
	modelview = internal::modelview;
	proj = internal::proj;
}

void set_matrices(glm::mat4 &modelview, glm::mat4 &proj)
{
	internal::modelview = modelview;
	internal::proj = proj;
}

Image *get_target_image()
{
	return gfx_context.target_image;
}

void set_target_image(Image *image)
{
	// Nothing to do when no image is wanted and none is set.
	if (!image && !gfx_context.target_image) {
		return;
	}
	// Under the draw mutex, the old target is cleared from the context before it is released, and
	// only then is the new one set.
	SDL_LockMutex(gfx_context.draw_mutex);
	Image *old = gfx_context.target_image;
	if (old) {
		gfx_context.target_image = nullptr;
		old->release_target();
	}
	if (image) {
		gfx_context.target_image = image;
		image->set_target();
	}
	SDL_UnlockMutex(gfx_context.draw_mutex);
}

void set_target_backbuffer()
{
	set_target_image(nullptr);
}

// These are window pixels, used as given, with no scaling.
void real_set_scissor(int x, int y, int w, int h)
{
	if (quarn::opengl) {
		opengl::set_scissor(x, y, w, h, internal::target_height());
	}
	else {
		d3d9::set_scissor(x, y, w, h);
	}
}

// These point into the stored rectangle: writes through them change what set_viewport and
// unset_scissor use.
void get_scissor(int **x, int **y, int **w, int **h)
{
	*x = &scissor_x;
	*y = &scissor_y;
	*w = &scissor_w;
	*h = &scissor_h;
}

bool is_fullscreen()
{
	// True for either kind of fullscreen.
	return gfx_context.fullscreen || gfx_context.fullscreen_window;
}

bool is_real_fullscreen()
{
	return gfx_context.fullscreen;
}

bool is_fullscreen_window()
{
	return gfx_context.fullscreen_window;
}

} // namespace gfx
} // namespace qel
