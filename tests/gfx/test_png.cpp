/*
 * Tests gfx::read_png against files built with libpng's own writer from a Png_Spec, covering every
 * colour type, bit depth and interlacing. make_fixture builds each file together with the straight
 * RGBA picture it should decode to. The tests then compare the reader's output with that picture,
 * flipped bottom-up and premultiplied, along with its bounds of visible pixels and its alpha flag.
 * Malformed files are built by hand with chunk and ihdr, because libpng will not write them. The
 * SavePng tests write through gfx::save_png, read the result back from disk, and check that
 * unpremultiply_alpha undoes premultiplication exactly.
 */
#include <csetjmp>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "image_files_support.h"
#include "qel/gfx/png.h"
#include "test_support.h"

using namespace qel;
using test::Decoded;
using test::Picture;
using test::Pixels;

namespace {

// A PNG file as libpng writes it from samples of any colour type and depth.
struct Png_Spec {
	// Size in pixels, passed unchanged to IHDR.
	int width, height;
	// A libpng PNG_COLOR_TYPE_* value; channels() derives the samples per pixel from it.
	int colour_type;
	// Bits per sample: 1, 2, 4, 8 or 16, as the format table uses them.
	int bit_depth;
	bool interlaced;
	// Values must fit the bit depth, or for a palette be indices below the palette size; encode
	// does no range check.
	std::vector<uint16_t> samples; // every channel of every pixel, top row first; none: all 0
	// Written as a PLTE chunk only when not empty.
	std::vector<png_color> palette;
	// Alpha per palette index, written as tRNS; indices past its end stay opaque.
	std::vector<png_byte> palette_alpha;
	// When set, trns is written as a single transparent colour key instead of palette alphas.
	bool trns_colour;
	png_color_16 trns;
};

// Palette and grey images both carry one sample per pixel, so both take the default.
int channels(int colour_type)
{
	switch (colour_type) {
	case PNG_COLOR_TYPE_GRAY_ALPHA:
		return 2;
	case PNG_COLOR_TYPE_RGB:
		return 3;
	case PNG_COLOR_TYPE_RGBA:
		return 4;
	default:
		return 1;
	}
}

// libpng's write callback. The io pointer is the std::string that encode passes to
// png_set_write_fn, and each block of output is appended to it.
void append(png_structp png, png_bytep data, png_size_t length)
{
	static_cast<std::string *>(png_get_io_ptr(png))->append(reinterpret_cast<char *>(data), length);
}

// Output goes to memory, so there is nothing to flush.
void no_flush(png_structp)
{
}

// Packs the samples into rows at the spec's depth, then has libpng write the file into a string.
// With no samples, every row stays zero.
std::string encode(const Png_Spec &spec)
{
	int n = channels(spec.colour_type);
	// Rows round up to whole bytes: 13 one-bit grey pixels need 13 bits, so 2 bytes.
	size_t row_bytes = (size_t(spec.width) * n * spec.bit_depth + 7) / 8;
	std::vector<png_byte> data(row_bytes * spec.height);
	std::vector<png_bytep> rows(spec.height);
	for (int y = 0; y < spec.height; y++) {
		png_bytep row = &data[y * row_bytes];
		rows[y] = row;
		// With an empty samples vector the loop never runs, and every pixel is zero.
		for (int i = 0; i < spec.width * n && !spec.samples.empty(); i++) {
			unsigned v = spec.samples[size_t(y) * spec.width * n + i];
			// 16-bit samples are stored big-endian, high byte first.
			if (spec.bit_depth == 16) {
				row[i * 2] = png_byte(v >> 8);
				row[i * 2 + 1] = png_byte(v);
			}
			else if (spec.bit_depth == 8) {
				row[i] = png_byte(v);
			}
			else {
				// Sub-byte samples fill each byte from its most significant bit. At depth 2,
				// sample i = 1 starts at bit 2 and is shifted left by 8 - 2 - 2 = 4.
				int bit = i * spec.bit_depth;
				// OR works here only because data was zero-initialised.
				row[bit / 8] |= png_byte(v << (8 - spec.bit_depth - bit % 8));
			}
		}
	}
	std::string out;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png_create_info_struct(png);
	// libpng reports errors by longjmp to this point, so it must be set before any call that can
	// fail. A failed write marks the test as failed and yields an empty string.
	if (setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		ADD_FAILURE() << "libpng could not write the fixture";
		return "";
	}
	// The write functions must be installed before png_write_info, which is the first call that
	// produces output.
	png_set_write_fn(png, &out, append, no_flush);
	png_set_IHDR(png, info, spec.width, spec.height, spec.bit_depth, spec.colour_type,
		spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
		PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	// Palette-type files require a PLTE chunk; the palette fixtures always supply one.
	if (!spec.palette.empty()) {
		png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
	}
	// Palette alpha and a colour key are both tRNS chunks; make_fixture sets at most one of them.
	if (!spec.palette_alpha.empty()) {
		png_set_tRNS(png, info, spec.palette_alpha.data(), int(spec.palette_alpha.size()), nullptr);
	}
	if (spec.trns_colour) {
		png_set_tRNS(png, info, nullptr, 0, &spec.trns);
	}
	// png_write_image writes each Adam7 pass itself when interlacing is set, so the same rows
	// serve both layouts.
	png_write_info(png, info);
	png_write_image(png, rows.data());
	png_write_end(png, nullptr);
	png_destroy_write_struct(&png, &info);
	return out;
}

// An 8-bit RGBA file of a straight picture.
std::string encode_rgba(const Picture &p, bool interlaced = false)
{
	Png_Spec spec = {p.w, p.h, PNG_COLOR_TYPE_RGBA, 8, interlaced, {}, {}, {}, false, {}};
	spec.samples.assign(p.rgba.begin(), p.rgba.end());
	return encode(spec);
}

// Runs read_png over the bytes and gathers the size, pixels, bounds, palette and alpha flag it
// reports.
Decoded decode(const std::string &bytes)
{
	return test::decode(gfx::read_png, bytes);
}

// One fixture format; trns asks for palette alpha or for a colour key, depending on the colour
// type.
struct Format {
	const char *name;
	int colour_type;
	int bit_depth;
	bool trns;
};

// Every grey, grey+alpha, RGB, RGBA and palette depth that PNG allows, plus tRNS variants. Grey 1
// and 4 are not paired with a colour key.
const Format formats[] = {
	{"grey 1", PNG_COLOR_TYPE_GRAY, 1, false},
	{"grey 2", PNG_COLOR_TYPE_GRAY, 2, false},
	{"grey 4", PNG_COLOR_TYPE_GRAY, 4, false},
	{"grey 8", PNG_COLOR_TYPE_GRAY, 8, false},
	{"grey 16", PNG_COLOR_TYPE_GRAY, 16, false},
	{"grey 2 tRNS", PNG_COLOR_TYPE_GRAY, 2, true},
	{"grey 8 tRNS", PNG_COLOR_TYPE_GRAY, 8, true},
	{"grey 16 tRNS", PNG_COLOR_TYPE_GRAY, 16, true},
	{"grey+alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
	{"grey+alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false},
	{"rgb 8", PNG_COLOR_TYPE_RGB, 8, false},
	{"rgb 16", PNG_COLOR_TYPE_RGB, 16, false},
	{"rgb 8 tRNS", PNG_COLOR_TYPE_RGB, 8, true},
	{"rgb 16 tRNS", PNG_COLOR_TYPE_RGB, 16, true},
	{"rgba 8", PNG_COLOR_TYPE_RGBA, 8, false},
	{"rgba 16", PNG_COLOR_TYPE_RGBA, 16, false},
	{"palette 1", PNG_COLOR_TYPE_PALETTE, 1, false},
	{"palette 2", PNG_COLOR_TYPE_PALETTE, 2, false},
	{"palette 4", PNG_COLOR_TYPE_PALETTE, 4, false},
	{"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false},
	{"palette 4 tRNS", PNG_COLOR_TYPE_PALETTE, 4, true},
	{"palette 8 tRNS", PNG_COLOR_TYPE_PALETTE, 8, true},
};

// A deterministic mix of a pixel index and a channel number, so fixtures are reproducible without
// a random generator.
unsigned hash(unsigned k, unsigned c)
{
	unsigned h = k * 2654435761u ^ (c + 1) * 40503u;
	return h ^ (h >> 15);
}

// The 8-bit value libpng makes of a sample: low depths scaled up, 16 bits
// cut to their high byte.
uint8_t to8(unsigned v, int depth)
{
	// Low depths are scaled to the full byte range: at depth 2, value 2 gives 2 * 255 / 3 = 170.
	if (depth < 8) {
		return uint8_t(v * 255 / ((1u << depth) - 1));
	}
	// 16-bit values keep only their high byte, so 0xABCD becomes 0xAB.
	return uint8_t(depth == 16 ? v >> 8 : v);
}

// A fixture in the format, and the straight picture it holds.
Png_Spec make_fixture(const Format &f, int w, int h, Picture &expected)
{
	// Fills a spec and, as expected, the straight top-row-first RGBA that the file must decode to.
	Png_Spec spec = {w, h, f.colour_type, f.bit_depth, false, {}, {}, {}, false, {}};
	int n = channels(f.colour_type);
	unsigned max = (1u << f.bit_depth) - 1;
	bool has_alpha = f.colour_type & PNG_COLOR_MASK_ALPHA;
	bool palette = f.colour_type == PNG_COLOR_TYPE_PALETTE;
	// Palettes hold at most 200 entries: 2 at depth 1, 16 at depth 4, 200 at depth 8, so 8-bit
	// files do not use all 256 indices.
	unsigned entries = palette ? std::min(max + 1, 200u) : 0;
	for (unsigned i = 0; i < entries; i++) {
		spec.palette.push_back({png_byte(hash(i, 0)), png_byte(hash(i, 1)), png_byte(hash(i, 2))});
	}
	if (palette && f.trns) {
		// Each alpha value is given its own index; resize trims the list for small palettes, so
		// depth 4 keeps all five values.
		spec.palette_alpha = {0, 128, 255, 1, 254};
		spec.palette_alpha.resize(std::min<size_t>(entries, 5));
	}
	for (int k = 0; k < w * h; k++) {
		// Every third pixel repeats the first, so tRNS colours occur.
		unsigned src = k % 3 == 0 ? 0 : k;
		for (int c = 0; c < n; c++) {
			// Reduced modulo the depth's range, so the value fits the bits encode packs it into.
			unsigned v = hash(src, c) % (max + 1);
			if (palette) {
				// Palette samples are indices and must stay below the number of entries.
				v = hash(src, c) % entries;
			}
			if (has_alpha && c == n - 1) {
				// The alpha channel cycles through fully clear, fully opaque and a hashed value,
				// so premultiplication and bounds see all three kinds.
				v = k % 4 == 0 ? 0 : k % 4 == 1 ? max : v;
			}
			spec.samples.push_back(uint16_t(v));
		}
	}
	// The colour key is pixel 0's own colour, so every pixel with k % 3 == 0 matches it.
	if (f.trns && !palette) {
		spec.trns_colour = true;
		// Both the grey and the RGB fields are filled; the reader uses whichever the colour type
		// needs.
		spec.trns.gray = spec.samples[0];
		spec.trns.red = spec.samples[0];
		spec.trns.green = spec.samples[n > 1 ? 1 : 0];
		spec.trns.blue = spec.samples[n > 2 ? 2 : 0];
	}

	// Expected pixels are built from the stored samples, so they include the per-pixel alpha
	// overrides above.
	expected = {w, h, {}};
	for (int k = 0; k < w * h; k++) {
		const uint16_t *s = &spec.samples[size_t(k) * n];
		uint8_t rgba[4];
		// Palette pixels take their alpha from palette_alpha; an index past its end is opaque.
		if (palette) {
			png_color e = spec.palette[s[0]];
			rgba[0] = e.red;
			rgba[1] = e.green;
			rgba[2] = e.blue;
			// The index into the palette is compared with the alpha table's size.
			rgba[3] = s[0] < spec.palette_alpha.size() ? spec.palette_alpha[s[0]] : 255;
		}
		else {
			// Grey samples are copied into R, G and B alike.
			bool colour = f.colour_type & PNG_COLOR_MASK_COLOR;
			for (int c = 0; c < 3; c++) {
				rgba[c] = to8(s[colour ? c : 0], f.bit_depth);
			}
			rgba[3] = has_alpha ? to8(s[n - 1], f.bit_depth) : 255;
			// For grey, only s[0] is compared; the ternary keeps s[1] and s[2] unread when they do
			// not exist.
			bool keyed = colour ? s[0] == spec.trns.red && s[1] == spec.trns.green && s[2] == spec.trns.blue
				: s[0] == spec.trns.gray;
			// A pixel matching the key becomes fully transparent.
			if (spec.trns_colour && keyed) {
				rgba[3] = 0;
			}
		}
		expected.rgba.insert(expected.rgba.end(), rgba, rgba + 4);
	}
	return spec;
}

// Scans only every fourth byte, the alpha byte; any value other than 255 counts as transparency.
bool any_alpha(const Pixels &rgba)
{
	for (size_t i = 3; i < rgba.size(); i += 4) {
		if (rgba[i] != 255) {
			return true;
		}
	}
	return false;
}

// The sizes include 1 by 1 and single rows and columns, so some Adam7 passes are empty and some
// rows end partway through a byte.
TEST(ReadPng, EveryColourTypeAndDepthAndItsInterlacedTwin)
{
	// 13 by 11 leaves partial bytes at the low depths and fills every interlace pass.
	const qel::util::Size<int> sizes[] = {{13, 11}, {1, 1}, {3, 2}, {1, 9}, {9, 1}};
	for (const Format &f : formats) {
		for (auto s : sizes) {
			SCOPED_TRACE(std::string(f.name) + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
			Picture expected;
			Png_Spec spec = make_fixture(f, s.w, s.h, expected);
			Decoded plain = decode(encode(spec));
			ASSERT_TRUE(plain.ok);
			EXPECT_EQ(plain.size.w, s.w);
			EXPECT_EQ(plain.size.h, s.h);
			// The reader returns rows bottom-up and colours premultiplied by alpha, so the
			// straight expected picture is converted before comparing.
			EXPECT_EQ(plain.pixels, test::premultiplied(test::bottom_up(expected)));
			EXPECT_EQ(plain.alpha_present, any_alpha(expected.rgba));

			// The same samples interlaced must give identical pixels and bounds.
			spec.interlaced = true;
			Decoded adam7 = decode(encode(spec));
			ASSERT_TRUE(adam7.ok);
			EXPECT_EQ(adam7.pixels, plain.pixels);
			EXPECT_EQ(adam7.top_left.x, plain.top_left.x);
			EXPECT_EQ(adam7.top_left.y, plain.top_left.y);
			EXPECT_EQ(adam7.bottom_right.x, plain.bottom_right.x);
			EXPECT_EQ(adam7.bottom_right.y, plain.bottom_right.y);
		}
	}
}

// T is fully transparent, H is half transparent and O is opaque. Only H and O count toward the
// bounds.
TEST(ReadPng, PremultipliesAndBoundsCountStoredRows)
{
	const uint8_t T[4] = {90, 80, 70, 0};
	const uint8_t H[4] = {200, 100, 50, 128};
	const uint8_t O[4] = {10, 20, 30, 255};
	// H is at picture row 0, column 2, and O at row 1, column 1. Flipped bottom-up, they sit at
	// stored rows 2 and 1.
	const uint8_t *rows[3][4] = {{T, T, H, T}, {T, O, T, T}, {T, T, T, T}};
	Picture p = {4, 3, {}};
	for (auto &row : rows) {
		for (const uint8_t *px : row) {
			p.rgba.insert(p.rgba.end(), px, px + 4);
		}
	}
	Decoded d = decode(encode_rgba(p));
	ASSERT_TRUE(d.ok);
	// Stored row 2 is the top row of the picture.
	const uint8_t *half = &d.pixels[(2 * 4 + 2) * 4];
	// 200 * 128 / 255 is about 100.4, kept as 100; 100 and 50 scale to 50 and 25 the same way.
	EXPECT_EQ(Pixels(half, half + 4), (Pixels{100, 50, 25, 128}));
	const uint8_t *clear = &d.pixels[(2 * 4 + 0) * 4];
	EXPECT_EQ(Pixels(clear, clear + 4), (Pixels{0, 0, 0, 0}));
	// Bounds are inclusive and in stored rows: columns 1 to 2, rows 1 to 2.
	EXPECT_EQ(d.top_left.x, 1);
	EXPECT_EQ(d.top_left.y, 1);
	EXPECT_EQ(d.bottom_right.x, 2);
	EXPECT_EQ(d.bottom_right.y, 2);
	EXPECT_TRUE(d.alpha_present);
}

// Every pixel has the same alpha. Any nonzero alpha counts as visible; a picture with none gives
// -1 for all four bounds.
TEST(ReadPng, BoundsAndTransparencyOfWholePictures)
{
	struct Case {
		const char *name;
		uint8_t alpha;
		int x0, y0, x1, y1;
		bool alpha_present;
	};
	// A 5 by 3 picture spans columns 0..4 and rows 0..2, so a fully visible one reports (0, 0) to
	// (4, 2).
	const Case cases[] = {
		{"opaque", 255, 0, 0, 4, 2, false},
		{"half transparent", 1, 0, 0, 4, 2, true},
		{"fully transparent", 0, -1, -1, -1, -1, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// The alpha flag is false only when every pixel is 255.
		Picture p = {5, 3, {}};
		for (int i = 0; i < 15; i++) {
			p.rgba.insert(p.rgba.end(), {200, 201, 202, c.alpha});
		}
		Decoded d = decode(encode_rgba(p));
		ASSERT_TRUE(d.ok);
		EXPECT_EQ(d.top_left.x, c.x0);
		EXPECT_EQ(d.top_left.y, c.y0);
		EXPECT_EQ(d.bottom_right.x, c.x1);
		EXPECT_EQ(d.bottom_right.y, c.y1);
		EXPECT_EQ(d.alpha_present, c.alpha_present);
	}
}

// Samples {0, 2} pick the first and third entries of a three-colour palette.
TEST(ReadPng, PaletteOutParameter)
{
	// Png_Spec's aggregate order is width, height, colour type, depth, interlaced, samples,
	// palette, palette alpha, key flag, key.
	Png_Spec spec = {2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {0, 2}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
		{}, false, {}};
	Decoded d = decode(encode(spec));
	ASSERT_TRUE(d.ok);
	const SDL_Color want[3] = {{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}};
	// The table is 256 entries long. Entries from the file come out opaque; every later entry,
	// alpha included, is zero.
	for (int i = 0; i < 256; i++) {
		SDL_Color w = i < 3 ? want[i] : SDL_Color{0, 0, 0, 0};
		SDL_Color g = d.palette[i];
		EXPECT_TRUE(g.r == w.r && g.g == w.g && g.b == w.b && g.a == w.a) << "entry " << i;
	}
	EXPECT_EQ(d.pixels, (Pixels{1, 2, 3, 255, 7, 8, 9, 255}));

	// A file without a palette leaves a zeroed table.
	Decoded rgb = decode(encode_rgba({1, 1, {1, 2, 3, 255}}));
	// An RGBA file has no PLTE, so the whole table stays zero.
	ASSERT_TRUE(rgb.ok);
	for (const SDL_Color &c : rgb.palette) {
		ASSERT_TRUE(c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0);
	}
}

// Only the file and size are required; the other outputs can be skipped with null.
TEST(ReadPng, OutParametersMayBeNull)
{
	std::string bytes = encode_rgba({1, 1, {1, 2, 3, 4}});
	SDL_RWops *file = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
	qel::util::Size<int> size;
	// The buffer is allocated with new[], so the caller frees it with delete[].
	unsigned char *p = gfx::read_png(file, size, nullptr, nullptr, nullptr, nullptr);
	SDL_RWclose(file);
	ASSERT_NE(p, nullptr);
	EXPECT_EQ(size.w, 1);
	delete[] p;
}

// A chunk with a correct CRC, for files libpng would refuse to write.
std::string chunk(const std::string &type, const std::string &data)
{
	// PNG stores lengths and CRCs big-endian.
	auto be32 = [](uint32_t v) {
		return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
	};
	std::string body = type + data;
	// The CRC covers the chunk type and data but not the length.
	uint32_t crc = png_uint_32(crc32(0, reinterpret_cast<const Bytef *>(body.data()), uInt(body.size())));
	// Layout: length, type, data, CRC.
	return be32(uint32_t(data.size())) + body + be32(crc);
}

// A PNG signature and an IHDR with the given size, with no image data after it.
std::string ihdr(uint32_t w, uint32_t h)
{
	auto be32 = [](uint32_t v) {
		return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
	};
	return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", be32(w) + be32(h) + std::string("\x08\x06\0\0\0", 5));
}

// Each bad file must make read_png return null, so decode reports not ok.
TEST(ReadPng, FilesItCannotReadAnswerNull)
{
	Picture p = {6, 5, {}};
	for (int i = 0; i < 30; i++) {
		p.rgba.insert(p.rgba.end(), {uint8_t(i * 8), 7, 9, uint8_t(i * 9)});
	}
	std::string good = encode_rgba(p);
	// Flipping bits in the middle of the file breaks a CRC or the compressed stream.
	std::string bad_crc = good;
	bad_crc[bad_crc.size() / 2] ^= 0x55;
	// A well-formed file just over the pixel limit: one-bit grey, all black.
	Png_Spec huge = {8193, 8192, PNG_COLOR_TYPE_GRAY, 1, false, {}, {}, {}, false, {}};
	// 8193 * 8192 = 67,117,056 pixels; 8192 * 8192 = 67,108,864 is accepted in the next test, so
	// the limit lies between them.
	struct Case {
		const char *name;
		std::string bytes;
	};
	// The huge header alone must fail before any pixel memory is allocated for it.
	const Case cases[] = {
		{"empty", ""},
		{"other signature", "GIF89a\x01\x00\x01\x00"},
		{"signature only", good.substr(0, 8)},
		{"signature, then garbage", good.substr(0, 4) + std::string(200, 'x')},
		{"corrupt data", bad_crc},
		{"header of a huge picture", ihdr(100000, 100000)},
		{"complete file over the pixel limit", encode(huge)},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_FALSE(decode(c.bytes).ok);
	}
	// Every truncation of a good file, up to a missing end chunk.
	for (size_t n = 0; n < good.size(); n++) {
		// Every prefix shorter than the whole file fails, including the one missing only the end
		// chunk, so a missing end chunk is not accepted.
		ASSERT_FALSE(decode(good.substr(0, n)).ok) << "cut at " << n;
	}
	EXPECT_TRUE(decode(good).ok);

	qel::util::Size<int> size;
	// A null file gives null without touching the other parameters.
	EXPECT_EQ(gfx::read_png(nullptr, size, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST(ReadPng, AHeaderClaimingMoreThanTheFileHoldsAnswersNull)
{
	// 8192 by 8192 is within the pixel limit, but a few bytes of data cannot
	// make 256 MiB of pixels.
	std::string cut = ihdr(8192, 8192) + chunk("IDAT", std::string(20, '\0'));
	// Keeps the input tiny, so a failure here cannot come from the file's size.
	EXPECT_LT(cut.size(), 80u);
	EXPECT_FALSE(decode(cut).ok);
}

// 20000 is wider than 8192, yet 40000 pixels is far below the limit, so width alone is not
// refused.
TEST(ReadPng, WidePicturesWithinThePixelLimitAreRead)
{
	Png_Spec wide = {20000, 2, PNG_COLOR_TYPE_GRAY, 8, false, {}, {}, {}, false, {}};
	// Grey 77 is opaque, so premultiplication keeps it at 77.
	wide.samples.assign(40000, 77);
	Decoded d = decode(encode(wide));
	ASSERT_TRUE(d.ok);
	EXPECT_EQ(d.size.w, 20000);
	// The last pixel's red byte: with 2 rows of 20000, index 39999.
	EXPECT_EQ(d.pixels[4 * 39999], 77);
}

// Top-row-first straight RGBA, with alpha cycling through 0, 255 and a hashed value.
Picture sample_picture(int w, int h)
{
	Picture p = {w, h, {}};
	for (int k = 0; k < w * h; k++) {
		// A per-pixel alpha mix, so the round trips cover clear, opaque and partly transparent
		// pixels.
		uint8_t a = k % 4 == 0 ? 0 : k % 4 == 1 ? 255 : uint8_t(hash(k, 3));
		p.rgba.insert(p.rgba.end(), {uint8_t(hash(k, 0)), uint8_t(hash(k, 1)), uint8_t(hash(k, 2)), a});
	}
	return p;
}

Decoded read_file(const std::string &path)
{
	Decoded d;
	// A failed open leaves file null, which read_png answers with null.
	SDL_RWops *file = SDL_RWFromFile(path.c_str(), "rb");
	unsigned char *p = gfx::read_png(file, d.size, nullptr, nullptr, nullptr, &d.alpha_present);
	// Closed only when opened, as SDL_RWclose is not given null here.
	if (file) {
		SDL_RWclose(file);
	}
	if (p) {
		d.ok = true;
		// The decoded buffer holds four bytes for each of w * h pixels.
		d.pixels.assign(p, p + size_t(d.size.w) * d.size.h * 4);
		delete[] p;
	}
	return d;
}

// save_png takes straight pixels top row first; reading them back yields them bottom-up and
// premultiplied.
TEST(SavePng, WrittenFilesReadBack)
{
	test::Temp_Dir dir;
	const qel::util::Size<int> sizes[] = {{1, 1}, {7, 5}, {64, 3}};
	for (bool alpha : {true, false}) {
		for (auto s : sizes) {
			SCOPED_TRACE(std::to_string(alpha) + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
			Picture p = sample_picture(s.w, s.h);
			std::string path = dir / "out.png";
			// With alpha false, only colour is written, so every pixel reads back opaque.
			ASSERT_TRUE(gfx::save_png(path, p.rgba.data(), {s.w, s.h}, alpha));
			Decoded d = read_file(path);
			ASSERT_TRUE(d.ok);
			EXPECT_EQ(d.size.w, s.w);
			EXPECT_EQ(d.size.h, s.h);
			Pixels want = test::bottom_up(p);
			// The expected alpha becomes 255 before premultiplying, which leaves the colour
			// unscaled.
			if (!alpha) {
				for (size_t i = 3; i < want.size(); i += 4) {
					want[i] = 255;
				}
			}
			// Each case overwrites the same out.png; the read happens before the next save.
			EXPECT_EQ(d.pixels, test::premultiplied(want));
		}
	}
}

// What an image save does: the kept pixels, top row first, in straight colour.
TEST(SavePng, StraightColourRoundTripGivesBackTheReadPixels)
{
	// The same steps a save of a read image takes: flip to top-first, unpremultiply, save.
	test::Temp_Dir dir;
	Decoded first = decode(encode_rgba(sample_picture(16, 16)));
	ASSERT_TRUE(first.ok);
	// Undoes the bottom-up order of the read buffer.
	Pixels straight = test::bottom_up(first.pixels, 16, 16);
	// Must recover colours that premultiply back to the same bytes, or the final comparison fails.
	gfx::unpremultiply_alpha(straight.data(), 16 * 16);
	ASSERT_TRUE(gfx::save_png(dir / "again.png", straight.data(), {16, 16}, true));
	Decoded again = read_file(dir / "again.png");
	ASSERT_TRUE(again.ok);
	// Byte-for-byte equality shows that unpremultiply, save and read lose nothing a reader can
	// see.
	EXPECT_EQ(again.pixels, first.pixels);
}

// For each of the 65536 colour and alpha pairs, unpremultiplying and premultiplying again must
// return the same byte. At alpha 255 the colour itself comes back.
TEST(SavePng, UnpremultiplyInvertsEveryPremultipliedValue)
{
	for (int a = 0; a < 256; a++) {
		for (int c = 0; c < 256; c++) {
			// At alpha 0 every colour premultiplies to 0, so any unpremultiplied result passes.
			uint8_t p = test::premultiplied(uint8_t(c), uint8_t(a));
			uint8_t px[4] = {p, p, p, uint8_t(a)};
			gfx::unpremultiply_alpha(px, 1);
			ASSERT_EQ(test::premultiplied(px[0], uint8_t(a)), p) << "colour " << c << " alpha " << a;
			if (a == 255) {
				ASSERT_EQ(px[0], c);
			}
		}
	}
}

// Each failure must return false and close every file it opened; the descriptor count before and
// after shows that.
TEST(SavePng, FailuresAnswerFalseAndLeaveNoFileOpen)
{
	test::Temp_Dir dir;
	// Hashed bytes, so the large save to the full device writes real image data rather than a
	// uniform picture.
	Pixels big(512 * 512 * 4);
	for (size_t i = 0; i < big.size(); i++) {
		big[i] = uint8_t(hash(unsigned(i), 9));
	}
	// Counted after the buffer is built, so only descriptors the saves open can change it.
	int before = test::open_descriptors();
	EXPECT_FALSE(gfx::save_png(dir / "null.png", nullptr, {1, 1}, true));
	EXPECT_FALSE(test::file_exists(dir / "null.png"));
	// A zero width with valid pixels must fail too.
	EXPECT_FALSE(gfx::save_png(dir / "empty.png", big.data(), {0, 3}, true));
	EXPECT_FALSE(gfx::save_png(dir / "no/such/dir.png", big.data(), {1, 1}, true));
	// Writing to /dev/full fails with no space left, once for a tiny picture and once for a large
	// one without alpha.
	EXPECT_FALSE(gfx::save_png("/dev/full", big.data(), {1, 1}, true));
	EXPECT_FALSE(gfx::save_png("/dev/full", big.data(), {512, 512}, false));
	// An unchanged count shows that no failure path leaves a descriptor open.
	EXPECT_EQ(test::open_descriptors(), before);
}

} // namespace
