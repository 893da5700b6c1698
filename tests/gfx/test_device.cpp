/*
 * Checks how the engine's lost-device handling behaves on both back ends: a window resize, a full
 * restart, a Direct3D device that reports itself lost, and a device that answers OK while marked
 * lost. The lost and found callbacks and two recording GUIs append to one shared list, calls. Each
 * test compares that list against one_cycle: the callback runs before the GUIs on loss and after
 * them on recovery. quarn::guis holds a null between the two GUIs, so both chains must step over
 * an empty slot. The fixture clears calls before each test and empties the GUI list after it,
 * because the GUIs are fixture members.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "drawing_support.h"
#include "gfx/context.h"
#include "gfx/device.h"
#include "qel/core/mt19937ar.h"
#include "qel/core/quarn.h"
#include "qel/gfx/device.h"
#include "qel/gfx/gfx.h"
#include "qel/gfx/plasma.h"
#include "qel/gfx/present.h"
#include "qel/gfx/screen.h"
#include "qel/ui/gui.h"

using namespace qel;
using gfx::internal::gfx_context;

namespace {

// Written by the callbacks and both GUIs. It is cleared in SetUp and again after each back end's
// run, so each comparison sees one cycle only.
std::vector<std::string> calls;

void lost_callback()
{
	calls.push_back("lost callback");
}

// A different entry is logged when either image is still null, so a found callback run before the
// images are rebuilt fails the one_cycle comparison.
void found_callback()
{
	// Every image and the new work image exist again by now.
	calls.push_back(gfx_context.work_image && gfx_context.plasma_image ? "found callback" : "found too early");
}

class Recording_GUI : public gui::GUI {
public:
	explicit Recording_GUI(const std::string &name) : name(name) {}
	void lost_device() override { calls.push_back(name + " lost"); }
	void found_device() override { calls.push_back(name + " found"); }
	std::string name;
};

const std::vector<std::string> one_cycle = {"lost callback", "a lost", "b lost", "a found", "b found",
	"found callback"};

class Device : public Drawing_Test {
protected:
	void SetUp() override
	{
		Drawing_Test::SetUp();
		calls.clear();
	}

	void TearDown() override
	{
		// The GUIs are members of this fixture, so the global list is emptied before they are
		// destroyed.
		quarn::guis.clear();
		Drawing_Test::TearDown();
	}

	void start_recording(const char *back_end)
	{
		start_on(back_end);
		gfx::register_lost_device_callbacks(lost_callback, found_callback);
		// The null entry between a and b requires both chains to skip empty slots; one_cycle holds
		// only a and b.
		quarn::guis = {&a, nullptr, &b};
	}

	Recording_GUI a{"a"}, b{"b"};
};

const char *const back_ends[] = {"+opengl", "-opengl"};

// An image's pixels as its texture holds them: read back from OpenGL, or
// the stand-in's managed texture locked.
std::vector<unsigned char> pixels_of(gfx::Image *image)
{
	// The copy packs rows tightly at 4 bytes a pixel. A Direct3D lock's Pitch may be wider, so
	// that path copies row by row.
	size_t row = size_t(image->size.w) * 4;
	std::vector<unsigned char> copy(row * image->size.h);
	if (quarn::opengl) {
		unsigned char *pixels = gfx::Image::read_texture(image);
		std::copy(pixels, pixels + copy.size(), copy.begin());
		delete[] pixels;
		return copy;
	}
	IDirect3DTexture9 *texture = image->internal_data->video_texture;
	D3DLOCKED_RECT locked;
	// If the lock fails, the all-zero vector is returned.
	if (texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
		for (int y = 0; y < image->size.h; y++) {
			const unsigned char *from = static_cast<const unsigned char *>(locked.pBits) + size_t(y) * locked.Pitch;
			std::copy(from, from + row, copy.begin() + y * row);
		}
		texture->UnlockRect(0);
	}
	return copy;
}

} // namespace

TEST_F(Device, AResizeRunsBothChainsInOrderAndMakesTheImagesAgain)
{
	for (const char *back_end : back_ends) {
		start_recording(back_end);
		// The plasma is made again from the generator's next draw; the heap
		// may hand it the old one's address, so its pixels show it.
		util::srand(77);
		// Seeding 77 and drawing once yields the value the rebuild will draw after the second
		// srand(77), so fresh has the rebuilt plasma's pixels.
		gfx::Image *fresh = gfx::gen_plasma(util::rand(0, 10000), 1.0f, 0.0f, quarn::white);
		std::vector<unsigned char> expected = pixels_of(fresh);
		delete fresh;
		// The old plasma must differ, so that the later match proves a rebuild rather than a
		// survivor.
		ASSERT_NE(pixels_of(gfx_context.plasma_image), expected) << back_end;
		util::srand(77);
		// The work image is made the target so the test can check that the target is cleared when
		// that image is remade.
		gfx::set_target_image(gfx_context.work_image);
		gfx::resize_window(80, 60);
		EXPECT_EQ(calls, one_cycle) << back_end;
		EXPECT_EQ(quarn::real_screen_size.w, 80);
		EXPECT_EQ(quarn::real_screen_size.h, 60);
		ASSERT_NE(gfx_context.plasma_image, nullptr);
		EXPECT_EQ(pixels_of(gfx_context.plasma_image), expected) << "made again";
		EXPECT_EQ(gfx_context.target_image, nullptr) << "the work image was the target";
		EXPECT_FALSE(gfx::internal::handled_lost);
		EXPECT_FALSE(gfx::is_d3d_lost());
		if (!quarn::opengl) {
			EXPECT_EQ(quarn::d3d_device->parameters().BackBufferWidth, 80u);
			EXPECT_EQ(gfx_context.render_target, quarn::d3d_device->back_buffer());
		}
		calls.clear();
		quarn::guis.clear();
		stop();
	}
}

TEST_F(Device, ASizeBelowOneIsIgnored)
{
	for (const char *back_end : back_ends) {
		start_recording(back_end);
		util::Size<int> real = quarn::real_screen_size, screen = quarn::screen_size;
		// Every size with a zero or negative side is ignored by both calls: no chain runs and both
		// screen sizes keep their values.
		for (util::Size<int> size : {util::Size<int>{0, 50}, util::Size<int>{50, 0}, util::Size<int>{-1, -1}}) {
			gfx::resize_window(size.w, size.h);
			gfx::set_screen_size(size);
		}
		EXPECT_TRUE(calls.empty()) << back_end;
		EXPECT_EQ(quarn::real_screen_size.w, real.w);
		EXPECT_EQ(quarn::screen_size.w, screen.w);
		EXPECT_EQ(quarn::screen_size.h, screen.h);
		quarn::guis.clear();
		stop();
	}
}

TEST_F(Device, ARestartRunsBothChainsOnce)
{
	for (const char *back_end : back_ends) {
		start_recording(back_end);
		gfx::Image target(util::Size<int>{4, 4});
		gfx::set_target_image(&target);
		// The target is a local image, not the work image, yet the full restart still clears it.
		gfx::restart(side, side, false, side, side);
		EXPECT_EQ(calls, one_cycle) << back_end;
		EXPECT_EQ(gfx_context.target_image, nullptr) << "a full chain returns to the back buffer";
		EXPECT_NE(gfx_context.work_image, nullptr);
		EXPECT_NE(quarn::current_shader, nullptr);
		calls.clear();
		quarn::guis.clear();
		target.release();
		stop();
	}
}

TEST_F(Device, TwoLossesReleaseOnceAndOneRecoveryRebuildsOnce)
{
	start_recording("-opengl");
	int presents = quarn::d3d_device->presents();
	quarn::d3d_device->lose(1);
	// The first flip only notices the loss; calls stays empty because nothing is released yet.
	gfx::flip();
	EXPECT_TRUE(gfx::is_d3d_lost());
	EXPECT_TRUE(calls.empty()) << "nothing released before a reset can work";
	// Still lost: the frame goes on without a present.
	gfx::flip();
	EXPECT_TRUE(gfx::is_d3d_lost());
	EXPECT_TRUE(quarn::d3d_device->in_scene());
	// Two handle_lost_device calls in a row must release only once, which the single lost entries
	// of one_cycle confirm.
	gfx::internal::handle_lost_device(true, true);
	gfx::internal::handle_lost_device(true, true);
	// The reset works now.
	gfx::flip();
	EXPECT_FALSE(gfx::is_d3d_lost());
	EXPECT_EQ(calls, one_cycle);
	EXPECT_TRUE(quarn::d3d_device->in_scene());
	gfx::flip();
	// After recovery, a flip presents again, counted against the presents taken before the loss.
	EXPECT_EQ(quarn::d3d_device->presents(), presents + 1) << "presenting resumes";
}

TEST_F(Device, ADeviceAnsweringOkWhileMarkedLostCountsAsRecovered)
{
	start_recording("-opengl");
	// The device was never lost, so its cooperative-level check answers OK. The flip therefore
	// treats d3d_lost as recovered and runs the found chain.
	gfx::internal::handle_lost_device(true, true);
	gfx_context.d3d_lost = true;
	gfx::flip();
	EXPECT_FALSE(gfx::is_d3d_lost());
	EXPECT_EQ(calls, one_cycle);
	int presents = quarn::d3d_device->presents();
	gfx::flip();
	EXPECT_EQ(quarn::d3d_device->presents(), presents + 1);
}

TEST_F(Device, NothingInTheDefaultPoolSurvivesAReset)
{
	start_recording("-opengl");
	// The work image's render target, made at its first use.
	delete[] gfx::Image::read_texture(gfx_context.work_image);
	gfx::set_target_image(gfx_context.work_image);
	// Once the work image has a default-pool render target, the reset on the second flip succeeds
	// only if that target was released first.
	quarn::d3d_device->lose();
	gfx::flip();
	gfx::flip();
	EXPECT_FALSE(gfx::is_d3d_lost()) << "the reset found no default-pool resource alive";
	EXPECT_EQ(gfx_context.target_image, nullptr);
	EXPECT_EQ(calls, one_cycle);
}

TEST_F(Device, RecreatingTheWorkImageReturnsTheTargetFirst)
{
	for (const char *back_end : back_ends) {
		start_on(back_end);
		gfx::set_target_image(gfx_context.work_image);
		// recreate_work_image clears the target when the target is the work image, so no pointer
		// to the freed image is kept.
		gfx::internal::recreate_work_image();
		EXPECT_EQ(gfx_context.target_image, nullptr) << back_end;
		EXPECT_EQ(gfx_context.work_image->size.w, 4096);
		stop();
	}
}
