// Tile sheets under the engine's own graphics start on both back ends:
// padded on load, released at the end.
#include <memory>

#include "map_files.h"
#include "qel/assets/tilemap.h"
#include "qel/gfx/image.h"
#include "tests/gfx/engine_fixture.h"

using namespace qel;
using gfx::Image;
using gfx::Tilemap;

namespace {

class Tile_Sheets_Engine : public Engine_Test {};

} // namespace

TEST_F(Tile_Sheets_Engine, SheetsArePaddedOnEitherBackEndAndGoWithTheGraphics)
{
	for (const char *back_end : {"+opengl", "-opengl"}) {
		args({back_end, "-multisampling"});
		start();
		quarn::tile_size = 16;
		{
			// Tile 0 red, tile 1 blue, opaque.
			test::Served_Data data({{"misc/maps/m.map", test::map_file(1, 1, std::string(1, '\0'), {{{1, 0}}}, {})},
				{"gfx/images/tiles/tiles0.tga", test::tga_file(test::tile_row(16, {{255, 0, 0, 255}, {0, 0, 255, 255}}))}});
			Tilemap map("m.map", false);
			Image *sheet = Tilemap::get_sheet(0);
			ASSERT_NE(sheet, nullptr) << back_end;
			EXPECT_EQ(sheet->size.w, 36) << back_end;
			EXPECT_EQ(sheet->size.h, 18) << back_end;
			test::Pixels p = test::buffer_of(Image::read_texture(sheet), 36 * 18 * 4);
			for (int x : {0, 1, 16, 17}) {
				EXPECT_EQ(p[size_t(x) * 4], 255) << back_end << ", column " << x;
				EXPECT_EQ(p[size_t(x) * 4 + 2], 0) << back_end << ", column " << x;
			}
			for (int x : {18, 19, 34, 35}) {
				EXPECT_EQ(p[size_t(x) * 4 + 2], 255) << back_end << ", column " << x;
				EXPECT_EQ(p[size_t(x) * 4], 0) << back_end << ", column " << x;
			}
		}
		stop();
		EXPECT_EQ(Tilemap::get_sheet(0), nullptr) << back_end;
		EXPECT_TRUE(Image::loaded_images.empty()) << back_end;
	}
}
