// Images and their textures through real OpenGL (Mesa behind SDL's offscreen
// driver), on a context of the test's own without multisampling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine_state.h"
#include "gfx/context.h"
#include "gfx/opengl/gl.h"
#include "images_support.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/gfx/gfx.h"
#include "qel/gfx/image.h"
#include "qel/gfx/shader.h"

using namespace qel;
using gfx::Image;
using gfx::Shader;
using test::Picture;
using test::Pixels;

namespace {

// Fetches a GL entry point through SDL by name and casts it to the function pointer type F. SDL
// gives a null pointer for a name it does not know.
template <typename F> F gl(const char *name)
{
	return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

// Fixture with a hidden 16 by 16 window and its own GL context without multisampling. The engine
// is switched to OpenGL with nearest filtering and no current shader, and Shader and Image are
// started on top of it.
class ImagesGL : public ::testing::Test {
	test::Engine_State engine_state;
	test::Image_Switches image_switches;

protected:
	void SetUp() override
	{
		ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
		// SDL reads these attributes when the window and context are created, so they must be set
		// before SDL_CreateWindow.
		SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
		SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
		window = SDL_CreateWindow("images", 0, 0, 16, 16, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
		ASSERT_NE(window, nullptr) << SDL_GetError();
		context = SDL_GL_CreateContext(window);
		ASSERT_NE(context, nullptr) << SDL_GetError();
		// An empty result is treated as success. The entry points must be loaded against the new
		// context before Shader and Image are started below.
		ASSERT_TRUE(gfx::internal::load_gl_entry_points().empty());
		quarn::opengl = true;
		quarn::linear_filtering = false;
		quarn::real_screen_size = {16, 16};
		quarn::current_shader = nullptr;
		Shader::static_start();
		Image::static_start();
	}

	void TearDown() override
	{
		EXPECT_TRUE(Image::loaded_images.empty());
		// Checks that no test left a framebuffer bound or a GL error pending. Reading glGetError
		// also clears the flag it reports.
		EXPECT_EQ(gfx::bound_fbo, 0u);
		EXPECT_EQ(gfx::glGetError_ptr(), static_cast<GLenum>(GL_NO_ERROR));
		quarn::current_shader = nullptr;
		// Teardown undoes setup in reverse order: entry points, then context, window and SDL.
		gfx::internal::clear_gl_entry_points();
		SDL_GL_DeleteContext(context);
		SDL_DestroyWindow(window);
		SDL_Quit();
	}

	// Reads the record's texture back and wraps its width times height times four bytes as Pixels
	// for comparison.
	static Pixels texture_of(Image &image)
	{
		util::Size<int> s = image.internal_data->size;
		return test::buffer_of(Image::read_texture(&image), size_t(s.w) * s.h * 4);
	}

	static bool is_texture(GLuint name)
	{
		return gl<decltype(&glIsTexture)>("glIsTexture")(name) == GL_TRUE;
	}

	// The array is seeded with -1 so that a query that writes nothing stays visible. Only the
	// first value is returned, which suits single-valued queries such as bindings.
	static GLint get_integer(GLenum what)
	{
		GLint value[4] = {-1, -1, -1, -1};
		gl<decltype(&glGetIntegerv)>("glGetIntegerv")(what, value);
		return value[0];
	}

	// Returns the message of the util::Error the constructor throws, or an empty string when
	// loading succeeds. Either way, an image that loads is destroyed at the end of the try block.
	static std::string load_error(const std::string &name, bool is_full_path = false)
	{
		try {
			Image image(name, is_full_path);
		}
		catch (util::Error &e) {
			return e.error_message;
		}
		return "";
	}

	test::Configuration configuration;
	SDL_Window *window = nullptr;
	SDL_GLContext context = nullptr;
};

// A 4 by 3 picture: opaque in column 1 of rows 1 and 2 (from the top),
// half transparent at (2, 2), fully transparent elsewhere.
Picture sparse()
{
	Picture p = {4, 3, Pixels(4 * 3 * 4, 0)};
	// Writes one pixel at row-major byte offset (y * 4 + x) * 4, with green fixed at 100 and blue
	// at 50. For example, (2, 2) lands at byte 40.
	auto set = [&](int x, int y, uint8_t r, uint8_t a) {
		uint8_t *q = &p.rgba[size_t(y * 4 + x) * 4];
		q[0] = r;
		q[1] = 100;
		q[2] = 50;
		q[3] = a;
	};
	set(1, 1, 200, 255);
	set(1, 2, 100, 255);
	set(2, 2, 250, 128);
	return p;
}

} // namespace

TEST_F(ImagesGL, FileImagesShareOneRecordByName)
{
	Picture p = test::asymmetric();
	test::Served_Data data({{"gfx/images/ui/x.png", test::png_file(p)}});

	// "ui/x.png" is looked up under "gfx/images/", while b gives the full path directly. All three
	// resolve to the same name, so they share one record with refcount 3.
	Image *a = new Image("ui/x.png");
	Image *b = new Image("gfx/images/ui/x.png", true, false);
	Image *c = new Image("ui/x.png");
	EXPECT_EQ(a->filename, "gfx/images/ui/x.png");
	ASSERT_EQ(Image::loaded_images.size(), 1u);
	Image::Internal *record = Image::loaded_images[0];
	EXPECT_EQ(a->internal_data, record);
	EXPECT_EQ(b->internal_data, record);
	EXPECT_EQ(c->internal_data, record);
	EXPECT_EQ(record->refcount, 3);
	EXPECT_EQ(b->size.w, 3);
	EXPECT_EQ(b->size.h, 2);
	EXPECT_TRUE(a->flipped);
	EXPECT_FALSE(a->batching);
	// With error_level 2 and log tags off, get_unfreed_count prints each record still loaded as a
	// bare line, which the capture compares exactly.
	quarn::error_level = 2;
	quarn::log_tags = false;
	test::Stdout_Capture capture;
	EXPECT_EQ(Image::get_unfreed_count(), 1);
	EXPECT_EQ(capture.stop(), "Unfreed: gfx/images/ui/x.png.\n");
	quarn::error_level = 1;

	// The texture name is taken before a and c are deleted, so it can be checked while b is still
	// the record's last holder.
	GLuint texture = a->get_opengl_texture();
	ASSERT_NE(texture, 0u);
	delete a;
	delete c;
	EXPECT_EQ(record->refcount, 1);
	EXPECT_TRUE(is_texture(texture)) << "still drawable through the last image";
	// The PNG comes back as premultiplied pixels with its rows bottom-up: the first row read back
	// is the picture's bottom row.
	EXPECT_EQ(texture_of(*b), test::premultiplied(test::bottom_up(p)));

	b->release();
	EXPECT_EQ(b->internal_data, nullptr);
	// After the first release, internal_data is null and the record and texture are gone. A second
	// release must then change nothing.
	b->release();
	EXPECT_TRUE(Image::loaded_images.empty());
	EXPECT_FALSE(is_texture(texture));
	EXPECT_EQ(Image::get_unfreed_count(), 0);
	// The destructor is still run on an image that was already released.
	delete b;
}

TEST_F(ImagesGL, RecordsStayInLoadOrderAndReloadGivesTheRecordBackOnce)
{
	Picture p = test::asymmetric();
	test::Served_Data data({{"gfx/images/a.png", test::png_file(p)}, {"gfx/images/b.png", test::png_file(p)},
		{"gfx/images/c.png", test::png_file(p)}});
	Image a("a.png"), b("b.png"), c("c.png");
	// Releasing b drops its record from the middle of loaded_images; the remaining records keep
	// their load order.
	b.release();
	ASSERT_EQ(Image::loaded_images.size(), 2u);
	EXPECT_EQ(Image::loaded_images[0]->filename, "gfx/images/a.png");
	EXPECT_EQ(Image::loaded_images[1]->filename, "gfx/images/c.png");

	// b's reload appends a new record, giving a, c, b. a's reload gives up its record first and
	// then appends a new one, giving c, b, a. A refcount of 1 shows that a holds the new record
	// alone.
	b.reload(false);
	a.reload(false);
	ASSERT_EQ(Image::loaded_images.size(), 3u);
	EXPECT_EQ(Image::loaded_images[2]->filename, "gfx/images/a.png") << "a's own record was given up first";
	EXPECT_EQ(a.internal_data->refcount, 1);

	// A render target has no file behind it, so reload leaves its record in place.
	Image target(util::Size<int>{2, 2});
	target.reload(false);
	EXPECT_NE(target.internal_data, nullptr) << "nothing to reload for other kinds";
}

TEST_F(ImagesGL, FilesThatCannotBeReadLeaveNoRecord)
{
	Picture p = test::asymmetric();
	std::string tga = test::tga_file(p);
	std::string bad_tga = tga;
	// In the TGA format, byte 2 of the header is the image type. Setting it to 3 gives a type this
	// loader rejects, as its message lists.
	bad_tga[2] = 3;
	test::Served_Data data({{"gfx/images/cut.png", test::png_file(p).substr(0, 40)},
		{"gfx/images/bad.tga", bad_tga}, {"gfx/images/ok.TgA", tga}, {"ab", tga},
		{"pn", test::png_file(p)}});

	// A missing file and a truncated PNG give the same read error. The bad TGA instead gives the
	// decoder's own message.
	EXPECT_EQ(load_error("missing.png"), "Load error: Could not read gfx/images/missing.png");
	EXPECT_EQ(load_error("missing.tga"), "Load error: Could not read gfx/images/missing.tga");
	EXPECT_EQ(load_error("cut.png"), "Load error: Could not read gfx/images/cut.png");
	EXPECT_EQ(load_error("bad.tga"), "Load error: can only handle image type 1, 2, 9 and 10");
	EXPECT_TRUE(Image::loaded_images.empty());

	// The kind is the last three letters in any case; shorter names are TGA.
	EXPECT_EQ(load_error("ok.TgA"), "");
	EXPECT_EQ(load_error("ab", true), "");
	EXPECT_NE(load_error("pn", true), "");
	// The images that loaded were destroyed inside load_error, and the failed ones left no record,
	// so the list is empty.
	EXPECT_TRUE(Image::loaded_images.empty());
}

TEST_F(ImagesGL, SubImageBoundsAreClippedToTheParent)
{
	test::Served_Data data({{"gfx/images/s.png", test::png_file(sparse())}});
	struct Case {
		bool keep;
		util::Point<int> offset;
		util::Size<int> size;
		util::Point<int> top_left, bottom_right;
	};
	// Without kept pixels, the bounds are the sub-image's rectangle clipped to the parent, in the
	// sub-image's coordinates. For example, offset (-2, -1) with size 3 by 2 overlaps only parent
	// pixel (0, 0), which is (2, 1) in the sub-image. With kept pixels, the bounds shrink to
	// non-transparent pixels. For example, offset (0, 1) with size 2 by 1 covers row 1, whose only
	// opaque pixel is column 1, giving (1, 0). (-1, -1) means there is nothing inside.
	const Case cases[] = {
		{false, {1, 1}, {2, 2}, {0, 0}, {1, 1}},
		{false, {3, 2}, {4, 4}, {0, 0}, {0, 0}},      // one pixel of it lies on the parent
		{false, {-2, -1}, {3, 2}, {2, 1}, {2, 1}},
		{false, {4, 0}, {2, 2}, {-1, -1}, {-1, -1}},  // wholly outside
		{true, {0, 0}, {4, 3}, {1, 1}, {2, 2}},
		{true, {2, 0}, {2, 2}, {-1, -1}, {-1, -1}},   // fully transparent
		{true, {0, 1}, {2, 1}, {1, 0}, {1, 0}},
		{true, {1, 1}, {8, 8}, {0, 0}, {1, 1}},
		{true, {-5, -5}, {7, 7}, {6, 6}, {6, 6}},
	};
	for (const Case &c : cases) {
		Image::keep_data = c.keep;
		// The parent is loaded afresh in each pass, after keep_data is set, so each case's flag
		// applies to that load.
		Image parent("s.png");
		Image sub(&parent, c.offset, c.size);
		util::Point<int> tl, br;
		sub.get_bounds(tl, br);
		std::string where = "keep " + std::to_string(c.keep) + " at " + std::to_string(c.offset.x) + "," +
			std::to_string(c.offset.y);
		EXPECT_EQ(tl.x, c.top_left.x) << where;
		EXPECT_EQ(tl.y, c.top_left.y) << where;
		EXPECT_EQ(br.x, c.bottom_right.x) << where;
		EXPECT_EQ(br.y, c.bottom_right.y) << where;
		EXPECT_TRUE(sub.is_sub_image());
		EXPECT_EQ(sub.get_root(), &parent);
		// Sub-images draw from their root's texture rather than making one of their own.
		EXPECT_EQ(sub.get_opengl_texture(), parent.get_opengl_texture());
		EXPECT_EQ(sub.internal_data->filename, "");
		// The sub-image's own filename is the placeholder text, while its record's filename stays
		// empty.
		EXPECT_EQ(sub.filename, "--NOT LOADED--");
		EXPECT_TRUE(sub.internal_data->alpha_present);
	}

	// A sub-image of a sub-image: root coordinates, the middle one's rectangle.
	Image::keep_data = true;
	Image parent("s.png");
	Image middle(&parent, {1, 1}, {2, 2});
	Image inner(&middle, {2, 0}, {3, 3});
	util::Point<int> tl, br;
	inner.get_bounds(tl, br);
	EXPECT_EQ(tl.x, 0);
	EXPECT_EQ(tl.y, 1);
	EXPECT_EQ(br.x, 0);
	EXPECT_EQ(br.y, 2);
	EXPECT_EQ(inner.get_root(), &parent);
	// set_bounds replaces the computed bounds, and get_bounds then returns exactly what was set.
	inner.set_bounds({5, 6}, {7, 8});
	inner.get_bounds(tl, br);
	EXPECT_EQ(tl.y, 6);
	EXPECT_EQ(br.x, 7);
}

TEST_F(ImagesGL, TransparencyIsAnsweredInsideKeptPixelsOnly)
{
	test::Served_Data data({{"gfx/images/s.png", test::png_file(sparse())}});
	// Without keep_data, no pixels are kept, so is_transparent answers false even on a fully
	// transparent pixel.
	Image unkept("s.png");
	EXPECT_FALSE(unkept.internal_data->is_transparent({0, 0}));
	unkept.release();

	Image::keep_data = true;
	Image image("s.png");
	Image::Internal *record = image.internal_data;
	// These points are in top-down picture coordinates. (2, 2) has alpha 128 and still counts as
	// not transparent; only alpha 0 answers true.
	EXPECT_TRUE(record->is_transparent({0, 0}));
	EXPECT_FALSE(record->is_transparent({1, 1}));
	EXPECT_FALSE(record->is_transparent({1, 2}));
	EXPECT_FALSE(record->is_transparent({2, 2}));
	EXPECT_TRUE(record->is_transparent({3, 2}));
	// Points outside the 4 by 3 picture, including a very large one, answer false rather than
	// true.
	for (util::Point<int> outside : {util::Point<int>{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {1 << 30, 1 << 30}}) {
		EXPECT_FALSE(record->is_transparent(outside)) << outside.x << "," << outside.y;
	}
	EXPECT_TRUE(record->alpha_present);
	util::Point<int> tl, br;
	image.get_bounds(tl, br);
	EXPECT_EQ(tl.x, 1);
	// Picture rows 1 and 2 (from the top) are stored as rows 1 and 0, because storage is
	// bottom-up. So y runs from 0 to 1 here.
	EXPECT_EQ(tl.y, 0) << "PNG bounds count stored rows";
	EXPECT_EQ(br.x, 2);
	EXPECT_EQ(br.y, 1);
}

TEST_F(ImagesGL, SurfacesAreCopiedAndPremultipliedInTheirOwnRowOrder)
{
	Picture p = test::asymmetric();
	// Rows wider than the pixels, as SDL_ttf's surfaces may be.
	const int pitch = 20;
	std::vector<uint8_t> memory(size_t(pitch) * 2, 0xee);
	for (int y = 0; y < 2; y++) {
		memcpy(&memory[size_t(y) * pitch], &p.rgba[size_t(y) * 12], 12);
	}
	std::vector<uint8_t> before = memory;
	// SDL_CreateRGBSurfaceWithFormatFrom wraps the caller's memory instead of copying it, so any
	// change Image made to the surface would show in memory.
	SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormatFrom(memory.data(), 3, 2, 32, pitch, SDL_PIXELFORMAT_RGBA32);
	ASSERT_NE(surface, nullptr);
	{
		Image image(surface);
		EXPECT_EQ(memory, before) << "the caller's surface is not changed";
		EXPECT_TRUE(image.flipped);
		EXPECT_EQ(image.size.w, 3);
		EXPECT_EQ(image.filename, "--NOT LOADED--");
		EXPECT_EQ(image.internal_data->filename, "--NOT LOADED--");
		EXPECT_TRUE(image.internal_data->alpha_present);
		// Surface rows come back in their own top-down order, unlike the PNG's bottom_up above,
		// with alpha premultiplied.
		EXPECT_EQ(texture_of(image), test::premultiplied(p.rgba));
	}
	SDL_FreeSurface(surface);

	// Other layouts are converted; opaque ones carry no alpha.
	SDL_Surface *rgb = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 24, SDL_PIXELFORMAT_RGB24);
	ASSERT_NE(rgb, nullptr);
	uint8_t *q = static_cast<uint8_t *>(rgb->pixels);
	const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
	memcpy(q, bytes, 6);
	{
		Image image(rgb);
		EXPECT_FALSE(image.internal_data->alpha_present);
		EXPECT_EQ(texture_of(image), (Pixels{1, 2, 3, 255, 4, 5, 6, 255}));
	}
	SDL_FreeSurface(rgb);
}

TEST_F(ImagesGL, PixelImagesKeepTheirPixelsOnRequest)
{
	Picture p = test::asymmetric();
	// The buffer is allocated with new[] because, with the third argument true, the image keeps
	// this very pointer as its data.
	unsigned char *taken = new unsigned char[24];
	memcpy(taken, p.rgba.data(), 24);
	{
		Image image(taken, {3, 2}, true);
		EXPECT_EQ(image.data, taken);
		EXPECT_TRUE(image.flipped);
		EXPECT_TRUE(image.internal_data->alpha_present);
		// Pixels handed in by the caller are not reported as loaded data.
		EXPECT_EQ(image.get_loaded_data(), nullptr);
		// The texture equals p.rgba byte for byte: pixel images are neither flipped nor
		// premultiplied on upload.
		EXPECT_EQ(texture_of(image), p.rgba);
	}
	// Every colour that is not fully transparent, in stored order.
	Image::dumping_colours = true;
	test::Stdout_Capture capture;
	Image dumped(p.rgba.data(), {3, 2}, false);
	// Six pixels give five lines, so one pixel of the picture is fully transparent and is skipped.
	EXPECT_EQ(capture.stop(), "rgb: 255 0 0\nrgb: 0 255 0\nrgb: 0 0 255\nrgb: 10 20 30\nrgb: 40 50 60\n");
	Image::dumping_colours = false;

	Pixels opaque(24, 255);
	// With the third argument false, the image keeps no pointer to the caller's pixels. Since all
	// are opaque, it records no alpha either.
	Image image(opaque.data(), {3, 2}, false);
	EXPECT_EQ(image.data, nullptr);
	EXPECT_FALSE(image.internal_data->alpha_present);

	// A size no texture can have: the error, and the pixels freed.
	unsigned char *lost = new unsigned char[4];
	try {
		Image bad(lost, {-1, 4}, true);
		ADD_FAILURE();
	}
	catch (util::Error &e) {
		EXPECT_EQ(e.error_message, "Image size -1x4 out of range");
	}
	// A 100000 by 100000 target is too large for the context, and the constructor reports it with
	// util::Error.
	EXPECT_THROW(Image(util::Size<int>{100000, 100000}), util::Error);
}

TEST_F(ImagesGL, AnIncompleteFramebufferIsUnboundAndLeavesNothing)
{
	// A framebuffer is left bound on purpose, so the failing construction must restore this
	// binding rather than binding 0.
	Image bound(util::Size<int>{2, 2});
	bound.set_target();
	try {
		Image empty(util::Size<int>{0, 0});
		ADD_FAILURE() << "a framebuffer without pixels is incomplete";
	}
	catch (util::Error &e) {
		EXPECT_EQ(e.error_message, "OpenGL error: Incomplete framebuffer!");
	}
	// Both the GL binding and the engine's own bound_fbo are back on bound's framebuffer.
	EXPECT_EQ(get_integer(GL_FRAMEBUFFER_BINDING), GLint(bound.internal_data->fbo));
	EXPECT_EQ(gfx::bound_fbo, bound.internal_data->fbo);
	bound.release_target();
}

TEST_F(ImagesGL, ReleasedImagesLeaveNoTextureUnitBehind)
{
	// The fragment shader has two samplers, so the same image can sit on several texture units at
	// once.
	Shader *shader = new Shader(
		Shader::load_opengl_vertex_shader("attribute vec3 in_position;\nvoid main() { gl_Position = vec4(in_position, 1.0); }\n",
			Shader::PRECISION_HIGH),
		Shader::load_opengl_fragment_shader(
			"uniform sampler2D tex;\nuniform sampler2D other;\n"
			"void main() { gl_FragColor = texture2D(tex, vec2(0.5)) + texture2D(other, vec2(0.5)); }\n",
			Shader::PRECISION_HIGH),
		true, true);
	quarn::current_shader = shader;
	shader->use();
	test::Served_Data data({{"gfx/images/x.png", test::png_file(test::asymmetric())}});

	Image *a = new Image("x.png");
	Image *b = new Image("x.png");
	Image *target = new Image(util::Size<int>{2, 2});
	Image *sub = new Image(target, {0, 0}, {1, 1});
	shader->set_texture("tex", a, 0);
	shader->set_texture("other", a, 2);
	// sub is set on unit 3, but the unit records its root, target, as the assertion below shows.
	shader->set_texture("tex", sub, 3);
	auto &bound = Shader::bound_images;

	// The record lives on through b, but no unit may keep a.
	delete a;
	EXPECT_EQ(bound[0].second, nullptr);
	EXPECT_EQ(bound[2].second, nullptr);
	EXPECT_EQ(bound[0].first, "tex");
	EXPECT_EQ(Shader::opengl_texture0, 0u);
	EXPECT_EQ(bound[3].second, target) << "units hold the root image";

	shader->set_texture("tex", b, 0);
	shader->set_texture("other", b, 1);
	delete b;
	EXPECT_EQ(bound[0].second, nullptr);
	EXPECT_EQ(bound[1].second, nullptr);
	// Unit 1 held b. After b is deleted, GL reports no texture bound on that unit.
	gfx::glActiveTexture_ptr(GL_TEXTURE1);
	EXPECT_EQ(get_integer(GL_TEXTURE_BINDING_2D), 0);

	// Deleting sub leaves unit 3 alone, because the unit holds target. Only deleting target clears
	// it.
	delete sub;
	EXPECT_EQ(bound[3].second, target);
	delete target;
	EXPECT_EQ(bound[3].second, nullptr);

	// A texture once on unit 0 is not brought back after it is gone.
	Image *c = new Image(util::Size<int>{2, 2});
	shader->set_texture("tex", c, 0);
	// Clearing bound_images leaves opengl_texture0 as the only remembrance of c, and deleting c
	// must reset it too.
	bound.clear();
	GLuint name = c->get_opengl_texture();
	delete c;
	EXPECT_EQ(Shader::opengl_texture0, 0u);
	Image d(util::Size<int>{2, 2});
	// GL may hand the freed name to d. The check passes if the name is gone or now belongs to d's
	// texture.
	EXPECT_FALSE(is_texture(name) && name != d.get_opengl_texture());
	d.release();
	delete shader;
}

TEST_F(ImagesGL, SavedImagesReadBackAsTheSamePixels)
{
	test::Temp_Dir dir;
	Picture p = test::asymmetric();
	test::Served_Data data({{"gfx/images/x.png", test::png_file(p)}, {"gfx/images/x.tga", test::tga_file(p)}});
	Image unkept("x.png");
	// Without kept pixels there is nothing to write, so save returns false and creates no file.
	EXPECT_FALSE(unkept.save(dir / "none.png"));
	EXPECT_FALSE(test::file_exists(dir / "none.png"));
	unkept.release();

	Image::keep_data = true;
	for (const char *source : {"x.png", "x.tga"}) {
		Image original(source);
		Pixels kept(original.get_loaded_data(), original.get_loaded_data() + 24);
		for (const char *name : {"a.png", "a.tga"}) {
			ASSERT_TRUE(original.save(dir / name)) << name;
			Image copy(dir / name, false, true);
			// 24 bytes are the whole 3 by 2 RGBA picture, compared through both the PNG and the
			// TGA writer.
			EXPECT_EQ(Pixels(copy.get_loaded_data(), copy.get_loaded_data() + 24), kept) << source << " as " << name;
		}
		// Any name that contains ".png" is written as PNG.
		ASSERT_TRUE(original.save(dir / "a.png.tga"));
		// Bytes 1 to 3 of every PNG file spell "PNG" in its signature.
		EXPECT_EQ(test::read_file(dir / "a.png.tga").substr(1, 3), "PNG");
	}

	// TGA pixels read without premultiplying are saved as they are.
	Image::premultiply_alpha = false;
	Image straight("x.tga");
	ASSERT_TRUE(straight.save(dir / "s.tga"));
	Image copy(dir / "s.tga", false, true);
	EXPECT_EQ(Pixels(copy.get_loaded_data(), copy.get_loaded_data() + 24), test::bottom_up(p));
	Image::premultiply_alpha = true;
}

// A new target is cleared whole, whatever the scissor and the colour
// writes; both are as they were afterwards.
TEST_F(ImagesGL, ANewTargetIsClearedWholeAndTheStatesArePutBack)
{
	// A 1 by 1 scissor, a partial colour mask and a white clear colour are set up to show that
	// making a target ignores all three.
	gfx::glEnable_ptr(GL_SCISSOR_TEST);
	gfx::glScissor_ptr(0, 0, 1, 1);
	gfx::glColorMask_ptr(GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
	gfx::glClearColor_ptr(1.0f, 1.0f, 1.0f, 1.0f);
	Image target(util::Size<int>{3, 2});
	// All 24 bytes are zero: the whole 3 by 2 texture was cleared to transparent black despite the
	// scissor and the mask.
	EXPECT_EQ(texture_of(target), Pixels(24, 0));
	EXPECT_EQ(get_integer(GL_SCISSOR_TEST), GL_TRUE);
	GLboolean mask[4] = {};
	gl<decltype(&glGetBooleanv)>("glGetBooleanv")(GL_COLOR_WRITEMASK, mask);
	EXPECT_EQ(mask[0], GL_FALSE);
	EXPECT_EQ(mask[1], GL_TRUE);
	EXPECT_EQ(mask[2], GL_FALSE);
	EXPECT_EQ(mask[3], GL_TRUE);
	// The default framebuffer is bound again after the target is made.
	EXPECT_EQ(get_integer(GL_FRAMEBUFFER_BINDING), 0);
	gfx::glColorMask_ptr(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
	gfx::glDisable_ptr(GL_SCISSOR_TEST);
}

TEST(ImageSettings, AreBoundToTheirKeys)
{
	// Only two keys are given. static_start binds Image's settings to the configuration, and the
	// rest keep their defaults, as checked below.
	test::Configuration configuration("{\"quarn\": {\"gfx\": {\"image\": {\"keep_data\": true, \"save_rle\": false}}}}");
	Image::static_start();
	EXPECT_TRUE(Image::keep_data);
	EXPECT_FALSE(Image::save_rle);
	// The writer reads the bound setting: an uncompressed colour-mapped file.
	test::Temp_Dir dir;
	const unsigned char clear[4] = {0, 0, 0, 0};
	ASSERT_TRUE(gfx::save_tga(dir / "r.tga", clear, {1, 1}, false));
	// In the TGA format, byte 2 is the image type. Type 1 is uncompressed colour-mapped, so with
	// save_rle false the writer chose no run-length type.
	EXPECT_EQ(test::read_file(dir / "r.tga")[2], 1) << "the writer's own setting";
	EXPECT_TRUE(Image::premultiply_alpha);
	EXPECT_TRUE(Image::create_depth_buffer);
	EXPECT_FALSE(Image::create_stencil_buffer);

	util::JSON::Node *root = quarn::quarn_json->get_root();
	// Every image setting must exist under quarn>gfx>image and be writable.
	for (const char *key : {"dumping_colours", "keep_data", "save_rle", "ignore_palette", "create_depth_buffer",
			"create_stencil_buffer", "premultiply_alpha", "save_rgba", "save_palettes"}) {
		util::JSON::Node *node = root->find(std::string("quarn>gfx>image>") + key);
		ASSERT_NE(node, nullptr) << key;
		EXPECT_FALSE(node->readonly) << key;
	}
	// Setting a node changes the static at once, so the binding stays live after static_start.
	root->find("quarn>gfx>image>premultiply_alpha")->set_bool(false);
	EXPECT_FALSE(Image::premultiply_alpha);
	root->find("quarn>gfx>image>ignore_palette")->set_bool(true);
	EXPECT_TRUE(Image::ignore_palette);
}
