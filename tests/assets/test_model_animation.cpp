// The animation clock of loaded models, posing and skinning, and precalculation.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "model_fixtures.h"
#include "qel/assets/model.h"
#include "qel/core/quarn.h"

using namespace qel;
using gfx::Model;

namespace {

class ModelAnimation : public ::testing::Test {
protected:
	// A logic rate of 60 makes one update worth 1000 / 60 = 16 ms in integers. static_start clears
	// the tables so each test starts empty.
	void SetUp() override
	{
		saved_logic_rate = quarn::logic_rate;
		quarn::logic_rate = 60;
		Model::static_start();
	}

	void TearDown() override
	{
		quarn::logic_rate = saved_logic_rate;
		// Every model must have removed its table entry by the end of the test.
		EXPECT_TRUE(Model::loaded_models.empty());
	}

	// A set "S" whose first bone has that many identity frames, in a model
	// registered under the name.
	static Model *clocked_model(const std::string &name, int frames)
	{
		Model *model = new Model;
		add_set(model, "S", "B", frames);
		// Only models in loaded_models are advanced by update_all.
		Model::loaded_models[name] = model->instance;
		return model;
	}

	static Model::Bone *add_set(Model *model, const std::string &set_name, const std::string &bone_name, int frames)
	{
		// The reference creates the set on first use. A bone of the same name replaces the earlier
		// one in the set.
		Model::Animation *&set = model->instance->animations[set_name];
		if (!set) {
			set = new Model::Animation;
			set->name = set_name;
		}
		Model::Bone *bone = new Model::Bone;
		bone->name = bone_name;
		bone->frames.assign(size_t(frames), glm::mat4(1.0f));
		set->bones[bone_name] = bone;
		return bone;
	}

	static void update(int times)
	{
		for (int i = 0; i < times; i++) {
			Model::update_all();
		}
	}

	static void expect_position(const float *array, int vertex, glm::vec3 expected)
	{
		// A vertex takes 12 floats. The position comes first, floats 3 to 5 hold the normal, and
		// float 6 starts the texture coordinates.
		const float *p = array + vertex * 12;
		EXPECT_NEAR(p[0], expected.x, 1e-5) << "vertex " << vertex;
		EXPECT_NEAR(p[1], expected.y, 1e-5) << "vertex " << vertex;
		EXPECT_NEAR(p[2], expected.z, 1e-5) << "vertex " << vertex;
	}

	static void expect_no_nan(const float *array, int vertices)
	{
		for (int i = 0; i < vertices * 12; i++) {
			// ASSERT stops only this helper, not the test.
			ASSERT_FALSE(std::isnan(array[i])) << i;
		}
	}

	int saved_logic_rate = 60;
	test::Temp_Dir dir;
};

void count_call(void *data)
{
	*static_cast<int *>(data) += 1;
}

} // namespace

TEST_F(ModelAnimation, TheClockAdvancesOneLogicTickPerUpdate)
{
	for (int frames : {30, 4}) {
		std::unique_ptr<Model> model(clocked_model("m", frames));
		model->set_animation("S");
		model->start();
		update(10);
		// 10 updates at 16 ms give 160 ms. At 16 ms a frame that is frame 10 of 30, and 10 % 4 = 2
		// of 4.
		EXPECT_EQ(model->instance->elapsed, 160);
		EXPECT_EQ(model->get_current_frame(), 10 % frames);
		model->stop();
		update(1);
		EXPECT_EQ(model->instance->elapsed, 160) << "a stopped clock stands";
		model->reset();
		EXPECT_EQ(model->instance->elapsed, 0);
	}
	Model unregistered;
	add_set(&unregistered, "S", "B", 3);
	unregistered.set_animation("S");
	unregistered.start();
	update(3);
	EXPECT_EQ(unregistered.instance->elapsed, 0) << "only read models are in the table";
}

TEST_F(ModelAnimation, TheCallbackFiresOnceAtTheEndOfTheSet)
{
	std::unique_ptr<Model> model(clocked_model("m", 30));
	int calls = 0;
	model->set_animation("S", count_call, &calls);
	model->start();
	update(29);
	EXPECT_EQ(calls, 0);
	// 29 updates give 29 * 16 = 464 ms, just short of the 480 ms set length.
	EXPECT_EQ(model->instance->elapsed, 464);
	update(1);
	EXPECT_EQ(calls, 1) << "480 ms: 16 ms by 30 frames";
	// At the end of the set the clock returns to 0 and the callback is cleared before anything
	// else runs.
	EXPECT_EQ(model->instance->elapsed, 0);
	EXPECT_EQ(model->instance->callback, nullptr);
	update(60);
	EXPECT_EQ(calls, 1) << "one-shot";
	EXPECT_EQ(model->instance->elapsed, 960) << "without a callback the clock keeps counting";
}

