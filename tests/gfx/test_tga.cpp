/*
 * Checks the TGA reader and writer. Input files are put together field by field with Tga and, for
 * run-length data, with rle(); decode passes them to read_tga, and each test compares pixels,
 * opaque bounds, the alpha flag or the exact error message. Writing goes through save_tga into a
 * temporary folder, and the result is checked as raw bytes or decoded again. TgaTest fixes Image's
 * four switches and a six-colour engine palette before every test; mapped reads with
 * ignore_palette and every colour-mapped write use that palette.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_state.h"
#include "image_files_support.h"
#include "images_support.h"
#include "qel/core/error.h"
#include "qel/core/quarn.h"
#include "qel/gfx/image.h"
#include "test_support.h"

using namespace qel;
using test::Decoded;
using test::Picture;
using test::Pixels;

namespace {

// A TGA file put together field by field.
struct Tga {
	// Written as given, so it can claim more id bytes than id holds, as the truncation tests need.
	uint8_t id_length = 0;
	uint8_t map_type = 0;
	// 2 is unmapped without runs; 1 is mapped, and adding 8 gives the run-length forms 9 and 10.
	uint8_t type = 2;
	uint16_t first_entry = 0;
	uint16_t map_length = 0;
	uint8_t entry_size = 0;
	// Stored as int so any value can be written; le16 keeps the low 16 bits, so a height of 40000
	// reads back as -25536.
	int width = 1, height = 1;
	uint8_t depth = 32;
	// Bit 0x20 puts the top row first; without it the file starts with the bottom row.
	uint8_t descriptor = 0;
	std::string id, map, data;

	// Builds the 18-byte header: three single bytes, the map's first entry and length, its entry
	// size, two zero words, width, height, depth and descriptor; id, map and pixel data follow
	// unchanged.
	std::string bytes() const
	{
		// Low byte first: 300 becomes the bytes 44 and 1.
		auto le16 = [](int v) { return std::string{char(v & 0xff), char((v >> 8) & 0xff)}; };
		std::string h;
		h += char(id_length);
		h += char(map_type);
		h += char(type);
		h += le16(first_entry) + le16(map_length);
		h += char(entry_size);
		h += le16(0) + le16(0) + le16(width) + le16(height);
		h += char(depth);
		h += char(descriptor);
		return h + id + map + data;
	}
};

// TGA colours are stored blue, green, red.
std::string bgr(int r, int g, int b)
{
	return {char(b), char(g), char(r)};
}

// Greedy packets over the values (each `bytes` long) in file order; packets
// run across rows, as the reader must allow.
std::string rle(const std::vector<std::string> &values)
{
	std::string out;
	size_t i = 0;
	while (i < values.size()) {
		size_t run = 1;
		// A run takes at most 128 equal values.
		while (i + run < values.size() && run < 128 && values[i + run] == values[i]) {
			run++;
		}
		// Two or more equal values become one header, 0x80 plus the length minus one, followed by
		// the value once: three equal values give 0x82.
		if (run >= 2) {
			out += char(0x80 | (run - 1));
			out += values[i];
			i += run;
			continue;
		}
		size_t n = 1;
		// A raw stretch grows while each value differs from the one before it; for A B C C it
		// takes A B C, and the second C then starts a stretch of its own.
		while (i + n < values.size() && n < 128 && values[i + n] != values[i + n - 1]) {
			n++;
		}
		// The raw header is the count minus one, so 0 for a single value.
		out += char(n - 1);
		for (size_t k = 0; k < n; k++) {
			out += values[i + k];
		}
		i += n;
	}
	return out;
}

Decoded decode(const std::string &bytes)
{
	return test::decode(gfx::read_tga, bytes);
}

// Returns "(no error)" when the bytes decode, so a missing failure shows up in the comparison.
std::string load_error(const std::string &bytes)
{
	try {
		decode(bytes);
	}
	catch (const util::LoadError &e) {
		return e.error_message;
	}
	return "(no error)";
}

// Settings and palette as the engine starts with, restored after each test.
class TgaTest : public ::testing::Test {
	test::Engine_State engine_state;
	test::Image_Switches image_switches;

protected:
	void SetUp() override
	{
		gfx::Image::premultiply_alpha = true;
		gfx::Image::ignore_palette = false;
		gfx::Image::save_rle = true;
		gfx::Image::save_palettes = true;
		memset(quarn::palette, 0, sizeof quarn::palette);
		// Entry 0 is magenta, the colour read as transparent; entries 1 and 5 are both red.
		quarn::palette[0] = {255, 0, 255, 255};
		quarn::palette[1] = {255, 0, 0, 255};
		quarn::palette[2] = {0, 255, 0, 255};
		quarn::palette[3] = {0, 0, 255, 255};
		quarn::palette[4] = {10, 20, 30, 255};
		quarn::palette[5] = {255, 0, 0, 255};
		quarn::palette_size = 6;
	}
};

// The picture the table reads, as ids of values: runs that cross rows,
// single pixels and a run at the very end.
const int picture_w = 5, picture_h = 3;
const int picture_ids[picture_h][picture_w] = {
	{0, 0, 0, 1, 2},
	{2, 2, 3, 4, 4},
	{5, 6, 6, 6, 6},
};

struct Depth_Case {
	const char *name;
	uint8_t depth;
	bool mapped;
	std::vector<std::string> values;   // file value of each id
	std::vector<Pixels> pixels;        // what the reader makes of it (premultiplied)
	// Ids whose pixel is left out of the opaque bounds.
	std::vector<bool> transparent;
};

// Expected pixels follow the reader with premultiply on. 32-bit colour is scaled by alpha/255 and
// rounded down, so 200 at alpha 128 gives 100 and 70 at 254 gives 69. 16-bit words have five bits
// per channel shifted up three, so 31 gives 248, with the top bit as the only alpha and colour
// kept at alpha 0.
std::vector<Depth_Case> depth_cases()
{
	auto bgra = [](int r, int g, int b, int a) { return bgr(r, g, b) + char(a); };
	auto word = [](int w) { return std::string{char(w & 0xff), char(w >> 8)}; };
	return {
		{"32 bits", 32, false,
			{bgra(10, 20, 30, 255), bgra(200, 100, 50, 128), bgra(1, 2, 3, 0), bgra(255, 255, 255, 255),
				bgra(40, 50, 60, 1), bgra(70, 80, 90, 254), bgra(0, 0, 0, 255)},
			{{10, 20, 30, 255}, {100, 50, 25, 128}, {0, 0, 0, 0}, {255, 255, 255, 255},
				{0, 0, 0, 1}, {69, 79, 89, 254}, {0, 0, 0, 255}},
			{false, false, true, false, false, false, false}},
		{"24 bits", 24, false,
			{bgr(10, 20, 30), bgr(200, 100, 50), bgr(1, 2, 3), bgr(255, 255, 255), bgr(40, 50, 60),
				bgr(70, 80, 90), bgr(0, 0, 0)},
			{{10, 20, 30, 255}, {200, 100, 50, 255}, {1, 2, 3, 255}, {255, 255, 255, 255},
				{40, 50, 60, 255}, {70, 80, 90, 255}, {0, 0, 0, 255}},
			{false, false, false, false, false, false, false}},
		{"16 bits", 16, false,
			{word(0x8000 | 31 << 10), word(0x8000 | 31 << 5), word(31), word(0xffff), word(0x7fff),
				word(0x8000 | 1 << 10 | 2 << 5 | 3), word(0)},
			{{248, 0, 0, 255}, {0, 248, 0, 255}, {0, 0, 248, 0}, {248, 248, 248, 255},
				{248, 248, 248, 0}, {8, 16, 24, 255}, {0, 0, 0, 0}},
			{false, false, true, false, true, false, true}},
		{"8 bits mapped", 8, true,
			{std::string(1, '\0'), "\x01", "\x02", "\x03", "\x04", "\x05", "\x06"},
			{{10, 20, 30, 255}, {0, 0, 0, 0}, {1, 2, 3, 255}, {255, 255, 255, 255},
				{0, 0, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}},
			{false, true, false, false, false, false, false}},
	};
}

// The file's own colour map for the mapped case: id 1 is magenta, entries
// past the map stay black.
std::string mapped_case_map()
{
	return bgr(10, 20, 30) + bgr(255, 0, 255) + bgr(1, 2, 3) + bgr(255, 255, 255);
}

TEST_F(TgaTest, EveryTypeDepthAndOrientation)
{
	for (const Depth_Case &c : depth_cases()) {
		for (bool rle_coded : {false, true}) {
			for (bool top_first : {false, true}) {
				SCOPED_TRACE(std::string(c.name) + (rle_coded ? " rle" : " raw") +
					(top_first ? " top first" : " bottom first"));
				Tga t;
				t.width = picture_w;
				t.height = picture_h;
				t.depth = c.depth;
				// 0x20 selects top row first; the low 8 is written either way.
				t.descriptor = top_first ? 0x20 | 8 : 8;
				// 1 or 2, plus 8 for runs, gives types 1, 2, 9 and 10.
				t.type = (c.mapped ? 1 : 2) + (rle_coded ? 8 : 0);
				// Three id bytes the reader must skip before the map or the pixels.
				t.id_length = 3;
				t.id = "abc";
				if (c.mapped) {
					t.map_type = 1;
					t.entry_size = 24;
					t.map_length = 4;
					t.map = mapped_case_map();
				}
				std::vector<std::string> values;
				Pixels want(picture_w * picture_h * 4);
				util::Point<int> tl = {-1, -1}, br = {-1, -1};
				for (int r = 0; r < picture_h; r++) {
					// Picture row of file row r.
					int y = top_first ? r : picture_h - 1 - r;
					for (int x = 0; x < picture_w; x++) {
						int id = picture_ids[y][x];
						values.push_back(c.values[id]);
						const Pixels &px = c.pixels[id];
						// want is filled bottom row first: picture row y goes to output row
						// picture_h - 1 - y whichever order the file uses, so row 0 of 3 lands in
						// output row 2.
						std::copy(px.begin(), px.end(), &want[((picture_h - 1 - y) * picture_w + x) * 4]);
						if (!c.transparent[id]) {
							// Bounds are taken over non-transparent pixels in x and file row r; -1
							// marks a corner not yet set.
							tl = {tl.x == -1 ? x : std::min(tl.x, x), tl.y == -1 ? r : std::min(tl.y, r)};
							br = {std::max(br.x, x), std::max(br.y, r)};
						}
					}
				}
				if (rle_coded) {
					t.data = rle(values);
				}
				else {
					for (const std::string &v : values) {
						t.data += v;
					}
				}
				Decoded d = decode(t.bytes());
				ASSERT_TRUE(d.ok);
				EXPECT_EQ(d.size.w, picture_w);
				EXPECT_EQ(d.size.h, picture_h);
				EXPECT_EQ(d.pixels, want);
				EXPECT_EQ(d.top_left.x, tl.x);
				EXPECT_EQ(d.top_left.y, tl.y);
				EXPECT_EQ(d.bottom_right.x, br.x);
				EXPECT_EQ(d.bottom_right.y, br.y);
				// Only the 32-bit case has alpha other than 0 and 255; the 16-bit case has
				// transparent pixels and still reports false.
				EXPECT_EQ(d.alpha_present, c.depth == 32);
			}
		}
	}
}

// One 32-bit row from straight RGBA, with the other Tga defaults: type 2, height 1, bottom row
// first.
Tga one_row_32(const std::vector<Pixels> &straight)
{
	Tga t;
	t.width = int(straight.size());
	for (const Pixels &p : straight) {
		t.data += bgr(p[0], p[1], p[2]) + char(p[3]);
	}
	return t;
}

TEST_F(TgaTest, AlphaPresentMeansPartialAlpha)
{
	// Alpha of only 0 and 255 is not partial; 128 is.
	EXPECT_FALSE(decode(one_row_32({{1, 2, 3, 0}, {4, 5, 6, 255}}).bytes()).alpha_present);
	EXPECT_TRUE(decode(one_row_32({{1, 2, 3, 0}, {4, 5, 6, 128}}).bytes()).alpha_present);
}

TEST_F(TgaTest, PremultiplySetting)
{
	std::string bytes = one_row_32({{200, 100, 50, 128}, {9, 9, 9, 0}}).bytes();
	// 200, 100, 50 at alpha 128 premultiply to 100, 50, 25, and alpha 0 clears the colour; with
	// the switch off the bytes come back as stored.
	EXPECT_EQ(decode(bytes).pixels, (Pixels{100, 50, 25, 128, 0, 0, 0, 0}));
	gfx::Image::premultiply_alpha = false;
	EXPECT_EQ(decode(bytes).pixels, (Pixels{200, 100, 50, 128, 9, 9, 9, 0}));
}

TEST_F(TgaTest, BoundsWidenTheCallersPoints)
{
	std::string bytes = one_row_32({{1, 1, 1, 0}, {1, 1, 1, 255}, {1, 1, 1, 0}}).bytes();
	SDL_RWops *file = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
	util::Size<int> size;
	// read_tga only widens these: tl.x 0 is kept though the first opaque pixel is at x 1, tl.y -1
	// becomes 0, br.x -1 becomes 1 and br.y 4 stays.
	util::Point<int> tl = {0, -1}, br = {-1, 4};
	// The caller owns the returned pixels and frees them with delete[].
	unsigned char *p = gfx::read_tga(file, size, nullptr, &tl, &br, nullptr);
	SDL_RWclose(file);
	ASSERT_NE(p, nullptr);
	delete[] p;
	EXPECT_EQ(tl.x, 0);
	EXPECT_EQ(tl.y, 0);
	EXPECT_EQ(br.x, 1);
	EXPECT_EQ(br.y, 4);
}

// An 8-bit colour-mapped file of type 1, with a 24-bit map whose entries start at first.
Tga mapped(uint16_t first, uint16_t length, const std::string &map, const std::string &data, int width)
{
	Tga t;
	t.type = 1;
	t.map_type = 1;
	t.entry_size = 24;
	t.depth = 8;
	t.first_entry = first;
	t.map_length = length;
	t.map = map;
	t.data = data;
	t.width = width;
	return t;
}

TEST_F(TgaTest, ColourMaps)
{
	// A map that starts at entry 2: its entries are colours 2 to 4, and the
	// pixels follow right after its bytes.
	Tga offset = mapped(2, 3, bgr(1, 2, 3) + bgr(4, 5, 6) + bgr(7, 8, 9), std::string("\x02\x03\x04\x00\x05", 5), 5);
	// Pixels 2, 3 and 4 take the three map colours; 0 lies below the map and 5 past it, both
	// opaque black, while palette entries outside the map stay all zero.
	Decoded d = decode(offset.bytes());
	ASSERT_TRUE(d.ok);
	EXPECT_EQ(d.pixels, (Pixels{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 0, 0, 0, 255, 0, 0, 0, 255}));
	EXPECT_EQ(d.palette[2].r, 1);
	EXPECT_EQ(d.palette[4].b, 9);
	EXPECT_EQ(d.palette[0].r, 0);
	EXPECT_EQ(d.palette[0].a, 0);
	EXPECT_EQ(d.palette[255].g, 0);

	// More than 256 entries: the rest is consumed.
	std::string big_map;
	for (int i = 0; i < 300; i++) {
		big_map += bgr(i & 0xff, 1, 2);
	}
	// Byte 255 takes entry 255, whose red is 255 & 0xff = 255, and byte 7 takes entry 7.
	d = decode(mapped(0, 300, big_map, "\xff\x07", 2).bytes());
	ASSERT_TRUE(d.ok);
	EXPECT_EQ(d.pixels, (Pixels{255, 1, 2, 255, 7, 1, 2, 255}));

	// An entry past the map's end reads as black.
	d = decode(mapped(0, 1, bgr(9, 9, 9), std::string("\x00\x10", 2), 2).bytes());
	EXPECT_EQ(d.pixels, (Pixels{9, 9, 9, 255, 0, 0, 0, 255}));

	// With ignore_palette the engine's palette decides; magenta is transparent.
	gfx::Image::ignore_palette = true;
	d = decode(mapped(0, 1, bgr(9, 9, 9), std::string("\x00\x04", 2), 2).bytes());
	// Index 0 is the engine's magenta, so the first pixel is cleared and the bounds start at x 1;
	// index 4 gives 10, 20, 30.
	EXPECT_EQ(d.pixels, (Pixels{0, 0, 0, 0, 10, 20, 30, 255}));
	EXPECT_FALSE(d.alpha_present);
	EXPECT_EQ(d.top_left.x, 1);
}

TEST_F(TgaTest, SkippedAndMissingMaps)
{
	// A map type of 0 with a map size still skips those bytes.
	Tga t = one_row_32({{1, 2, 3, 255}});
	t.entry_size = 24;
	t.map_length = 4;
	t.map = std::string(12, 'm');
	// The 12 map bytes are skipped and the pixel that follows is read correctly.
	EXPECT_EQ(decode(t.bytes()).pixels, (Pixels{1, 2, 3, 255}));

	// Eight bits without a map: transparent black, every byte set.
	Tga plain;
	plain.depth = 8;
	plain.width = 3;
	plain.data = "\x01\x02\x03";
	// Twelve zero bytes: three pixels of four channels, whatever the index values.
	EXPECT_EQ(decode(plain.bytes()).pixels, Pixels(12, 0));
}

TEST_F(TgaTest, RunsStopAtTheEndOfThePicture)
{
	Tga t;
	t.type = 10;
	t.depth = 24;
	t.width = 2;
	t.height = 2;
	// A run of 128 and a raw packet of 4 for a picture of 4 pixels.
	t.data = "\xff" + bgr(1, 2, 3);
	EXPECT_EQ(decode(t.bytes()).pixels, (Pixels{1, 2, 3, 255, 1, 2, 3, 255, 1, 2, 3, 255, 1, 2, 3, 255}));
	// 0x01 is a raw packet of two and 0x03 one of four, but only two pixels remain, so its other
	// two values are never read.
	t.data = std::string("\x01", 1) + bgr(1, 1, 1) + bgr(2, 2, 2) + "\x03" + bgr(3, 3, 3) + bgr(4, 4, 4);
	EXPECT_EQ(decode(t.bytes()).pixels, (Pixels{1, 1, 1, 255, 2, 2, 2, 255, 3, 3, 3, 255, 4, 4, 4, 255}));
}

TEST_F(TgaTest, ErrorsInOrder)
{
	auto header = [](uint8_t type, uint8_t depth, uint8_t map_type, uint8_t entry_size, int w, int h) {
		Tga t;
		t.type = type;
		t.depth = depth;
		t.map_type = map_type;
		t.entry_size = entry_size;
		t.width = w;
		t.height = h;
		return t.bytes();
	};
	const std::string image_type = "Load error: can only handle image type 1, 2, 9 and 10";
	const std::string depth = "Load error: can only handle pixel depths of 8, 16, 24 and 32";
	const std::string map_type = "Load error: can only handle colour map types of 0 and 1";
	const std::string palettes = "Load error: can't handle anything but 24 bit palettes";
	const std::string bpp = "Load error: can only read 8 bpp paletted images";
	struct Case {
		const char *name;
		std::string bytes;
		std::string error;
	};
	// The cases fix the order of checks: image type, pixel depth, map type, size, map entry size,
	// then 8 bits with a map. 40000 reads as -25536, 8193 columns is refused, and 8192 by 8192
	// passes on to the pixel read.
	const Case cases[] = {
		{"greyscale", header(3, 8, 0, 0, 1, 1), image_type},
		{"bad type before everything", header(0, 15, 2, 16, -1, 1), image_type},
		{"bad depth before map type", header(2, 15, 2, 16, -1, 1), depth},
		{"bad map type before size", header(2, 32, 2, 16, -1, 1), map_type},
		{"16-bit map", header(1, 8, 1, 16, 1, 1), palettes},
		{"16-bit map before depth", header(1, 24, 1, 16, 1, 1), palettes},
		{"24-bit pixels with a map", header(2, 24, 1, 24, 1, 1), bpp},
		{"negative width", header(2, 32, 0, 0, -5, 3), "Load error: can't handle an image of -5 by 3 pixels"},
		{"negative height", header(10, 32, 0, 0, 3, 40000), "Load error: can't handle an image of 3 by -25536 pixels"},
		{"too large", header(2, 32, 0, 0, 8193, 8192), "Load error: can't handle an image of 8193 by 8192 pixels"},
		{"size before map checks", header(1, 8, 1, 16, -1, 1), "Load error: can't handle an image of -1 by 1 pixels"},
		{"largest, no pixels", header(2, 32, 0, 0, 8192, 8192), "Load error: unexpected end of file at pixel 0"},
		{"short header", header(2, 32, 0, 0, 1, 1).substr(0, 17), "Load error: unexpected end of file in header"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(load_error(c.bytes), c.error);
	}
	util::Size<int> size;
	// A null file returns nullptr instead of throwing.
	EXPECT_EQ(gfx::read_tga(nullptr, size, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(TgaTest, TruncatedFiles)
{
	Tga raw24;
	raw24.depth = 24;
	raw24.width = 10;
	raw24.height = 2;
	raw24.data = std::string(60, '\x11');

	Tga id = raw24;
	id.id_length = 10;
	id.id = "0123";
	id.data = "";

	// The map claims 4 entries, 12 bytes, but only 5 bytes follow.
	Tga map = mapped(0, 4, bgr(1, 1, 1) + "\x02\x02", "", 1);
	Tga skipped = raw24;
	skipped.entry_size = 32;
	skipped.map_length = 2;
	// A 2-entry map of 32-bit entries needs 8 bytes; 7 fail even though map type 0 only skips
	// them.
	skipped.map = "1234567";
	skipped.data = "";

	Tga rle32;
	rle32.type = 10;
	rle32.width = 10;
	rle32.height = 1;
	rle32.data = "\x82" + std::string(4, 'a') + "\x03" + std::string(4 * 3 + 2, 'b');
	Tga packet = rle32;
	packet.data = "\x82" + std::string(4, 'a') + "\x03" + std::string(16, 'b') + "\x80" + "ab";

	struct Case {
		const char *name;
		std::string bytes;
		std::string error;
	};
	// Pixels count from 0 in file order. 13 whole pixels and 2 bytes fail at pixel 13, the fourth
	// of the second row of 10. The run of 3 and 14 of the raw packet's 16 bytes fail at pixel 6. A
	// full raw packet, then a run of one with 2 value bytes, fails at pixel 7.
	const Case cases[] = {
		{"inside the fourth pixel of the second row", raw24.bytes().substr(0, 18 + 13 * 3 + 2),
			"Load error: unexpected end of file at pixel 13"},
		{"before the first pixel", raw24.bytes().substr(0, 18), "Load error: unexpected end of file at pixel 0"},
		{"in the last pixel", raw24.bytes().substr(0, 18 + 59), "Load error: unexpected end of file at pixel 19"},
		{"in the image id", id.bytes(), "Load error: unexpected end of file in header"},
		{"in the colour map", map.bytes(), "Load error: unexpected end of file in colour map"},
		{"in a skipped colour map", skipped.bytes(), "Load error: unexpected end of file in colour map"},
		{"in a raw packet", rle32.bytes(), "Load error: unexpected end of file at pixel 6"},
		{"in a packet header", packet.bytes(), "Load error: unexpected end of file at pixel 7"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(load_error(c.bytes), c.error);
	}
}

TEST_F(TgaTest, HeadersClaimingMoreThanTheFileHoldsAreCutShort)
{
	// 8192 by 8192 would be 256 MiB of pixels; the files hold a few bytes.
	Tga empty;
	empty.width = 8192;
	empty.height = 8192;
	Tga three = empty;
	three.descriptor = 0x20;
	three.data = std::string(3 * 4, '\x40');
	Tga run = empty;
	run.type = 10;
	run.data = "\xff" + std::string(4, 'a');
	struct Case {
		const char *name;
		std::string bytes;
		std::string error;
	};
	// Errors report the pixel reached: none, 3 whole pixels, and the 128 covered by the run whose
	// single value was read.
	const Case cases[] = {
		{"the header alone", empty.bytes(), "Load error: unexpected end of file at pixel 0"},
		{"three pixels, top row first", three.bytes(), "Load error: unexpected end of file at pixel 3"},
		{"one run of 128", run.bytes(), "Load error: unexpected end of file at pixel 128"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_LE(c.bytes.size(), 18u + 12u);
		EXPECT_EQ(load_error(c.bytes), c.error);
	}
}

TEST_F(TgaTest, MergeBytes)
{
	gfx::TGA_Header mapped_header = {};
	mapped_header.colour_map_type = 1;
	mapped_header.colour_map[7] = {255, 0, 255, 255};
	mapped_header.colour_map[8] = {1, 2, 3, 0};
	gfx::TGA_Header plain = {};
	struct Case {
		const char *name;
		const gfx::TGA_Header *header;
		std::string src;
		bool ignore_palette;
		Pixels want;
		bool transparent;
		bool partial;
	};
	// merge_bytes writes one pixel and returns whether it is transparent; when it decodes a pixel
	// it sets *partial, false unless alpha lies strictly between 0 and 255. The 16-bit word 0x8843
	// gives 2, 2 and 3 shifted up three, so 16, 16, 24, opaque by its top bit; 0x0843 is the same
	// colour with alpha 0. One byte without a map leaves dest and partial as they were.
	const Case cases[] = {
		{"map: magenta", &mapped_header, "\x07", false, {0, 0, 0, 0}, true, false},
		{"map: colour", &mapped_header, "\x08", false, {1, 2, 3, 255}, false, false},
		{"engine palette", &mapped_header, "\x04", true, {10, 20, 30, 255}, false, false},
		{"engine palette: magenta", &mapped_header, std::string(1, '\0'), true, {0, 0, 0, 0}, true, false},
		{"32 bits opaque", &plain, "\x03\x02\x01\xff", false, {1, 2, 3, 255}, false, false},
		{"32 bits clear", &plain, std::string("\x03\x02\x01\x00", 4), false, {0, 0, 0, 0}, true, false},
		{"32 bits half", &plain, "\x32\x64\xc8\x80", false, {100, 50, 25, 128}, false, true},
		{"24 bits", &plain, "\x03\x02\x01", false, {1, 2, 3, 255}, false, false},
		{"16 bits opaque", &plain, "\x43\x88", false, {16, 16, 24, 255}, false, false},
		{"16 bits clear", &plain, "\x43\x08", false, {16, 16, 24, 0}, true, false},
		{"8 bits without map", &plain, "\x05", false, {9, 9, 9, 9}, false, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		gfx::Image::ignore_palette = c.ignore_palette;
		unsigned char dest[4] = {9, 9, 9, 9};
		bool partial = true;
		bool transparent = gfx::merge_bytes(dest, reinterpret_cast<const unsigned char *>(c.src.data()),
			int(c.src.size()), c.header, &partial);
		EXPECT_EQ(Pixels(dest, dest + 4), c.want);
		EXPECT_EQ(transparent, c.transparent);
		EXPECT_EQ(partial, c.partial);
	}
}

TEST_F(TgaTest, FindColourInPalette)
{
	const uint8_t clear_red[4] = {255, 0, 0, 0};
	const uint8_t red[4] = {255, 0, 0, 9};
	const uint8_t blue[4] = {0, 0, 255, 255};
	const uint8_t black[4] = {0, 0, 0, 255};
	const uint8_t missing[4] = {1, 2, 3, 255};
	// Clear red gives index 0, not red's 1, while red with alpha 9 still matches entry 1.
	EXPECT_EQ(gfx::find_colour_in_palette(clear_red), 0);
	EXPECT_EQ(gfx::find_colour_in_palette(red), 1);
	EXPECT_EQ(gfx::find_colour_in_palette(blue), 3);
	// Black is not among the six set entries: it matches entry 6, a zeroed one, so the search runs
	// past palette_size and compares colour only.
	EXPECT_EQ(gfx::find_colour_in_palette(black), 6);
	test::Stdout_Capture out;
	EXPECT_EQ(gfx::find_colour_in_palette(missing), 0);
	EXPECT_EQ(out.stop(), "Error: colour 1,2,3 not found!\n");
}

// The bytes of a written file after its header and palette.
std::string written_data(const std::string &path, size_t skip)
{
	std::string bytes = test::read_file(path);
	// "(short)" marks a file shorter than the part to skip.
	return bytes.size() < skip ? "(short)" : bytes.substr(skip);
}

Pixels row_of(const std::vector<Pixels> &pixels)
{
	Pixels out;
	for (const Pixels &p : pixels) {
		out.insert(out.end(), p.begin(), p.end());
	}
	return out;
}

TEST_F(TgaTest, TrueColourFileLayout)
{
	test::Temp_Dir dir;
	Pixels p = {1, 2, 3, 4, 5, 6, 7, 8};
	// rgba true writes 32-bit pixels; the expected bytes end with each pixel as blue, green, red,
	// alpha, so 1, 2, 3, 4 becomes 3, 2, 1, 4.
	ASSERT_TRUE(gfx::save_tga(dir / "a.tga", p.data(), {1, 2}, true));
	EXPECT_EQ(test::read_file(dir / "a.tga"),
		std::string("\0\0\2\0\0\0\0\0\0\0\0\0\1\0\2\0\x20\x08" "\3\2\1\4\7\6\5\x08", 26));
}

TEST_F(TgaTest, ColourMappedFileLayout)
{
	test::Temp_Dir dir;
	Pixels p = {255, 0, 0, 255, 0, 0, 255, 255};
	ASSERT_TRUE(gfx::save_tga(dir / "m.tga", p.data(), {2, 1}, false));
	std::string bytes = test::read_file(dir / "m.tga");
	// 768 bytes is 256 map entries of 3 bytes, followed by 4 bytes of packets for two pixels.
	ASSERT_EQ(bytes.size(), 18u + 768 + 4);
	EXPECT_EQ(bytes.substr(0, 18), std::string("\0\1\x09\0\0\0\1\x18\0\0\0\0\2\0\1\0\x08\0", 18));
	// The written map starts with the engine palette's magenta and red.
	EXPECT_EQ(bytes.substr(18, 6), bgr(255, 0, 255) + bgr(255, 0, 0));
	// Red is index 1 and blue index 3, each in a raw packet of one.
	EXPECT_EQ(bytes.substr(18 + 768), std::string("\0\1\0\3", 4));

	gfx::Image::save_rle = false;
	gfx::Image::save_palettes = false;
	// Without runs and palettes the file is the header and one index byte per pixel, with no map.
	ASSERT_TRUE(gfx::save_tga(dir / "m.tga", p.data(), {2, 1}, false));
	EXPECT_EQ(test::read_file(dir / "m.tga"),
		std::string("\0\1\x01\0\0\0\0\x18\0\0\0\0\2\0\1\0\x08\0" "\1\3", 20));
}

TEST_F(TgaTest, RunLengthPackets)
{
	const Pixels A = {255, 0, 0, 255}, B = {0, 255, 0, 255}, C = {0, 0, 255, 255};
	const Pixels clear_A = {255, 0, 0, 0};
	std::vector<Pixels> long_run(130, A), long_raw;
	for (int i = 0; i < 130; i++) {
		long_raw.push_back(i % 2 ? B : C);
	}
	std::string raw_128 = "\x7f";
	for (int i = 0; i < 128; i++) {
		raw_128 += char(i % 2 ? 2 : 3);
	}
	struct Case {
		const char *name;
		std::vector<Pixels> pixels;
		int width;
		std::string data;
	};
	// Indices are 1 for A, 2 for B, 3 for C and 0 for transparent. Packets never cross a row and
	// hold at most 128: A A A A in rows of 2 become two runs of two, and 130 equal pixels become a
	// run of 128 and one of 2. A B C C becomes a raw three and a raw one, and two different pixels
	// ending a row are written as two raw packets of one.
	const Case cases[] = {
		{"A A B", {A, A, B}, 3, std::string("\x81\x01\x00\x02", 4)},
		{"two different, then the row's end", {A, B}, 2, std::string("\x00\x01\x00\x02", 4)},
		{"raw stretch of three, then one", {A, B, C, C}, 4, std::string("\x02\x01\x02\x03\x00\x03", 6)},
		{"two, then a run", {A, B, B}, 3, std::string("\x00\x01\x81\x02", 4)},
		{"transparent beside the same colour", {A, clear_A, A}, 3, std::string("\x02\x01\x00\x01", 4)},
		{"runs stop at each row", {A, A, A, A}, 2, std::string("\x81\x01\x81\x01", 4)},
		{"a run of 130", long_run, 130, std::string("\xff\x01\x81\x01", 4)},
		{"a raw stretch of 130", long_raw, 130, raw_128 + std::string("\x00\x03\x00\x02", 4)},
	};
	test::Temp_Dir dir;
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Pixels p = row_of(c.pixels);
		int h = int(c.pixels.size()) / c.width;
		ASSERT_TRUE(gfx::save_tga(dir / "r.tga", p.data(), {c.width, h}, false));
		// Skips the 18-byte header and the 768-byte map.
		EXPECT_EQ(written_data(dir / "r.tga", 18 + 768), c.data);
	}
}

TEST_F(TgaTest, MissingColoursAreLoggedAndWrittenAs0)
{
	test::Temp_Dir dir;
	Pixels p = {1, 2, 3, 255, 0, 0, 255, 255};
	gfx::Image::save_rle = false;
	test::Stdout_Capture out;
	ASSERT_TRUE(gfx::save_tga(dir / "m.tga", p.data(), {2, 1}, false));
	EXPECT_EQ(out.stop(), "Error: colour 1,2,3 not found!\n");
	// 1, 2, 3 is not in the palette, so it is written as index 0; blue follows as 3, one byte each
	// since runs are off.
	EXPECT_EQ(written_data(dir / "m.tga", 18 + 768), std::string("\0\3", 2));
}

Decoded read_file(const std::string &path)
{
	return decode(test::read_file(path));
}

// Straight RGBA whose alpha cycles through 0, 255 and k * 37 wrapped to a byte, so clear, opaque
// and partial pixels all occur.
Picture straight_picture(int w, int h)
{
	Picture p = {w, h, {}};
	for (int k = 0; k < w * h; k++) {
		uint8_t a = k % 5 == 0 ? 0 : k % 5 == 1 ? 255 : uint8_t(k * 37);
		p.rgba.insert(p.rgba.end(), {uint8_t(k * 7), uint8_t(k * 13 + 5), uint8_t(255 - k), a});
	}
	return p;
}

TEST_F(TgaTest, TrueColourRoundTrips)
{
	test::Temp_Dir dir;
	Picture p = straight_picture(9, 7);
	Pixels stored = test::bottom_up(p);
	ASSERT_TRUE(gfx::save_tga(dir / "t.tga", stored.data(), {9, 7}, true));

	gfx::Image::premultiply_alpha = false;
	// With premultiply off, the file reads back exactly as written.
	EXPECT_EQ(read_file(dir / "t.tga").pixels, stored);

	// Premultiplied on reading: straight colour written back reads the same.
	gfx::Image::premultiply_alpha = true;
	Decoded first = read_file(dir / "t.tga");
	EXPECT_EQ(first.pixels, test::premultiplied(stored));
	Pixels straight = first.pixels;
	gfx::unpremultiply_alpha(straight.data(), 9 * 7);
	ASSERT_TRUE(gfx::save_tga(dir / "t.tga", straight.data(), {9, 7}, true));
	// Unpremultiplying and premultiplying again must land on the same bytes for this picture.
	EXPECT_EQ(read_file(dir / "t.tga").pixels, first.pixels);
}

TEST_F(TgaTest, ColourMappedRoundTrips)
{
	test::Temp_Dir dir;
	// Palette colours in runs across rows, transparent pixels among them.
	const Pixels choices[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {10, 20, 30, 255}, {0, 0, 0, 0}, {0, 0, 255, 255}};
	Pixels stored;
	for (int k = 0; k < 300; k++) {
		// (k / 3 + k / 7) % 5 changes colour at uneven steps, so runs of several lengths cross the
		// 20-pixel rows.
		const Pixels &c = choices[(k / 3 + k / 7) % 5];
		stored.insert(stored.end(), c.begin(), c.end());
	}
	struct Case {
		bool rle, palettes, ignore;
	};
	for (Case c : {Case{true, true, false}, Case{false, true, false}, Case{true, false, true}, Case{false, false, true}}) {
		SCOPED_TRACE(std::to_string(c.rle) + std::to_string(c.palettes) + std::to_string(c.ignore));
		gfx::Image::save_rle = c.rle;
		gfx::Image::save_palettes = c.palettes;
		gfx::Image::ignore_palette = c.ignore;
		ASSERT_TRUE(gfx::save_tga(dir / "m.tga", stored.data(), {20, 15}, false));
		Decoded d = read_file(dir / "m.tga");
		ASSERT_TRUE(d.ok);
		// Every choice is in the engine palette, the clear one as index 0, so each case must read
		// back exactly; no alpha is partial, so alpha_present is false.
		EXPECT_EQ(d.pixels, stored);
		EXPECT_FALSE(d.alpha_present);
	}
}

TEST_F(TgaTest, WriteFailures)
{
	test::Temp_Dir dir;
	Pixels big(256 * 256 * 4, 0);
	auto error = [&](const std::string &name, util::Size<int> size, bool rgba) -> std::string {
		try {
			gfx::save_tga(name, big.data(), size, rgba);
		}
		catch (const util::Error &e) {
			return e.error_message;
		}
		return "(no error)";
	};
	// Every failure path must close its file, so the descriptor count is the same at the end.
	int before = test::open_descriptors();
	std::string missing = dir / "no/such.tga";
	EXPECT_EQ(error(missing, {1, 1}, true), "Couldn't open " + missing + " for writing");
	EXPECT_EQ(error(missing, {1, 1}, false), "Couldn't open " + missing + " for writing");
	// /dev/full accepts the open and fails the write, for one pixel and for a 256 by 256 image, in
	// both formats.
	EXPECT_EQ(error("/dev/full", {1, 1}, true), "Write error writing to /dev/full");
	EXPECT_EQ(error("/dev/full", {1, 1}, false), "Write error writing to /dev/full");
	EXPECT_EQ(error("/dev/full", {256, 256}, true), "Write error writing to /dev/full");
	// 40000 columns is refused before the file is created.
	EXPECT_EQ(error(dir / "w.tga", {40000, 1}, true), "Image too large to write to " + dir / "w.tga");
	EXPECT_FALSE(test::file_exists(dir / "w.tga"));
	// Null pixels make save_tga return false without throwing.
	EXPECT_FALSE(gfx::save_tga(dir / "n.tga", nullptr, {1, 1}, true));
	EXPECT_EQ(test::open_descriptors(), before);
}

} // namespace
