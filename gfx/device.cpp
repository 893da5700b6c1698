// The device chains: everything in video memory given up on device loss,
// resizes and restarts, and made again afterwards, in an order the GUI
// screens and the game rely on.
#include "gfx/device.h"

#include "gfx/context.h"
#include "gfx/d3d9/device.h"
#include "gfx/image.h"
#include "qel/assets/font.h"
#include "qel/assets/tilemap.h"
#include "qel/core/mt19937ar.h"
#include "qel/core/quarn.h"
#include "qel/core/util.h"
#include "qel/gfx/device.h"
#include "qel/gfx/image.h"
#include "qel/gfx/plasma.h"
#include "qel/gfx/screen.h"
#include "qel/gfx/shader.h"
#include "qel/gfx/vertex_cache.h"
#include "qel/ui/gui.h"

namespace qel {
namespace gfx {

using internal::gfx_context;

namespace {

const int work_image_size = 4096;

bool releases_all(bool full)
{
	// Images and shaders are released for a full release, and always under Direct3D; only a resize
	// under OpenGL keeps them.
	return full || !quarn::opengl;
}

} // namespace

namespace internal {

void handle_lost_device(bool full, bool force)
{
	// handled_lost stops a second release before handle_found_device clears it.
	if (handled_lost) {
		return;
	}
	if (lost_device_callback) {
		lost_device_callback();
	}
	// The plasma image is deleted here and generated again with a new seed in handle_found_device.
	delete gfx_context.plasma_image;
	gfx_context.plasma_image = nullptr;
	for (size_t i = 0; i < quarn::guis.size(); i++) {
		if (quarn::guis[i]) {
			quarn::guis[i]->lost_device();
		}
	}
	Font::release_all();
	Tilemap::release_sheets();
	// No target is deleted while it is current.
	if (full || gfx_context.target_image == gfx_context.work_image) {
		set_target_backbuffer();
	}
	delete gfx_context.work_image;
	gfx_context.work_image = nullptr;
	if (!quarn::opengl) {
		d3d9::release_surfaces();
	}
	if (releases_all(full)) {
		Image::release_all(force);
		Shader::release_all(force);
	}
	Vertex_Cache::instance()->reset();
	handled_lost = true;
	if (!quarn::opengl) {
		d3d9::report_counts();
	}
	// The audit runs after the releases, so the counts it reports are what survived them.
	Image::audit();
	if (!quarn::opengl) {
		util::debugmsg("d3d_vertex_shader_count=%d\n", Shader::d3d_vertex_shader_count);
		util::debugmsg("d3d_fragment_shader_count=%d\n", Shader::d3d_fragment_shader_count);
	}
}

void handle_found_device(bool full, bool force)
{
	// Steps run roughly in the reverse of the release: surfaces, then shaders and images, then
	// screen size, sheets, work image, plasma, GUIs and the callback.
	if (!quarn::opengl) {
		d3d9::restore_surfaces();
	}
	if (releases_all(full)) {
		Shader::reload_all(force);
		// Once the shaders are reloaded, the default one is made current again and the projection
		// updated before the images reload.
		quarn::current_shader = quarn::default_shader;
		quarn::current_shader->use();
		update_projection();
		Image::reload_all(force);
	}
	set_screen_size(quarn::real_screen_size);
	Tilemap::reload_sheets(false);
	recreate_work_image();
	delete gfx_context.plasma_image;
	gfx_context.plasma_image = gen_plasma(util::rand(0, 10000), 1.0f, 0.0f, quarn::white);
	for (size_t i = 0; i < quarn::guis.size(); i++) {
		if (quarn::guis[i]) {
			quarn::guis[i]->found_device();
		}
	}
	if (found_device_callback) {
		found_device_callback();
	}
	// Cleared last, so a later loss is handled again.
	handled_lost = false;
}

void recreate_work_image()
{
	// As in handle_lost_device, the work image is never deleted while it is the current target.
	if (gfx_context.work_image && gfx_context.target_image == gfx_context.work_image) {
		set_target_backbuffer();
	}
	delete gfx_context.work_image;
	gfx_context.work_image = nullptr;
	// Its texture and depth buffer are made when a transition first uses it.
	bool depth = Image::create_depth_buffer;
	Image::create_depth_buffer = true;
	gfx_context.work_image = new Image(util::Size<int>{work_image_size, work_image_size}, Image::First_Use());
	Image::create_depth_buffer = depth;
}

} // namespace internal

void resize_window(int w, int h)
{
	// Sizes of zero or less are ignored without touching the device.
	if (w < 1 || h < 1) {
		util::infomsg("Ignoring window size %dx%d.\n", w, h);
		return;
	}
	util::infomsg("Resizing window (%dx%d)...\n", w, h);
	quarn::real_screen_size = util::Size<int>{w, h};
	internal::handle_lost_device(false, false);
	// If the Direct3D reset fails, the rebuild is skipped and handled_lost stays true, so a later
	// handle_lost_device call returns early.
	if (!quarn::opengl && !d3d9::reset_for_size(w, h)) {
		return;
	}
	internal::handle_found_device(false, false);
}

} // namespace gfx
} // namespace qel