TEST_F(ModelAnimation, StartAndSetAnimationNeedAnExistingSet)
{
	std::unique_ptr<Model> model(clocked_model("m", 3));
	model->start();
	// start does nothing while no set is current.
	EXPECT_FALSE(model->instance->started) << "no current set";
	EXPECT_EQ(model->get_current_frame(), 0);

	int calls = 0;
	model->set_animation("Nope", count_call, &calls);
	// An unknown name leaves the current set empty and stores no callback.
	EXPECT_EQ(model->get_current_animation(), "");
	EXPECT_EQ(model->instance->callback, nullptr);

	model->set_animation("S");
	model->instance->elapsed = 32;
	model->set_animation("S", count_call, &calls);
	EXPECT_EQ(model->instance->callback, count_call) << "the same set only takes the callback";
	// Setting the same set again keeps the running clock.
	EXPECT_EQ(model->instance->elapsed, 32);
	EXPECT_EQ(model->get_animation("Nope"), nullptr);
	EXPECT_EQ(model->instance->animations.count("Nope"), 0u) << "looking up adds nothing";

	model->instance->current_animation = "Gone";
	// If the current set's name has no set, the frame is -1.
	EXPECT_EQ(model->get_current_frame(), -1);
}

namespace {

struct Doomed {
	Model *self;
	Model *other;
};

void delete_both(void *data)
{
	Doomed *d = static_cast<Doomed *>(data);
	delete d->self;
	delete d->other;
}

} // namespace

// The callback deletes a and b while update_all is walking the table, and b has not been visited
// yet. The walk must survive this and end with both entries gone.
TEST_F(ModelAnimation, CallbacksMayDeleteModelsDuringTheWalk)
{
	Model *a = clocked_model("a", 1);
	Model *b = clocked_model("b", 1);
	Doomed doomed = {a, b};
	a->set_animation("S", delete_both, &doomed);
	a->start();
	b->set_animation("S");
	b->start();
	update(1);
	EXPECT_TRUE(Model::loaded_models.empty()) << "both entries left with their models";
}

TEST_F(ModelAnimation, DeletingAModelLeavesAnEntryTakenOver)
{
	test::write_file(dir / "m.x", test::skinned_model);
	Model *first = new Model(dir / "m.x", true);
	Model *second = new Model(dir / "m.x", true);
	// A second load of the same file takes over the table entry.
	EXPECT_EQ(Model::loaded_models[dir / "m.x"], second->instance);
	delete first;
	// Deleting the first model must not remove the entry that the second model now holds.
	EXPECT_EQ(Model::loaded_models[dir / "m.x"], second->instance);
	delete second;
	EXPECT_TRUE(Model::loaded_models.empty());
}

TEST_F(ModelAnimation, OddRatesAndEmptySetsNeverDivideByZero)
{
	// Rates below 1 tick as 1 (1000 ms a tick); above 1000 as 1000 (1 ms a
	// tick, so the 30 ms set ends in the second update and the clock goes on
	// from 2 ms: 2 + 68 * 16 = 1090 ms, tick 1090 of the 30).
	struct Case {
		int ticks_per_second;
		int frame;
		int calls;
	};
	// At 1 tick a second (0 and -5 included), 70 updates make 70 * 16 = 1120 ms. That is tick 1,
	// and the 30 s set never ends.
	for (const Case &c : {Case{0, 1, 0}, Case{-5, 1, 0}, Case{1, 1, 0}, Case{4800, 1090 % 30, 1}}) {
		const int ticks_per_second = c.ticks_per_second;
		SCOPED_TRACE(ticks_per_second);
		std::unique_ptr<Model> model(clocked_model("m", 30));
		model->instance->ticks_per_second = ticks_per_second;
		int calls = 0;
		model->set_animation("S", count_call, &calls);
		model->start();
		update(70);
		EXPECT_EQ(model->get_current_frame(), c.frame);
		EXPECT_EQ(calls, c.calls);

		std::unique_ptr<Model> skinned = test::read_model(dir, test::skinned_model);
		skinned->instance->ticks_per_second = ticks_per_second;
		skinned->set_animation("Walk");
		skinned->precalculate_animation("Walk", 60);
		EXPECT_EQ(skinned->get_animation("Walk")->precalculated, ticks_per_second < 120)
			<< "at 4800 no frame is left at 60 per second";
		ASSERT_NE(skinned->calc_frame("Walk", 5), nullptr);
		// The skinned mesh's arrays hold 9 vertices.
		expect_no_nan(skinned->calc_frame("Walk", 5), 9);
	}
	for (int rate : {0, -1, 100000}) {
		quarn::logic_rate = rate;
		std::unique_ptr<Model> model(clocked_model("m", 3));
		model->set_animation("S");
		model->start();
		update(1);
		// At 0 or -1 an update counts 1000 ms. At 100000, a tick is under a millisecond and counts
		// as 0.
		EXPECT_EQ(model->instance->elapsed, rate > 1000 ? 0 : 1000) << rate;
	}
	// The rate is restored so the rest of the test runs at 16 ms an update.
	quarn::logic_rate = 60;

	// No frames: the set's length is 0, the callback fires at once.
	std::unique_ptr<Model> empty(clocked_model("m", 0));
	int calls = 0;
	empty->set_animation("S", count_call, &calls);
	empty->start();
	update(1);
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(empty->instance->elapsed, 0);
	EXPECT_EQ(empty->get_current_frame(), 0);

	// No bones at all: the clock runs, nothing fires.
	Model::destroy(empty->get_animation("S"));
	empty->instance->animations["S"] = new Model::Animation;
	empty->set_animation("S", count_call, &calls);
	update(1);
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(empty->get_current_frame(), 0);
	empty->precalculate_animation("S", 60);
	EXPECT_FALSE(empty->get_animation("S")->precalculated);
	EXPECT_EQ(empty->calc_frame("S", 3), nullptr) << "a model without frames has no mesh";
}

