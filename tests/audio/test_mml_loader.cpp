// The MML loader's output: tokens, lines, headers, timelines and triggers,
// read from real streams at the device's 44100 Hz.
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "audio/mml_loader.h"
#include "audio/mml_track.h"
#include "audio_fixtures.h"
#include "qel/audio/mml.h"
#include "qel/audio/sample.h"
#include "qel/core/error.h"

using namespace qel::audio;

namespace {

class MMLLoader : public test::Audio_Test {
protected:
	void TearDown() override
	{
		for (Sample *sample : data.samples) {
			delete sample;
		}
		test::Audio_Test::TearDown();
	}

	// The piece as the loader reads it; its samples go with the test.
	const Piece_Data &read(const std::string &text, const std::string &name = "song.mml")
	{
		for (Sample *sample : data.samples) {
			delete sample;
		}
		data = Piece_Data();
		SDL_RWops *rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
		try {
			data = read_mml(rw, name, true);
		}
		catch (...) {
			SDL_RWclose(rw);
			throw;
		}
		SDL_RWclose(rw);
		return data;
	}

	std::string wav(const std::string &name)
	{
		std::string path = dir / name;
		test::write_file(path, test::make_wav_float(44100, 1, std::vector<float>(100, 0.25f)));
		return path;
	}

