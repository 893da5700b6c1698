#ifndef QEL_ASSETS_SPRITE_H
#define QEL_ASSETS_SPRITE_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "qel/core/types.h"

namespace qel {
namespace gfx {

class Image;

// A 2D animated image: named animations, each a run of sub-images of one
// sheet with a duration per frame, and a clock that picks the frame. The
// sprites of one folder are advanced together once per logic tick. Like the
// rest of the engine's objects, sprites belong to the main thread: the pool
// their records come from is not for two threads at once.
class Sprite {
public:
	typedef void (*Callback)(void *data);

	// On a cache line of its own: a frame choice reads its frames, delays,
	// length and looping together.
	struct alignas(64) Animation {
		Animation() = default;
		// Frees the frames, then the sheet they are cut from.
		~Animation();
		Animation(const Animation &) = delete;
		Animation &operator=(const Animation &) = delete;
		static void *operator new(size_t size);
		static void operator delete(void *block, size_t size);

		Image *parent_image = nullptr;
		std::vector<Image *> frames;
		std::vector<unsigned int> delays;
		unsigned int length = 0;
		bool rand_start = false;
		bool looping = true;
		util::Point<int> bounds_top_left = {-1, -1};
		util::Point<int> bounds_bottom_right = {-1, -1};
	};

	struct Instance {
		static void *operator new(size_t size);
		static void operator delete(void *block, size_t size);

		bool started = false;
		unsigned int elapsed = 0;
		// The animation current_animation names, or null: looked up once
		// per switch, not per frame; beside the clock, so that a tick and a
		// frame choice read one cache line of the instance.
		Animation *current = nullptr;
		std::string current_animation;
		Callback callback = nullptr;
		void *callback_data = nullptr;
		std::map<std::string, Animation *> animations;
		// Registration order, so a walk can find its place again after a
		// callback changed the list.
		uint64_t serial = 0;
	};

	struct Loaded_Sprite {
		std::vector<Instance *> instances; // in registration order
		uint64_t serial = 0; // tells a new entry of the same folder from the old one
	};

	static std::map<std::string, Loaded_Sprite *> loaded_sprites;

	// The folder of that name below "gfx/sprites/".
	explicit Sprite(const std::string &name);
	// The folder is prefixed unless absolute; json_filename is recorded only.
	Sprite(const std::string &json_filename, const std::string &directory, bool absolute);
	~Sprite();
	Sprite(const Sprite &) = delete;
	Sprite &operator=(const Sprite &) = delete;
	// A sprite, its instance and its animations come from one pool of
	// cache-line blocks in the order they are made, so the records of
	// sprites made in a row lie in a row for the walks over them.
	static void *operator new(size_t size);
	static void operator delete(void *block, size_t size);

	static void static_start();
	static void update_all();
	static void update_loaded_sprite(std::string directory, Loaded_Sprite *loaded);
	void update();

	// False when there is no such animation (the callback is stored anyway),
	// or when the pending callback destroyed this sprite.
	bool set_animation(std::string name, Callback callback = nullptr, void *data = nullptr);
	bool set_animation_lazy(std::string name);
	std::string get_animation();
	Animation *get_animation(const std::string &name);
	std::string get_previous_animation();

	void start();
	void stop();
	bool is_started();
	void reset();
	unsigned int get_elapsed();
	void set_reverse(bool reverse);
	bool is_reversed();
	// Copies the other's clock, and its animation's name with animation.
	void sync_with(Sprite *other, bool animation);
	void get_filenames(std::string &json_filename, std::string &directory);

	// The current animation's values; null, 0 or empty without one.
	Image *get_parent_image();
	unsigned int get_length();
	void set_rand_start(bool rand_start);
	int get_num_frames();
	// Null outside the frames.
	Image *get_image(int frame);
	std::vector<unsigned int> get_frame_times();
	bool is_finished();
	int get_current_frame();
	Image *get_current_image();
	void get_bounds(util::Point<int> &top_left, util::Point<int> &bottom_right);

private:
	// Set by the destructor in every call of this sprite that is running a
	// callback, so the call can tell that its sprite is gone.
	struct Destroy_Watch {
		explicit Destroy_Watch(Sprite *sprite);
		~Destroy_Watch();
		Sprite *sprite;
		Destroy_Watch *outer;
		bool gone = false;
	};

	void load(std::string json_filename, std::string directory, bool absolute);
	Animation *current() { return instance->current; }

	Instance *instance;
	std::string previous_animation;
	bool reverse = false;
	std::string json_filename;
	std::string directory;
	Destroy_Watch *watch = nullptr;
};

} // namespace gfx
} // namespace qel

#endif