TEST_F(ModelAnimation, TheClockWrapsAtAMultipleOfTheSetLength)
{
	std::unique_ptr<Model> model(clocked_model("m", 30));
	model->set_animation("S");
	model->start();
	int near_end = INT_MAX - 5;
	model->instance->elapsed = near_end;
	update(1);
	// Near INT_MAX, adding 16 would overflow, so elapsed must wrap to below one set length (480
	// ms) plus a tick.
	EXPECT_LT(model->instance->elapsed, 480 + 16);
	EXPECT_EQ(model->get_current_frame(), int(((int64_t(near_end) + 16) / 16) % 30)) << "the frame runs on";
}

TEST_F(ModelAnimation, RestPoseAndSkinning)
{
	std::unique_ptr<Model> model = test::read_model(dir, test::skinned_model);
	Model::Node *mesh = model->mesh_node();
	ASSERT_EQ(mesh->name, "Model");

	// The rest pose: moved by the root's transform.
	float *rest = model->calc_frame("", 0);
	EXPECT_EQ(rest, mesh->animated_vertices);
	// Vertex 1 at (1, 0, 0) moves by the root's 10 along x.
	expect_position(rest, 1, {11, 0, 0});
	expect_position(rest, 8, {10.5f, 0.5f, 2});

	// Tick 0 of "Walk" is the identity; weights are normalised, so 0.25
	// places vertex 0 where it was; vertex 3 (corner 5) has no weight.
	model->set_animation("Walk");
	float *posed = model->calc_frame("Walk", 0);
	expect_position(posed, 0, {10, 0, 0});
	expect_position(posed, 5, {10, 1, 0});

	// Tick 1: T(1,2,3), a half turn about x, scale 2.
	posed = model->calc_frame("Walk", 1);
	expect_no_nan(posed, 9);
	// Tick 1 with vertex 0 at the origin: scaling and turning leave it there, the translation
	// gives (1, 2, 3), and the root adds 10.
	expect_position(posed, 0, {11, 2, 3});
	// Vertex 1 at (1, 0, 0) scales to (2, 0, 0), the half turn about x keeps it there, and
	// translating plus the root gives (13, 2, 3).
	expect_position(posed, 1, {13, 2, 3});
	expect_position(posed, 5, {10, 1, 0}); // no bone weighs it: the bind pose
	// Vertex 8 at (0.5, 0.5, 2) scales to (1, 1, 4), turns to (1, -1, -4), translates to (2, 1,
	// -1) and adds the root's 10.
	expect_position(posed, 8, {12, 1, -1});
	EXPECT_NEAR(posed[5], -1.0f, 1e-6) << "the normal (0, 0, 1) turns and is normalised";
	EXPECT_NEAR(posed[8 * 12 + 4], -1.0f, 1e-6);
	EXPECT_FLOAT_EQ(posed[6], mesh->vertices[6]) << "texture coordinates stay";

	// The matrix form, and a tick beyond the frames of a shorter bone.
	model->set_animation("Jump");
	// The matrix key for tick 2 translates by (0, 9, 0).
	expect_position(model->calc_frame("Jump", 2), 1, {11, 9, 0});
	add_set(model.get(), "Jump", "A", 5);
	// Bone "A" lengthens the set to 5 frames. At tick 4, Bone01 has run out of its 3 frames and
	// holds its last one.
	expect_position(model->calc_frame("Jump", 4), 1, {11, 9, 0});
	// A negative tick gives the first frame, the identity.
	expect_position(model->calc_frame("Jump", -3), 1, {11, 0, 0});

	test::Stdout_Capture capture;
	// An unknown set logs a message and returns null.
	EXPECT_EQ(model->calc_frame("Nope", 0), nullptr);
	EXPECT_NE(capture.stop().find("Animation Nope not found in model!"), std::string::npos);
}

