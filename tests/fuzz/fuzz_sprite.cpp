// The sprite folder over arbitrary bytes: the input is its sprite.json,
// then the frame lists (JSON or CSV) and sheets as further members of the
// archive; a sprite that loads is ticked through each animation, forwards
// and backwards, and its frames and bounds are read.
#include <string>
#include <vector>

#include "game_data.h"
#include "harness.h"
#include "images_support.h"
#include "qel/assets/sprite.h"
#include "qel/core/error.h"
#include "qel/gfx/image.h"

using namespace qel;
using gfx::Sprite;

namespace {

const std::string folder = "gfx/sprites/fuzz/";

void tick(Sprite &sprite, int ticks)
{
	for (int i = 0; i < ticks; i++) {
		Sprite::update_all();
		int frame = sprite.get_current_frame();
		int frames = sprite.get_num_frames();
		fuzz::require(frame >= 0 && (frame < frames || frames == 0));
		gfx::Image *image = sprite.get_current_image();
		fuzz::require(!image || (frames > 0 && image->size.w >= 0 && image->size.h >= 0));
	}
}

} // namespace

void fuzz::run(const uint8_t *data, size_t size)
{
	start_graphics();
	std::vector<test::Zok_Member> files = members(data, size, folder + "sprite.json");
	// The animations the folder may list: its frame lists' names.
	std::vector<std::string> names;
	for (const test::Zok_Member &file : files) {
		size_t dot = file.name.rfind('.');
		if (file.name.compare(0, folder.size(), folder) == 0 && dot != std::string::npos && dot > folder.size()) {
			names.push_back(file.name.substr(folder.size(), dot - folder.size()));
		}
	}
	try {
		// An input whose names no archive can hold reaches no reader.
		test::Served_Data served(files);
		Sprite sprite("fuzz");
		tick(sprite, 3);
		for (const std::string &name : names) {
			if (!sprite.set_animation(name)) {
				continue;
			}
			std::vector<unsigned int> times = sprite.get_frame_times();
			require(int(times.size()) == sprite.get_num_frames());
			util::Point<int> top_left, bottom_right;
			sprite.get_bounds(top_left, bottom_right);
			tick(sprite, 5);
			sprite.set_reverse(true);
			tick(sprite, 5);
			sprite.set_reverse(false);
			sprite.reset();
			sprite.is_finished();
		}
	}
	catch (util::Error &) {
	}
}
