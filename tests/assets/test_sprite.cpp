// Sprite clocks: frame choice, ticks, end callbacks and the walk over the
// sprites of a folder while callbacks destroy and create sprites.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "assets_fixture.h"
#include "qel/core/mt19937ar.h"
#include "sprite_folders.h"

using namespace qel;
using gfx::Image;
using gfx::Sprite;

namespace {

// "walk" (delays 100, 100, 200) and "tick" (one frame of 16 ms) in the
// folders "a" and "b".
class Sprites : public test::Assets_Test {
protected:
	void SetUp() override
	{
		Assets_Test::SetUp();
		std::string sheet = test::tga_file(test::sprite_sheet());
		// Walk's frames add to 400 ms, tick's single frame to 16 and odd's to 130; folder a lists
		// all three and b only walk and tick, all from the same files and sheet.
		std::vector<test::Zok_Member> files = {
			{"walk.json", test::frames_json({{0, 0, 2, 2, 100}, {2, 0, 2, 2, 100}, {4, 0, 2, 2, 200}})},
			{"walk.tga", sheet},
			{"tick.csv", test::frames_csv({{0, 0, 2, 2, 16}})},
			{"tick.tga", sheet},
			{"odd.csv", test::frames_csv({{0, 0, 2, 2, 130}})},
			{"odd.tga", sheet}};
		// The served data lives in a member so TearDown can drop it before the base fixture tears
		// down.
		data.reset(new test::Served_Data(test::join(test::sprite_folder("a", "[walk, tick, odd]", files),
			test::sprite_folder("b", "[walk, tick]", files))));
	}

	void TearDown() override
	{
		data.reset();
		Assets_Test::TearDown();
	}

	// The sprite's clock at ms, counted in ticks of 1 ms.
	static void clock_at(Sprite &sprite, unsigned int ms)
	{
		int rate = quarn::logic_rate;
		// At 1000 ticks a second each update adds 1 ms, so ms updates after reset put the clock at
		// exactly ms; the old rate comes back for the rest of the test.
		quarn::logic_rate = 1000;
		sprite.reset();
		for (unsigned int i = 0; i < ms; i++) {
			sprite.update();
		}
		quarn::logic_rate = rate;
	}

	std::unique_ptr<test::Served_Data> data;
};

void count(void *data)
{
	++*static_cast<int *>(data);
}

// What the walk's callbacks act on.
struct Scene {
	std::vector<Sprite *> sprites;
	int victim = 0;
	bool respawn = false;
	Sprite *spawned = nullptr;
};

void destroy_victim(void *data)
{
	Scene *scene = static_cast<Scene *>(data);
	// The slot is nulled after delete so the checks see the victim gone and the cleanup loop
	// deletes nullptr, which does nothing.
	delete scene->sprites[size_t(scene->victim)];
	scene->sprites[size_t(scene->victim)] = nullptr;
	if (scene->respawn) {
		// The new sprite joins folder a while update_all is still walking.
		scene->spawned = new Sprite("a");
	}
}

} // namespace

TEST_F(Sprites, FramesFollowTheClockInBothDirections)
{
	Sprite sprite("a");
	struct Case {
		unsigned int ms;
		int forward, reverse;
	} cases[] = {{0, 0, 2}, {99, 0, 2}, {100, 1, 2}, {199, 1, 2}, {200, 2, 1}, {300, 2, 0}, {399, 2, 0},
		{400, 0, 2}, {500, 1, 2}};
	for (const Case &c : cases) {
		clock_at(sprite, c.ms);
		ASSERT_EQ(sprite.get_elapsed(), c.ms);
		sprite.set_reverse(false);
		EXPECT_EQ(sprite.get_current_frame(), c.forward) << c.ms;
		EXPECT_EQ(sprite.get_current_image(), sprite.get_image(c.forward)) << c.ms;
		sprite.set_reverse(true);
		EXPECT_TRUE(sprite.is_reversed());
		EXPECT_EQ(sprite.get_current_frame(), c.reverse) << c.ms << " reversed";
	}
}

TEST_F(Sprites, SixtyTicksASecondAdvanceSixteenMillisecondsATick)
{
	Sprite sprite("a");
	// 24 ticks of 16 ms give 384, short of walk's 400; the 25th reaches 400 and finishes it.
	for (int i = 0; i < 24; i++) {
		Sprite::update_all();
	}
	EXPECT_EQ(sprite.get_elapsed(), 384u);
	EXPECT_FALSE(sprite.is_finished());
	Sprite::update_all();
	EXPECT_EQ(sprite.get_elapsed(), 400u);
	EXPECT_TRUE(sprite.is_finished());
	EXPECT_EQ(sprite.get_current_frame(), 0) << "the frame choice wraps";

	// A rate below 1 counts as 1 tick a second.
	quarn::logic_rate = 0;
	sprite.reset();
	Sprite::update_all();
	// One tick at 1 a second is 1000 ms.
	EXPECT_EQ(sprite.get_elapsed(), 1000u);
}

