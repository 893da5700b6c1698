// Reading a sprite folder: the animation list, JSON or CSV frame lists and
// the sheets they cut.
#include <cstdlib>
#include <memory>

#include "assets/image_setting.h"
#include "qel/assets/sprite.h"
#include "qel/core/error.h"
#include "qel/core/json.h"
#include "qel/core/libutil.h"
#include "qel/core/strings.h"
#include "qel/core/tokenizer.h"
#include "qel/gfx/image.h"

namespace qel {
namespace gfx {

namespace {

// Owns an animation while it is built, so any throw frees it, together with its frames and sheet,
// through ~Animation.
typedef std::unique_ptr<Sprite::Animation> Animation_Ptr;

// Numbers instances and folder entries in the order they are registered.
uint64_t next_serial = 1;

// A missing key throws; text that is not numeric reads as 0 through atoi.
int frame_value(util::JSON::Node *node, const std::string &key)
{
	util::JSON::Node *value = node->find(key);
	if (!value) {
		throw util::Error("JSON::Node parsing error, frame missing " + key);
	}
	return atoi(value->value.c_str());
}

void add_frame(Sprite::Animation &animation, int x, int y, int w, int h, int duration)
{
	// The slot first, so a frame that fails to be made leaves nothing to leak.
	animation.frames.push_back(nullptr);
	animation.frames.back() = new Image(animation.parent_image, util::Point<int>{x, y}, util::Size<int>{w, h});
	animation.delays.push_back(unsigned(duration));
}

// Frames are read in the order of the "frames" children; the sheet is base.tga, falling back to
// base.png.
Animation_Ptr load_json_frames(const std::string &base)
{
	util::JSON document(base + ".json", false);
	util::JSON::Node *frames = document.get_root()->find("frames");
	if (!frames) {
		throw util::Error("Invalid sprite JSON::Node, no frames hash");
	}
	Animation_Ptr animation(new Sprite::Animation);
	try {
		animation->parent_image = new Image(base + ".tga", true, false);
	}
	catch (util::Error &) {
		// If this also throws util::Error, load treats it as a JSON failure and tries the CSV
		// form.
		animation->parent_image = new Image(base + ".png", true, false);
	}
	for (util::JSON::Node *entry : frames->children) {
		util::JSON::Node *frame = entry->find("frame");
		if (!frame) {
			throw util::Error("JSON::Node parsing error, frame missing frame hash");
		}
		int x = frame_value(frame, "x");
		int y = frame_value(frame, "y");
		int w = frame_value(frame, "w");
		int h = frame_value(frame, "h");
		int duration = frame_value(entry, "duration");
		add_frame(*animation, x, y, w, h, duration);
	}
	return animation;
}

// The first line is skipped as a header; each row holds duration, x, y, w and h in that order, and
// a row with fewer than five fields ends the list, keeping the frames read so far.
Animation_Ptr load_csv_frames(const std::string &base)
{
	std::string text = util::load_text(base + ".csv");
	Animation_Ptr animation(new Sprite::Animation);
	animation->parent_image = new Image(base + ".tga", true, false);

	util::Tokenizer lines(text, '\n');
	lines.next();
	bool first = true;
	int w = 0, h = 0;
	// An empty line also ends the list.
	for (std::string line = lines.next(); !line.empty(); line = lines.next()) {
		util::trim(line);
		util::Tokenizer fields(line, ',');
		int values[5];
		for (int &value : values) {
			std::string field = fields.next();
			if (field.empty()) {
				return animation;
			}
			value = atoi(util::remove_quotes(field).c_str());
		}
		// The first row's size holds for every frame.
		if (first) {
			w = values[3];
			h = values[4];
			first = false;
		}
		add_frame(*animation, values[1], values[2], w, h, values[0]);
	}
	return animation;
}

// The length is the sum of the delays; the bounds are the union of every frame's opaque bounds.
void measure(Sprite::Animation &animation)
{
	animation.length = 0;
	for (unsigned int delay : animation.delays) {
		animation.length += delay;
	}
	util::Point<int> &low = animation.bounds_top_left;
	util::Point<int> &high = animation.bounds_bottom_right;
	for (Image *frame : animation.frames) {
		util::Point<int> top_left, bottom_right;
		frame->get_bounds(top_left, bottom_right);
		// A top-left coordinate of -1 is skipped, and -1 in low means that nothing has been taken
		// yet.
		if (top_left.x != -1 && (low.x == -1 || top_left.x < low.x)) {
			low.x = top_left.x;
		}
		if (top_left.y != -1 && (low.y == -1 || top_left.y < low.y)) {
			low.y = top_left.y;
		}
		if (bottom_right.x > high.x) {
			high.x = bottom_right.x;
		}
		if (bottom_right.y > high.y) {
			high.y = bottom_right.y;
		}
	}
}

} // namespace

// A relative load, in which the folder's sprite.json lists the animations.
Sprite::Sprite(const std::string &name) : Sprite(name + "/sprite.json", name, false)
{
}

// A throwing constructor runs no destructor, so the animations loaded so far and the instance are
// freed here before rethrowing.
Sprite::Sprite(const std::string &json_filename, const std::string &directory, bool absolute)
	: instance(new Instance)
{
	try {
		load(json_filename, directory, absolute);
	}
	catch (...) {
		for (auto &entry : instance->animations) {
			delete entry.second;
		}
		delete instance;
		throw;
	}
	instance->started = true;
}

void Sprite::load(std::string json_filename, std::string directory, bool absolute)
{
	if (!absolute) {
		json_filename = "gfx/sprites/" + json_filename;
		directory = "gfx/sprites/" + directory;
	}
	this->json_filename = json_filename;
	this->directory = directory;

	// The list is always read from the folder's sprite.json; json_filename is only stored, for
	// get_filenames.
	util::JSON list(directory + "/sprite.json", false);
	for (util::JSON::Node *member : list.get_root()->children) {
		const std::string &name = member->value;
		std::string base = directory + "/" + name;
		Animation_Ptr animation;
		{
			// Opaque bounds are measured from the sheet's pixels, which a
			// file image keeps only while this is on.
			internal::Image_Setting keeping(Image::keep_data, true);
			try {
				animation = load_json_frames(base);
			}
			catch (util::Error &) {
				// Any util::Error on the JSON path falls back to CSV; an error from the CSV load
				// propagates out of load.
				animation = load_csv_frames(base);
			}
			measure(*animation);
		}
		// A duplicate throws while the unique_ptr still owns the new animation, so it is freed.
		if (instance->animations.count(name)) {
			throw util::Error("Duplicate animation!");
		}
		// The first animation listed becomes the current one.
		if (instance->animations.empty()) {
			instance->current_animation = name;
			instance->current = animation.get();
		}
		instance->animations[name] = animation.release();
	}

	// The serial is assigned only after every animation has loaded, so a failed load registers
	// nothing; a new folder entry draws its serial from the same counter, so it never matches a
	// serial remembered for an older entry.
	instance->serial = next_serial++;
	Loaded_Sprite *&loaded = loaded_sprites[directory];
	if (!loaded) {
		loaded = new Loaded_Sprite;
		loaded->serial = next_serial++;
	}
	loaded->instances.push_back(instance);
}

} // namespace gfx
} // namespace qel
