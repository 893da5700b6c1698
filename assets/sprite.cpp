// Sprite clocks: animation choice, frame choice and the per-tick walk.
#include "qel/assets/sprite.h"

#include <algorithm>

#include "qel/core/mt19937ar.h"
#include "qel/core/quarn.h"
#include "qel/gfx/image.h"

namespace qel {
namespace gfx {

// Maps a sprite folder's path to the record that lists every live instance loaded from it; the
// entry is created by the first load of the folder and removed when its last instance is
// destroyed.
std::map<std::string, Sprite::Loaded_Sprite *> Sprite::loaded_sprites;

// The frames are sub-images cut from parent_image when the animation is loaded, and they are
// deleted before it.
Sprite::Animation::~Animation()
{
	for (Image *frame : frames) {
		delete frame;
	}
	delete parent_image;
}

// Pushes this watch onto the sprite's chain, with outer keeping the previous head, so nested
// watches form a stack.
Sprite::Destroy_Watch::Destroy_Watch(Sprite *sprite) : sprite(sprite), outer(sprite->watch)
{
	sprite->watch = this;
}

// Pops itself only while the sprite lives; once gone is set, sprite points at freed memory and
// must not be touched.
Sprite::Destroy_Watch::~Destroy_Watch()
{
	if (!gone) {
		sprite->watch = outer;
	}
}

// Every live watch is marked gone first, so a set_animation whose callback destroyed this sprite
// can see it before touching its members.
Sprite::~Sprite()
{
	for (Destroy_Watch *w = watch; w; w = w->outer) {
		w->gone = true;
	}
	for (auto &entry : instance->animations) {
		delete entry.second;
	}
	// Takes this instance out of its folder's list; when the list empties, the folder entry is
	// freed and erased, which is what update_loaded_sprite checks for after each callback.
	auto found = loaded_sprites.find(directory);
	if (found != loaded_sprites.end()) {
		std::vector<Instance *> &instances = found->second->instances;
		instances.erase(std::remove(instances.begin(), instances.end(), instance), instances.end());
		if (instances.empty()) {
			delete found->second;
			loaded_sprites.erase(found);
		}
	}
	// Deleted last, because the erase above compares against this pointer.
	delete instance;
}

void Sprite::static_start()
{
	loaded_sprites.clear();
}

// Names are copied first because a callback can erase map entries and invalidate iterators; each
// name is looked up again, and any folder that has gone is skipped.
void Sprite::update_all()
{
	std::vector<std::string> names;
	for (auto &entry : loaded_sprites) {
		names.push_back(entry.first);
	}
	for (const std::string &name : names) {
		auto live = loaded_sprites.find(name);
		if (live != loaded_sprites.end()) {
			update_loaded_sprite(name, live->second);
		}
	}
}

void Sprite::update_loaded_sprite(std::string directory, Loaded_Sprite *loaded)
{
	// Milliseconds per logic tick, with the rate clamped to at least 1 so there is no division by
	// zero; at 60 ticks per second the integer division gives 16.
	unsigned int step = 1000u / unsigned(std::max(1, quarn::logic_rate));
	// Remembers which folder entry this walk started on, so a replacement entry made during a
	// callback can be detected.
	uint64_t walked = loaded->serial;
	size_t i = 0;
	while (i < loaded->instances.size()) {
		Instance *instance = loaded->instances[i];
		i++;
		if (!instance->started) {
			continue;
		}
		instance->elapsed += step;
		// Without a callback, elapsed keeps growing; looping is applied later, by the modulo in
		// get_current_frame.
		if (!instance->callback) {
			continue;
		}
		// With no current animation the length is 0, so a callback fires on the first tick.
		unsigned int length = instance->current ? instance->current->length : 0;
		if (instance->elapsed < length) {
			continue;
		}
		// The callback is copied and cleared before the call, so it fires once and can install a
		// new callback through set_animation; elapsed wraps, so with length 300 an elapsed of 310
		// becomes 10.
		Callback callback = instance->callback;
		void *data = instance->callback_data;
		uint64_t done = instance->serial;
		instance->callback = nullptr;
		instance->elapsed = length ? instance->elapsed % length : 0;
		callback(data);

		// The callback may have destroyed any sprite, this one included, or
		// replaced the folder's entry by a new one: nothing read before it
		// is trusted. The list stays in registration order, so the walk goes
		// on with the first instance registered after the one just done.
		auto live = loaded_sprites.find(directory);
		if (live == loaded_sprites.end() || live->second->serial != walked) {
			return;
		}
		loaded = live->second;
		std::vector<Instance *> &instances = loaded->instances;
		// Serials come from an increasing counter and instances are appended as they load, so the
		// list is sorted by serial; upper_bound finds the next instance even if the one just done
		// was removed.
		i = size_t(std::upper_bound(instances.begin(), instances.end(), done,
			[](uint64_t serial, const Instance *other) { return serial < other->serial; }) - instances.begin());
	}
}

// Advances every instance of this sprite's folder, not only this one.
void Sprite::update()
{
	auto live = loaded_sprites.find(directory);
	if (live != loaded_sprites.end()) {
		update_loaded_sprite(directory, live->second);
	}
}

bool Sprite::set_animation(std::string name, Callback callback, void *data)
{
	// A pending callback is fired before being replaced, and is cleared first so it cannot fire
	// again; if it destroyed this sprite, the method returns false without touching any member.
	if (instance->callback) {
		Callback pending = instance->callback;
		void *pending_data = instance->callback_data;
		instance->callback = nullptr;
		Destroy_Watch destroyed(this);
		pending(pending_data);
		if (destroyed.gone) {
			return false;
		}
	}
	// The new callback is stored even when the name is unknown and false is returned below.
	instance->callback = callback;
	instance->callback_data = data;
	auto found = instance->animations.find(name);
	if (found == instance->animations.end()) {
		return false;
	}
	// previous_animation changes only on a real change of name, so restarting the same animation
	// keeps it.
	if (name != instance->current_animation) {
		previous_animation = instance->current_animation;
		instance->current_animation = name;
	}
	Animation *animation = found->second;
	instance->current = animation;
	instance->elapsed = 0;
	instance->started = true;
	// With rand_start, playback begins at a random point in [0, length).
	if (animation->rand_start && animation->length > 0) {
		instance->elapsed = util::rand() % animation->length;
	}
	return true;
}

bool Sprite::set_animation_lazy(std::string name)
{
	// The same name leaves the clock and the callback untouched.
	if (name == instance->current_animation) {
		return true;
	}
	return set_animation(name, nullptr, nullptr);
}

std::string Sprite::get_animation()
{
	return instance->current_animation;
}

Sprite::Animation *Sprite::get_animation(const std::string &name)
{
	auto found = instance->animations.find(name);
	return found == instance->animations.end() ? nullptr : found->second;
}

std::string Sprite::get_previous_animation()
{
	return previous_animation;
}

void Sprite::start()
{
	instance->started = true;
}

void Sprite::stop()
{
	instance->started = false;
}

bool Sprite::is_started()
{
	return instance->started;
}

void Sprite::reset()
{
	instance->elapsed = 0;
}

unsigned int Sprite::get_elapsed()
{
	return instance->elapsed;
}

void Sprite::set_reverse(bool reverse)
{
	this->reverse = reverse;
}

bool Sprite::is_reversed()
{
	return reverse;
}

// Copies the clock; with animation set, it also copies the name and looks it up in this sprite's
// own map, so current becomes null if this sprite lacks that animation.
void Sprite::sync_with(Sprite *other, bool animation)
{
	instance->started = other->instance->started;
	instance->elapsed = other->instance->elapsed;
	if (animation) {
		instance->current_animation = other->instance->current_animation;
		instance->current = get_animation(instance->current_animation);
	}
}

void Sprite::get_filenames(std::string &json_filename, std::string &directory)
{
	json_filename = this->json_filename;
	directory = this->directory;
}

Image *Sprite::get_parent_image()
{
	Animation *animation = current();
	return animation ? animation->parent_image : nullptr;
}

unsigned int Sprite::get_length()
{
	Animation *animation = current();
	return animation ? animation->length : 0;
}

void Sprite::set_rand_start(bool rand_start)
{
	Animation *animation = current();
	if (animation) {
		animation->rand_start = rand_start;
	}
}

int Sprite::get_num_frames()
{
	Animation *animation = current();
	return animation ? int(animation->frames.size()) : 0;
}

Image *Sprite::get_image(int frame)
{
	Animation *animation = current();
	if (!animation || frame < 0 || size_t(frame) >= animation->frames.size()) {
		return nullptr;
	}
	return animation->frames[size_t(frame)];
}

std::vector<unsigned int> Sprite::get_frame_times()
{
	Animation *animation = current();
	return animation ? animation->delays : std::vector<unsigned int>();
}

// When get_length gives 0, as it does with no current animation, any elapsed time counts as
// finished.
bool Sprite::is_finished()
{
	return instance->elapsed >= get_length();
}

// Subtracts each delay in turn; with delays {100,50,200}, elapsed 480 gives t=130, past frame 0
// (100) with 30 left, so frame 1; reversed, 130 < 200 gives frame 2.
int Sprite::get_current_frame()
{
	Animation *animation = current();
	if (!animation || animation->length == 0 || animation->delays.empty()) {
		return 0;
	}
	const std::vector<unsigned int> &delays = animation->delays;
	unsigned int t = instance->elapsed % animation->length;
	// The bounds only matter when the delays' sum overflowed the length.
	if (!reverse) {
		size_t frame = 0;
		while (frame + 1 < delays.size() && t >= delays[frame]) {
			t -= delays[frame];
			frame++;
		}
		return int(frame);
	}
	size_t frame = delays.size() - 1;
	while (frame > 0 && t >= delays[frame]) {
		t -= delays[frame];
		frame--;
	}
	return int(frame);
}

Image *Sprite::get_current_image()
{
	Animation *animation = current();
	if (!animation || animation->frames.empty()) {
		return nullptr;
	}
	// A non-looping animation holds its last frame once played through; without this the modulo
	// would wrap it back to the start.
	if (!animation->looping && instance->elapsed >= animation->length) {
		return animation->frames.back();
	}
	return animation->frames[size_t(get_current_frame())];
}

void Sprite::get_bounds(util::Point<int> &top_left, util::Point<int> &bottom_right)
{
	Animation *animation = current();
	// (-1,-1) is the same unset marker that measure skips.
	top_left = animation ? animation->bounds_top_left : util::Point<int>{-1, -1};
	bottom_right = animation ? animation->bounds_bottom_right : util::Point<int>{-1, -1};
}

} // namespace gfx
} // namespace qel