TEST_F(Sprites, StoppedClocksHoldAndResetRewinds)
{
	Sprite sprite("a");
	sprite.stop();
	EXPECT_FALSE(sprite.is_started());
	Sprite::update_all();
	EXPECT_EQ(sprite.get_elapsed(), 0u);
	sprite.start();
	Sprite::update_all();
	EXPECT_EQ(sprite.get_elapsed(), 16u);
	sprite.reset();
	EXPECT_EQ(sprite.get_elapsed(), 0u);
}

TEST_F(Sprites, AnEndCallbackFiresOnceAndTheClockKeepsTheRemainder)
{
	Sprite sprite("a");
	int calls = 0;
	// With an end callback set, the tick that reaches 400 calls it and takes 400 off the clock,
	// leaving 0.
	ASSERT_TRUE(sprite.set_animation("walk", count, &calls));
	for (int i = 0; i < 24; i++) {
		sprite.update();
	}
	EXPECT_EQ(calls, 0);
	sprite.update();
	EXPECT_EQ(calls, 1) << "on the tick that reaches 400";
	EXPECT_EQ(sprite.get_elapsed(), 0u);

	ASSERT_TRUE(sprite.set_animation("odd", count, &calls));
	// Nine ticks give 144 ms, past odd's 130: the callback runs and 14 ms remain.
	for (int i = 0; i < 9; i++) {
		sprite.update();
	}
	EXPECT_EQ(calls, 2);
	EXPECT_EQ(sprite.get_elapsed(), 144u - 130u);
	// Fifty more ticks pass several more ends of odd, yet the callback does not run again.
	for (int i = 0; i < 50; i++) {
		sprite.update();
	}
	EXPECT_EQ(calls, 2) << "once";
}

TEST_F(Sprites, SpritesOfOneFolderShareTheirEntryAndTick)
{
	Sprite first("a"), second("a"), other("b");
	ASSERT_EQ(Sprite::loaded_sprites.size(), 2u);
	EXPECT_EQ(Sprite::loaded_sprites["gfx/sprites/a"]->instances.size(), 2u);
	// Updating one sprite ticks every instance of its folder entry, so second moves with first
	// while other, in folder b, does not.
	first.update();
	EXPECT_EQ(first.get_elapsed(), 16u);
	EXPECT_EQ(second.get_elapsed(), 16u);
	EXPECT_EQ(other.get_elapsed(), 0u);
	Sprite::update_all();
	EXPECT_EQ(second.get_elapsed(), 32u);
	EXPECT_EQ(other.get_elapsed(), 16u);
	{
		// Destroying a sprite takes it out of its entry's instances.
		Sprite gone("b");
	}
	EXPECT_EQ(Sprite::loaded_sprites["gfx/sprites/b"]->instances.size(), 1u);
}

TEST_F(Sprites, SetAnimationFiresThePendingCallbackAndRestarts)
{
	Sprite sprite("a");
	int calls = 0;
	Sprite::update_all();
	// No callback was set, so switching away from walk only rewinds the clock and records walk as
	// the previous name.
	EXPECT_TRUE(sprite.set_animation("tick", count, &calls));
	EXPECT_EQ(sprite.get_animation(), "tick");
	EXPECT_EQ(sprite.get_previous_animation(), "walk");
	EXPECT_EQ(sprite.get_elapsed(), 0u);

	// A name the sprite lacks: false, but the pending callback has run and
	// the new one is stored.
	int other_calls = 0;
	EXPECT_FALSE(sprite.set_animation("swim", count, &other_calls));
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(sprite.get_animation(), "tick");
	// The same name again runs the callback stored by the failed call and restarts without
	// touching the previous name.
	EXPECT_TRUE(sprite.set_animation("tick"));
	EXPECT_EQ(other_calls, 1);
	EXPECT_EQ(sprite.get_previous_animation(), "walk") << "the same name restarts only";

	sprite.stop();
	Sprite::update_all();
	EXPECT_TRUE(sprite.set_animation_lazy("tick"));
	EXPECT_FALSE(sprite.is_started()) << "lazy does nothing for the current name";
	// A different name starts the stopped sprite; a name the sprite lacks answers false.
	EXPECT_TRUE(sprite.set_animation_lazy("walk"));
	EXPECT_TRUE(sprite.is_started());
	EXPECT_FALSE(sprite.set_animation_lazy("swim"));
}