TEST_F(ModelAnimation, WithoutSetsTheMeshStaysAsLoaded)
{
	std::unique_ptr<Model> model = test::read_model(dir, test::x_header +
		"Frame Root { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1;; }\n"
		"Mesh { 3; 1;0;0;, 0;1;0;, 0;0;1;; 1; 3;0,1,2;; } }\n");
	// Without sets, the rest pose returns the vertices as stored, with vertex 0 at (1, 0, 0) and
	// not moved by the root's 5 along x.
	expect_position(model->calc_frame("", 0), 0, {1, 0, 0});
	// A model with no mesh has nothing to pose.
	Model empty;
	EXPECT_EQ(empty.calc_frame("", 0), nullptr);
	EXPECT_EQ(empty.get_current_frame(), 0);
}

TEST_F(ModelAnimation, PrecalculationKeepsOneArrayPerFrameAtItsRate)
{
	std::unique_ptr<Model> model = test::read_model(dir, test::skinned_model);
	Model::Bone *slide = add_set(model.get(), "Slide", "Bone01", 6);
	for (int i = 0; i < 6; i++) {
		// Frame i of the bone translates by i along x.
		slide->frames[size_t(i)][3][0] = float(i);
	}
	model->set_animation("Walk");

	// Another set than the current one poses with its own bones.
	model->precalculate_animation("Slide", 30);
	std::vector<float *> &arrays = model->precalculated_frames["Slide"];
	// At 30 per second against the file's 60 ticks per second, every second frame is kept, so 6
	// frames give 3 arrays. Array k holds frame 2k, with vertex 1 at 11 + 2k.
	ASSERT_EQ(arrays.size(), 3u) << "6 frames at half the ticks per second";
	EXPECT_TRUE(model->get_animation("Slide")->precalculated);
	EXPECT_EQ(model->get_animation("Slide")->rate, 30);
	for (int k = 0; k < 3; k++) {
		EXPECT_EQ(model->calc_frame("Slide", 2 * k), arrays[size_t(k)]) << k;
		expect_position(arrays[size_t(k)], 1, {11.0f + 2 * k, 0, 0});
		expect_no_nan(arrays[size_t(k)], 9);
	}
	// Ticks past the end give the last array.
	EXPECT_EQ(model->calc_frame("Slide", 1000), arrays[2]) << "clamped";
	// Precalculating another set binds that set's bones for the work and puts the current set's
	// bones back afterwards.
	EXPECT_EQ(model->mesh_node()->influences[1].bones[0], model->get_animation("Walk")->bones["Bone01"])
		<< "the current set's bones are back";
	expect_position(model->calc_frame("Walk", 1), 1, {13, 2, 3});

	model->precalculate_animation("Walk", 0);
	model->precalculate_animation("Walk", -4);
	// A rate of 0 or below precalculates nothing.
	EXPECT_FALSE(model->get_animation("Walk")->precalculated);
	EXPECT_EQ(model->precalculated_frames.count("Walk"), 0u);

	int calls = 0;
	model->set_animation("Walk", count_call, &calls);
	// precalculate_animations passes each set through set_animation in name order. That leaves the
	// last set current and clears the callback.
	model->precalculate_animations(60);
	EXPECT_EQ(model->get_current_animation(), "Walk") << "the last set in name order";
	EXPECT_EQ(model->instance->callback, nullptr);
	EXPECT_EQ(model->precalculated_frames["Jump"].size(), 3u);
	EXPECT_EQ(model->precalculated_frames["Slide"].size(), 6u);
	// At 60 per second every frame is kept: Jump has 3, Slide 6 and Walk 2.
	EXPECT_EQ(model->precalculated_frames["Walk"].size(), 2u);
	expect_position(model->calc_frame("Jump", 2), 1, {11, 9, 0});
}