	Piece_Data data;
};

float v(int n)
{
	return n / 255.0f;
}

TEST_F(MMLLoader, TokensEndAtTheirKindsOfCharacter)
{
	struct Case {
		const char *text;
		std::vector<std::string> tokens;
	};
	const Case cases[] = {
		{"c4.", {"c4."}},
		{"@VAS3 = 1", {"@VAS3", "=", "1"}},
		{"@VAs3", {"@VA", "s3"}},
		{"c8d", {"c8", "d"}},
		{"l8,c", {"l8", ",", "c"}},
		{"  o4  a+16.. ", {"o4", "a+16.."}},
		{"c/d", {"c", "/", "d"}},
		{"c^", {"c", "w"}},
		{"", {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		std::vector<std::string> got;
		int position = 0;
		for (std::string t = token(c.text, &position); !t.empty(); t = token(c.text, &position)) {
			got.push_back(t);
		}
		EXPECT_EQ(got, c.tokens);
		EXPECT_EQ(position, static_cast<int>(strlen(c.text)));
	}
	// A longer run is cut at 111 characters and read past whole.
	std::string run = "c" + std::string(300, '1') + " d";
	int position = 0;
	EXPECT_EQ(token(run.c_str(), &position).size(), 111u);
	EXPECT_EQ(token(run.c_str(), &position), "d");
}

TEST_F(MMLLoader, LinesAreTrackTextOrHeaders)
{
	struct Case {
		std::string file;
		std::vector<std::string> texts;
	};
	const Case cases[] = {
		{"A c d ; comment\n", {"c d"}},
		{"A cde\nA fg\n", {"cdefg"}},
		{"A c4^8 d\n", {"c4w d"}},
		{"A c4^^8\n", {"c4w8"}},
		{"A c\nC d\n", {"c", "", "d"}},
		{"A c\n  \n; only a comment\nx d e\n#A f\n@Q0 g\n3 a\nA\n", {"c"}},
		{"A c\r\nB d\t \r\n", {"c", "d"}},
		// The text ends at the end of the file, past its NUL bytes.
		{std::string("A c\0junk\nB d\n", 13), {"c", "d"}},
		{"A c^", {"c^"}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		const Piece_Data &piece = read(c.file);
		std::vector<std::string> texts;
		for (const Track_Data &track : piece.tracks) {
			texts.push_back(track.text);
		}
		EXPECT_EQ(texts, c.texts);
	}
	// Lines of any length are read whole.
	std::string notes(3000, 'c');
	EXPECT_EQ(read("A " + notes + "\n").tracks.at(0).text, notes);
	EXPECT_EQ(read("A " + notes + "\n").tracks.at(0).absolute_numbers.size(), 3000u);
}

TEST_F(MMLLoader, NoteLengthsAtTheDeviceRate)
{
	struct Case {
		const char *note;
		int length, tempo, frames;
	};
	const Case cases[] = {
		{"c", 4, 120, 22050}, {"c8", 4, 120, 11025}, {"c4.", 4, 120, 33075},
		{"c2..", 4, 120, 77175}, {"r16", 4, 120, 5512}, {"a+8", 4, 120, 11025},
		{"c", 8, 240, 5512}, {"w8", 4, 120, 11025},
		// Tempo and length below 1 count as 1.
		{"c", 4, 0, 2646000}, {"c", 0, 120, 88200}, {"r-4", 4, 120, 88200}, {"c", 4, -5, 2646000},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.note);
		EXPECT_EQ(onenotelength(c.note, c.length, c.tempo, 'w'), c.frames);
	}
	// A tie after a note skips its sign.
	EXPECT_EQ(onenotelength("w-8", 4, 120, 'c'), 11025);
	EXPECT_EQ(onenotelength("w-8", 4, 120, 'w'), 176400 / 2);
}

TEST_F(MMLLoader, HeadersDefineTables)
{
	const Piece_Data &piece = read(
		"@D0 = 0 64 128 255\n"
		"@D2 -10 20\n"
		"@PN0 = c4 e4 g4\n"
		"@PA1 = { 100 200 }\n"
		"@PR0 = -5 5\n"
		"@VAS3 = 255 128\n"
		"@VAs1 = 7\n"
		"@VO1 = -51 51\n"
		"@R2 { 3 1 100 255 0 }\n"
		"@R0 9 2\n"
		"@R1 { 4  2 }\n");
	ASSERT_EQ(piece.duty.size(), 3u);
	EXPECT_EQ(piece.duty[0], (std::vector<float>{0.0f, 0.2509804f, 0.5019608f, 1.0f}));
	EXPECT_TRUE(piece.duty[1].empty());
	EXPECT_EQ(piece.duty[2], (std::vector<float>{v(20)}));
	ASSERT_EQ(piece.absolute_pitch.size(), 2u);
	EXPECT_EQ(piece.absolute_pitch[0],
		(std::vector<float>{0.0f, note_pitches[0][4], note_pitches[4][4], note_pitches[7][4]}));
	EXPECT_FLOAT_EQ(piece.absolute_pitch[0][1], 261.6256f);
	EXPECT_EQ(piece.absolute_pitch[1], (std::vector<float>{0.0f, 100.0f, 200.0f}));
	EXPECT_EQ(piece.relative_pitch.at(0), (std::vector<float>{-5.0f, 5.0f}));
	ASSERT_EQ(piece.volume.size(), 4u);
	EXPECT_EQ(piece.volume[3], (std::vector<float>{1.0f, v(128)}));
	// '@VAs1' ends after '@VA': mode and number empty.
	EXPECT_EQ(piece.volume[0], (std::vector<float>{v(7)}));
	EXPECT_EQ(piece.volume_modes, (std::vector<char>{' ', ' ', ' ', 'S'}));
	EXPECT_EQ(piece.offset.at(1), (std::vector<float>{v(-51), v(51)}));
	ASSERT_EQ(piece.reverb_types.size(), 3u);
	auto fields = [](const MML::Reverb_Type &r) {
		return std::vector<int>{r.count, r.kind, r.delay, r.first_volume, r.last_volume};
	};
	EXPECT_EQ(fields(piece.reverb_types[2]), (std::vector<int>{3, 1, 100, 255, 0}));
	// Without a brace the first token is the first field; two spaces an empty one.
	EXPECT_EQ(fields(piece.reverb_types[0]), (std::vector<int>{0, 9, 2, 0, 0}));
	EXPECT_EQ(fields(piece.reverb_types[1]), (std::vector<int>{4, 0, 2, 0, 0}));
}

TEST_F(MMLLoader, TimelinesOfVolumesOffsetsAndDuties)
{
	const Piece_Data &piece = read(
		"@VAS0 = 255 128\n"
		"@VO1 = 51 -51\n"
		"@D1 = 255 255 255 0\n"
		"A @VAS0 c d @VAS0\n"
		"B @VO1 c @VO1 v51 y64 c\n"
		"C @D1 c @D1\n");
	ASSERT_EQ(piece.tracks.size(), 3u);
	EXPECT_EQ(piece.tracks[0].volumes, (Timeline{{0, 1.0f}, {11025, 1.0f}, {22050, v(128)},
		{22050, 1.0f}, {33075, 1.0f}, {44100, v(128)}, {44100, 1.0f}}));
	EXPECT_EQ(piece.tracks[1].offsets, (Timeline{{0, 0.0f}, {11025, v(51)}, {22050, v(-51)},
		{22050, 0.0f}, {44100, 0.0f}}));
	EXPECT_EQ(piece.tracks[1].volumes, (Timeline{{0, 1.0f}, {22050, 1.0f}, {22050, v(51)},
		{44100, v(51)}}));
	EXPECT_EQ(piece.tracks[1].duties, (Timeline{{0, v(128)}, {22050, v(128)}, {22050, v(64)},
		{44100, v(64)}}));
	// Duty steps are whole frames; a value equal to both neighbours is skipped.
	EXPECT_EQ(piece.tracks[2].duties, (Timeline{{0, v(128)}, {5512, 1.0f}, {16536, 1.0f},
		{22050, 0.0f}, {22050, v(128)}}));
	EXPECT_EQ(piece.tracks[0].tail_rest, 0);
	EXPECT_EQ(piece.tracks[2].tail_rest, 22050);
}

TEST_F(MMLLoader, TablesInForcePerNoteAndTheBasePitch)
{
	const Piece_Data &piece = read(
		"@PA0 = 100 200\n"
		"@PR0 = 1 2\n"
		"A o5 @PA0 c r @PA0 @PR0 d @PR0 e @PA7 f\n");
	EXPECT_EQ(piece.tracks[0].absolute_numbers, (std::vector<int>{0, 0, -1, -1, -1}));
	EXPECT_EQ(piece.tracks[0].relative_numbers, (std::vector<int>{-1, -1, 0, -1, -1}));
	// The first note after the definition, in that track's octave.
	EXPECT_EQ(piece.absolute_pitch[0][0], note_pitches[0][5]);
	// Notes outside the table are kept inside it.
	EXPECT_EQ(read("@PN0 = c-3 b+4 c12\nA o12 b+\n").absolute_pitch[0],
		(std::vector<float>{note_pitches[11][10], note_pitches[0][3], note_pitches[11][4],
			note_pitches[0][10]}));
	// An octave step from the ends of the int range stays inside the octaves.
	EXPECT_EQ(read("@PA0 = 1\nA o2147483647 < c\n").absolute_pitch[0][0], note_pitches[0][10]);
	EXPECT_EQ(read("@PA0 = 1\nA o-2147483648 > c\n").absolute_pitch[0][0], note_pitches[0][0]);
}

TEST_F(MMLLoader, SampleTriggersAndTails)
{
	std::string kick = wav("kick.wav");
	const Piece_Data &piece = read(
		"@S1 {" + kick + "}\n"
		"A @S1 c\n"
		"B @S1 c\n"
		"C s1 r @S1 c8 w8 ^8 d @S1 e\n");
	ASSERT_EQ(piece.samples.size(), 2u);
	EXPECT_EQ(piece.samples[0], nullptr);
	ASSERT_NE(piece.samples[1], nullptr);
	ASSERT_EQ(piece.wav_starts.size(), 3u);
	auto fields = [](const MML::Wav_Start &w) {
		return std::vector<int>{w.sample, w.start, w.length};
	};
	// The second equals the one before it and is not added.
	EXPECT_EQ(fields(piece.wav_starts[0]), (std::vector<int>{1, 0, 0}));
	// The caret's tie takes the default length: its 8 was removed.
	EXPECT_EQ(fields(piece.wav_starts[1]), (std::vector<int>{1, 22050, 44100}));
	EXPECT_EQ(fields(piece.wav_starts[2]), (std::vector<int>{1, 66150, 22050}));
	EXPECT_EQ(piece.tracks[0].tail_rest, 110250 - 22050);
	EXPECT_EQ(piece.tracks[2].tail_rest, 0);
}

TEST_F(MMLLoader, SamplesAreSearchedBesideThePiece)
{
	wav("kick.wav");
	const Piece_Data &piece = read("@S0 {kick.wav}\n@S0 { kick.wav }\n", dir / "song.mml");
	ASSERT_EQ(piece.samples.size(), 1u);
	EXPECT_EQ(piece.samples[0]->get_length(), 100u);
	EXPECT_THROW(read("@S0 {kick.wav}\n", "song.mml"), qel::util::LoadError);
	EXPECT_THROW(read("@S0 {missing.wav}\n", dir / "song.mml"), qel::util::LoadError);
	// Without both braces nothing is defined.
	EXPECT_TRUE(read("@S0 {kick.wav\n@S1 kick.wav}\n").samples.empty());
}

TEST_F(MMLLoader, PassCountFromTheCommandLine)
{
	test::stop_audio();
	ASSERT_TRUE(test::start_audio({"+mml_loops", "2"}));
	std::string text = "A c\nB d\nC e\n";
	MML piece(SDL_RWFromConstMem(text.data(), static_cast<int>(text.size())), true);
	EXPECT_TRUE(use_mml_loops);
	EXPECT_EQ(mml_loops, 6);
	EXPECT_EQ(num_tracks, 3);
}

// Bad numbers are refused with an error or kept inside their bounds; under
// the sanitizers every case also plays a second of itself.
TEST_F(MMLLoader, BadNumbersLoadOrFailCleanly)
{
	std::string kick = wav("kick.wav");
	std::string many_values;
	for (int i = 0; i < 3000; i++) {
		many_values += " " + std::to_string(100 + i % 200);
	}
	struct Case {
		std::string file;
		bool loads;
	};
	const Case cases[] = {
		{"@D-1 = 1\n", false},
		{"@D99999999999 = 1\n", false},
		{"@PA256 = 1\n", false},
		{"@VAS-3 = 1\n", false},
		{"@VO70000 = 1\n", false},
		{"@R-1 {1 1 1 1 1}\n", false},
		{"@S300 {" + kick + "}\n", false},
		{"@S0 {" + kick + "}\n@S0 {" + kick + "}\n@D-1\n", false},
		{"@R0 {99999 1 -50 255 0}\nA @R0 c @R0\n", true},
		{"@R0 {3 4 99999999 255 0}\nA @R0 c-4 d+ @R0 e-\n", true},
		{"A t0 c\n", true},
		{"A l0 c\n", true},
		{"A r-4 c-99999999999\n", true},
		{"A o-5 c o99 d < > c\n", true},
		{"A o2147483647 < c o-2147483648 > d\n", true},
		{"@VAS0 = 1\nA @VAS-1 c @VAS-1 @VAS99 d @VAS99 @VO-1 e @VO-1 @D-4 f @D-4\n", true},
		{"@PA0 = 1 2\n@PR0 = 3\nA @PA-3 c @PA-3 @PR99 d @PR-1 e @PR-1\n", true},
		{"@S0 {" + kick + "}\nA @S-2 c @S99 d @S99 @S0 e\n", true},
		{"@PA0 = 100 200\nA @PA0 @RT-3 @CP9 @CV-1 @BF-2 @BTYPE-1 m-9 c @RT99999999 d @TYPE99 e\n", true},
		{"A t1 l1 " + std::string(300, 'c') + "\n", false},
		// Segments shorter than a frame still take a step.
		{"@PA0 =" + many_values + "\n@VAS0 =" + many_values + "\nA @CP1 @CV2 @PA0 @VAS0 c64 d64 @VAS0\n", true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.file);
		SDL_RWops *rw = SDL_RWFromConstMem(c.file.data(), static_cast<int>(c.file.size()));
		if (!c.loads) {
			EXPECT_THROW(MML(rw, true), qel::util::LoadError);
			continue;
		}
		std::unique_ptr<MML> piece;
		ASSERT_NO_THROW(piece.reset(new MML(rw, true)));
		test::Mixer_Capture capture;
		piece->play(1.0f, true);
		for (float value : capture.frames(86)) {
			ASSERT_TRUE(std::isfinite(value));
		}
	}
	EXPECT_TRUE(playing().empty());
}

} // namespace