TEST_F(Sprites, RandomStartsLoopingAndSync)
{
	Sprite sprite("a"), follower("a");
	sprite.set_rand_start(true);
	// The seed is set twice so the number drawn here is the one set_animation draws; 400 is walk's
	// length.
	util::srand(7);
	uint32_t expected = util::rand() % 400;
	util::srand(7);
	sprite.set_animation("walk");
	EXPECT_EQ(sprite.get_elapsed(), expected);

	follower.set_animation("tick");
	follower.stop();
	// Without the animation flag only the clock and the started state are copied; with it the
	// leader's animation comes too.
	follower.sync_with(&sprite, false);
	EXPECT_EQ(follower.get_elapsed(), expected);
	EXPECT_TRUE(follower.is_started());
	EXPECT_EQ(follower.get_animation(), "tick");
	follower.sync_with(&sprite, true);
	EXPECT_EQ(follower.get_animation(), "walk");

	sprite.get_animation("walk")->looping = false;
	// With looping off, 450 ms into a 400 ms animation stays on frame 2; turning looping back on
	// makes 450 wrap to 50, frame 0.
	clock_at(sprite, 450);
	EXPECT_EQ(sprite.get_current_image(), sprite.get_image(2)) << "held on the last frame";
	sprite.get_animation("walk")->looping = true;
	EXPECT_EQ(sprite.get_current_image(), sprite.get_image(0));
}

// Sprites come from blocks of one size; a derived class larger than a block
// still gets room for all of it.
TEST_F(Sprites, ADerivedSpriteLargerThanTheBlocksGetsAllItsRoom)
{
	struct Tagged : Sprite {
		Tagged() : Sprite("a") {}
		// The 512-byte tag makes the object larger than a block; filling it and then ticking both
		// sprites checks that neither overwrites the other.
		char tag[512];
	};
	std::unique_ptr<Tagged> tagged(new Tagged);
	std::unique_ptr<Sprite> next(new Sprite("a"));
	std::memset(tagged->tag, 7, sizeof tagged->tag);
	Sprite::update_all();
	EXPECT_EQ(tagged->get_elapsed(), 16u);
	EXPECT_EQ(next->get_elapsed(), 16u);
	EXPECT_EQ(next->get_animation(), "walk");
	EXPECT_EQ(tagged->tag[sizeof tagged->tag - 1], 7);
}

// The walk goes on with the next sprite, skipping nobody, whichever
// sprites a callback destroys.
TEST_F(Sprites, TheWalkSurvivesCallbacksThatDestroySprites)
{
	struct Case {
		const char *what;
		int caller, victim;
	} cases[] = {{"itself", 1, 1}, {"an earlier one", 1, 0}, {"a later one", 1, 2}, {"the first itself", 0, 0}};
	for (const Case &c : cases) {
		Scene scene;
		for (int i = 0; i < 3; i++) {
			scene.sprites.push_back(new Sprite("a"));
		}
		scene.victim = c.victim;
		// Tick's 16 ms end comes on the first update_all, so the caller's callback runs then and
		// its clock falls back to 0, while each surviving sprite shows 16.
		scene.sprites[size_t(c.caller)]->set_animation("tick", destroy_victim, &scene);
		Sprite::update_all();
		for (int i = 0; i < 3; i++) {
			if (i == c.victim) {
				EXPECT_EQ(scene.sprites[size_t(i)], nullptr);
				continue;
			}
			unsigned int expected = i == c.caller ? 0u : 16u;
			EXPECT_EQ(scene.sprites[size_t(i)]->get_elapsed(), expected) << c.what << ", sprite " << i;
		}
		for (Sprite *s : scene.sprites) {
			delete s;
		}
	}
}

TEST_F(Sprites, ACallbackThatReplacesTheFoldersLastSpriteEndsTheWalk)
{
	Scene scene;
	scene.sprites.push_back(new Sprite("a"));
	Sprite other("b");
	scene.respawn = true;
	// The only sprite of a is replaced during the walk; the new one is not ticked that round, and
	// folder b's sprite still is.
	scene.sprites[0]->set_animation("tick", destroy_victim, &scene);
	Sprite::update_all();
	ASSERT_NE(scene.spawned, nullptr);
	EXPECT_EQ(scene.spawned->get_elapsed(), 0u) << "the new entry is not the walk's";
	EXPECT_EQ(other.get_elapsed(), 16u) << "the next folder still ticks";
	delete scene.spawned;
}

TEST_F(Sprites, ACallbackThatDestroysAnotherFoldersLastSpriteSkipsThatFolder)
{
	Scene scene;
	scene.sprites.push_back(new Sprite("b"));
	Sprite caller("a");
	// Deleting b's only sprite removes b's entry from loaded_sprites while the walk is still in
	// folder a.
	caller.set_animation("tick", destroy_victim, &scene);
	Sprite::update_all();
	EXPECT_EQ(scene.sprites[0], nullptr);
	EXPECT_TRUE(Sprite::loaded_sprites.count("gfx/sprites/b") == 0);
}

TEST_F(Sprites, SetAnimationWhoseCallbackDestroysItsSpriteAnswersFalse)
{
	Scene scene;
	scene.sprites.push_back(new Sprite("a"));
	scene.sprites[0]->set_animation("tick", destroy_victim, &scene);
	// The pending tick callback runs inside set_animation and deletes the sprite, so the call
	// answers false and the folder entry is gone.
	EXPECT_FALSE(scene.sprites[0]->set_animation("walk"));
	EXPECT_EQ(scene.sprites[0], nullptr);
	EXPECT_TRUE(Sprite::loaded_sprites.empty());
}
