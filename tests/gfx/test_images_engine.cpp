// Images under the engine's own graphics start on both back ends.
#include <cstring>

#include "engine_fixture.h"
#include "qel/gfx/image.h"

using namespace qel;
using gfx::Image;
using gfx::internal::gfx_context;

namespace {

class Images_Engine : public Engine_Test {};

} // namespace

TEST_F(Images_Engine, TheWorkImageIsARealTargetAndEveryCountEndsAtZero)
{
	for (const char *back_end : {"+opengl", "-opengl"}) {
		args({back_end, "-multisampling"});
		start();
		Image *work = gfx_context.work_image;
		ASSERT_NE(work, nullptr) << back_end;
		EXPECT_EQ(work->size.w, 4096);
		EXPECT_TRUE(work->internal_data->is_target);
		EXPECT_TRUE(work->internal_data->with_depth_buffer) << "forced for the work image";
		if (quarn::opengl) {
			EXPECT_NE(work->internal_data->fbo, 0u);
			EXPECT_NE(work->internal_data->depth_renderbuffer, 0u);
		}
		else {
			EXPECT_EQ(Image::d3d_video_texture_count, 1);
			EXPECT_EQ(Image::d3d_system_texture_count, 1);
			EXPECT_EQ(Image::d3d_depth_buffer_count, 1);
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
