// Images under the engine's own graphics start on both back ends.
#include <algorithm>
#include <cstring>

#include "engine_fixture.h"
#include "qel/gfx/image.h"
#include "qel/gfx/present.h"
#include "qel/gfx/screen.h"

using namespace qel;
using gfx::Image;
using gfx::internal::gfx_context;

namespace {

class ImagesEngine : public Engine_Test {};

} // namespace

TEST_F(ImagesEngine, TheWorkImageIsARealTargetAndEveryCountEndsAtZero)
{
	for (const char *back_end : {"+opengl", "-opengl"}) {
		args({back_end, "-multisampling"});
		start();
		Image *work = gfx_context.work_image;
		ASSERT_NE(work, nullptr) << back_end;
		EXPECT_EQ(work->size.w, 4096);
		EXPECT_TRUE(work->internal_data->is_target);
		EXPECT_TRUE(work->internal_data->with_depth_buffer) << "forced for the work image";
		// Its texture objects wait for the first use.
		EXPECT_EQ(work->internal_data->opengl_texture, 0u);
		EXPECT_EQ(Image::d3d_video_texture_count, quarn::opengl ? 0 : 1) << "the plasma's";
		delete[] Image::read_texture(work);
		if (quarn::opengl) {
			EXPECT_NE(work->internal_data->fbo, 0u);
			EXPECT_NE(work->internal_data->depth_renderbuffer, 0u);
		}
		else {
			EXPECT_EQ(Image::d3d_video_texture_count, 2);
			EXPECT_EQ(Image::d3d_system_texture_count, 1);
			EXPECT_EQ(Image::d3d_depth_buffer_count, 1);
			EXPECT_NE(work->internal_data->depth_stencil_buffer, nullptr);
		}

		unsigned char pixels[3 * 2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
			13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
		Image target(util::Size<int>{3, 2}, pixels);
		target.set_target();
		target.release_target();
		unsigned char *back = Image::read_texture(&target);
		EXPECT_EQ(memcmp(back, pixels, sizeof pixels), 0) << back_end;
		delete[] back;
		target.release();

		stop();
		EXPECT_TRUE(Image::loaded_images.empty());
		EXPECT_EQ(Image::d3d_video_texture_count, 0);
		EXPECT_EQ(Image::d3d_system_texture_count, 0);
		EXPECT_EQ(Image::d3d_depth_buffer_count, 0);
		EXPECT_EQ(Image::d3d_surface_level_count, 0);
		EXPECT_EQ(gfx::bound_fbo, 0u);
	}
}

// Whatever uses it first (reading, drawing from it, drawing into it), the
// work image is transparent black, and again after every video start.
TEST_F(ImagesEngine, TheWorkImageIsTransparentBlackAtItsFirstUse)
{
	const size_t bytes = size_t(4096) * 4096 * 4;
	auto transparent_black = [bytes](unsigned char *pixels) {
		bool black = std::all_of(pixels, pixels + bytes, [](unsigned char b) { return b == 0; });
		delete[] pixels;
		return black;
	};
	for (const char *back_end : {"+opengl", "-opengl"}) {
		args({back_end, "-multisampling"});
		start();
		EXPECT_TRUE(transparent_black(Image::read_texture(gfx_context.work_image))) << back_end;

		// A frame drawn into it.
		gfx::set_target_image(gfx_context.work_image);
		gfx::clear(SDL_Color{200, 100, 50, 255});
		gfx::set_target_backbuffer();
		unsigned char *drawn = Image::read_texture(gfx_context.work_image);
		EXPECT_EQ(drawn[bytes - 4], 200) << back_end;
		EXPECT_EQ(drawn[bytes - 1], 255) << back_end;
		delete[] drawn;

		// The next video start makes it again.
		stop();
		start();
		Image *work = gfx_context.work_image;
		if (quarn::opengl) {
			// Drawing from it is a first use too.
			ASSERT_NE(work->get_opengl_texture(), 0u);
		}
		EXPECT_TRUE(transparent_black(Image::read_texture(work))) << back_end;
		stop();
	}
}
