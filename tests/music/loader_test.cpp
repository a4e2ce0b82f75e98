// The XM loader: real modules, the format's edge cases, and malformed files.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "music/xm_module.h"
#include "tests/music/xm_builder.h"
#include "tests/support/test_data.h"

namespace music {
namespace {

using test::Cell;
using test::TestSample;
using test::XmBuilder;

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty vector, which
// every caller rejects with ASSERT_FALSE(bytes.empty()) before loading.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Forwards to LoadSong with a non-null error string even when the caller passes none, so tests
// that only want the result still let the loader write its message somewhere; returns LoadSong's
// verdict unchanged.
bool Load(const std::vector<uint8_t>& bytes, Song& song, std::string* error = nullptr) {
  std::string ignored;
  return LoadSong(bytes.data(), bytes.size(), song, error ? error : &ignored);
}

// Expected header facts for one real file: channel count, pattern count, instrument count, song
// length in orders, and whether the file asks for linear frequencies.
struct RealModule {
  const char* file;
  int channels, patterns, instruments, length;
  bool linear;
};

// Most of these record a 21- or 22-byte module header, so their patterns do
// not start where a fixed 276-byte header would put them.
TEST(XmLoader, LoadsEveryRealModule) {
  KAVLAN_REQUIRE_TEST_DATA("xm");
  const RealModule modules[] = {
      {"ArpSlide_old.xm", 2, 1, 2, 1, true},
      {"OffsetRange.xm", 2, 1, 3, 1, true},
      {"PanSlideMem.xm", 2, 1, 2, 1, true},
      {"PatLoop-Break.xm", 2, 2, 4, 2, true},
      {"PatternDelaysRetrig.xm", 4, 1, 2, 1, false},
      {"Porta-LinkMem_old.xm", 2, 1, 1, 1, true},
      {"SetEnvPos.xm", 2, 1, 3, 1, true},
      {"TonePortamentoMemory.xm", 2, 1, 2, 1, true},
      {"VibratoWaveforms.xm", 2, 1, 2, 1, true},
      {"delay2.xm", 2, 1, 2, 1, false},
      {"envretrig.xm", 2, 1, 2, 1, true},
      {"key_off.xm", 2, 1, 5, 1, true},
      {"pattern_jump_ft2_break.xm", 2, 4, 1, 4, false},
      {"powermanga_music_menu.xm", 8, 11, 18, 9, false},
      {"zb-tnt.xm", 8, 14, 31, 13, true},
  };
  for (const RealModule& m : modules) {
    SCOPED_TRACE(m.file);
    const auto bytes = ReadFile(test::TestDataPath(m.file));
    ASSERT_FALSE(bytes.empty());
    Song song;
    std::string error;
    // The loader's error text is streamed into the failure message, so a refused real module shows
    // why it was refused.
    ASSERT_TRUE(Load(bytes, song, &error)) << error;
    EXPECT_EQ(song.channel_count, m.channels);
    EXPECT_EQ(song.pattern_count, m.patterns);
    EXPECT_EQ(song.instrument_count, m.instruments);
    EXPECT_EQ(song.length, m.length);
    EXPECT_EQ(song.linear_frequencies, m.linear ? 1 : 0);
    // At least one instrument must come out non-empty, which shows the loader actually read
    // instrument and sample headers rather than marking them all empty.
    int non_empty = 0;
    for (const Instrument& in : song.instruments) non_empty += in.empty == 0;
    EXPECT_GT(non_empty, 0);
  }
}

TEST(XmLoader, ZbTntDetails) {
  KAVLAN_REQUIRE_TEST_DATA("xm");
  Song song;
  ASSERT_TRUE(Load(ReadFile(test::TestDataPath("zb-tnt.xm")), song));
  EXPECT_EQ(song.speed, 8);
  EXPECT_EQ(song.bpm, 125);
  // One 16-bit sample in the song, loaded as frames of two bytes.
  int sixteen_bit = 0;
  // Counts 16-bit samples across every instrument; for each one, data_size is in bytes and length
  // in frames, so the data must be exactly twice the length.
  for (const Instrument& in : song.instruments)
    for (int s = 0; s < in.sample_count; ++s)
      if (in.samples[s]->sample.bits == 16) {
        ++sixteen_bit;
        EXPECT_EQ(in.samples[s]->sample.data_size, in.samples[s]->sample.length * 2);
      }
  EXPECT_EQ(sixteen_bit, 1);
}

// The base for the edge-case tests: one pattern holding a single row with note 49 on instrument 1,
// and one instrument wrapping the given sample; each test then changes one thing.
XmBuilder OneSampleModule(TestSample sample) {
  XmBuilder b;
  b.patterns = {{test::Row{Cell{49, 1}}}};
  b.instruments = {test::SimpleInstrument(std::move(sample))};
  return b;
}

TEST(XmLoader, HeaderValues) {
  struct Case {
    const char* what;
    int speed_field, bpm_field;
    int speed, bpm;
  } cases[] = {
      {"speed 0 means 6", 0, 125, 6, 125},
      {"fields keep their low byte", 0x103, 0x17D, 3, 125},
      {"BPM 32", 31, 32, 31, 32},
      {"BPM 3, the slowest a tick fits the mix", 6, 3, 6, 3},
  };
  // Each case writes raw header fields and checks what the loader keeps. Speed 0 becomes 6. Only
  // the low byte counts, so 0x103 gives 3 and 0x17D gives 0x7D, which is 125.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XmBuilder b = OneSampleModule(test::ConstantSample());
    b.speed = c.speed_field;
    b.bpm = c.bpm_field;
    Song song;
    ASSERT_TRUE(Load(b.Build(), song));
    EXPECT_EQ(song.speed, c.speed);
    EXPECT_EQ(song.bpm, c.bpm);
  }
}

TEST(XmLoader, ShortModuleHeaderHoldsOnlyTheUsedOrders) {
  XmBuilder b = OneSampleModule(test::ConstantSample());
  b.orders = {1, 0};
  b.patterns.push_back({test::Row{Cell{50, 1}}});
  // A 22-byte module header has room for only the orders in use, so the two orders {1, 0} must be
  // read from it and every later order must read as 0.
  b.header_size = 22;
  Song song;
  ASSERT_TRUE(Load(b.Build(), song));
  EXPECT_EQ(song.orders[0], 1);
  EXPECT_EQ(song.orders[1], 0);
  EXPECT_EQ(song.orders[2], 0);
  ASSERT_EQ(song.pattern_count, 2);
  // Note 50 in row 0 of pattern 1 shows that the patterns were found right after the short header
  // and kept in file order.
  PatternCell cells[2];
  ReadRow(song.patterns[1], 0, cells);
  EXPECT_EQ(cells[0].note, 50);
}

TEST(XmLoader, EmptyInstrumentTakesItsThirtyThreeBytes) {
  XmBuilder b = OneSampleModule(test::ConstantSample());
  // The sample-less instrument goes first, so the second instrument loads its 64-frame sample only
  // if the loader skipped exactly the empty instrument's bytes.
  b.instruments.insert(b.instruments.begin(), test::TestInstrument{});  // no samples
  Song song;
  ASSERT_TRUE(Load(b.Build(), song));
  EXPECT_EQ(song.instruments[0].empty, 1);
  EXPECT_EQ(song.instruments[0].sample_count, 0);
  EXPECT_EQ(song.instruments[1].empty, 0);
  EXPECT_EQ(song.instruments[1].samples[0]->sample.length, 64u);
}

TEST(XmLoader, PackedSizeZeroReadsAsEmptyRows) {
  XmBuilder b = OneSampleModule(test::ConstantSample());
  b.patterns = {std::vector<test::Row>(64)};
  Song song;
  ASSERT_TRUE(Load(b.Build(), song));
  ASSERT_EQ(song.patterns[0].packed_size, 0);
  EXPECT_EQ(song.patterns[0].rows, 64);
  // The cells are pre-filled with non-zero values, so the checks prove ReadRow clears every field
  // of a row in a pattern with no packed data, rather than leaving the old values.
  PatternCell cells[2] = {{5, 0x1234, 7, 9}, {5, 0x1234, 7, 9}};
  ReadRow(song.patterns[0], 10, cells);
  for (const PatternCell& c : cells) {
    EXPECT_EQ(c.note, 0);
    EXPECT_EQ(c.effect, 0);
    EXPECT_EQ(c.instrument, 0);
    EXPECT_EQ(c.volume, 0);
  }
}

TEST(XmLoader, RowDecodingPackedAndPlain) {
  XmBuilder b = OneSampleModule(test::ConstantSample());
  b.patterns = {std::vector<test::Row>(2)};
  // 0x9F has the packing bit and all five field bits set, and 0xB1 loses its top bit to become
  // note 0x31 (49). 0x88 carries only the effect type, giving 0x0F00. Row 1 starts with 97, no
  // packing bit, so five plain bytes follow. 0x90 carries only the parameter, giving 0x0020.
  b.raw_packed = {{
      0x9F, 0xB1, 0x02, 0x40, 0x0E, 0x61,  // row 0: every field; the note's top bit is dropped
      0x88, 0x0F,                          //        effect only
      97, 0x01, 0x00, 0x14, 0x00,          // row 1: plain cell, key off with K00
      0x90, 0x20,                          //        parameter only
  }};
  Song song;
  ASSERT_TRUE(Load(b.Build(), song));
  PatternCell cells[2];
  ReadRow(song.patterns[0], 0, cells);
  EXPECT_EQ(cells[0].note, 49);
  EXPECT_EQ(cells[0].instrument, 2);
  EXPECT_EQ(cells[0].volume, 0x40);
  EXPECT_EQ(cells[0].effect, 0x0E61);
  EXPECT_EQ(cells[1].note, 0);
  EXPECT_EQ(cells[1].effect, 0x0F00);
  ReadRow(song.patterns[0], 1, cells);
  EXPECT_EQ(cells[0].note, 97);
  EXPECT_EQ(cells[0].instrument, 1);
  EXPECT_EQ(cells[0].effect, 0x1400);
  EXPECT_EQ(cells[1].effect, 0x0020);
}

TEST(XmLoader, SixteenBitSampleHalvesIntoFrames) {
  TestSample s;
  // Type bit 0x10 marks 16-bit data, so the 1000 bytes become 500 frames while data_size keeps the
  // byte count.
  s.type = 0x10;
  s.deltas.assign(1000, 0);
  Song song;
  ASSERT_TRUE(Load(OneSampleModule(s).Build(), song));
  const audio::Sample& sample = song.instruments[0].samples[0]->sample;
  EXPECT_EQ(sample.bits, 16);
  EXPECT_EQ(sample.length, 500u);
  EXPECT_EQ(sample.data_size, 1000u);
}

TEST(XmLoader, DeltaDecoding) {
  TestSample eight;
  // 8-bit deltas add up modulo 256: 10, then 10 + 246 = 256, which wraps to 0, then 0 + 255, which
  // reads as -1 as a signed byte.
  eight.deltas = {10, 246, 255};
  Song song;
  ASSERT_TRUE(Load(OneSampleModule(eight).Build(), song));
  const auto* frames8 = song.instruments[0].samples[0]->sample.pcm->Samples8();
  EXPECT_EQ(frames8[0], 10);
  EXPECT_EQ(frames8[1], 0);
  EXPECT_EQ(frames8[2], -1);

  TestSample sixteen;
  sixteen.type = 0x10;
  // Little-endian 16-bit deltas: 0x8000 gives -32768; adding 0xFFFF (-1) wraps to 32767; adding 2
  // gives 32769, which wraps to -32767.
  sixteen.deltas = {0x00, 0x80, 0xFF, 0xFF, 0x02, 0x00};  // deltas -32768, -1, +2 wrap
  ASSERT_TRUE(Load(OneSampleModule(sixteen).Build(), song));
  const auto* frames16 = song.instruments[0].samples[0]->sample.pcm->Samples16();
  EXPECT_EQ(frames16[0], -32768);
  EXPECT_EQ(frames16[1], 32767);
  EXPECT_EQ(frames16[2], -32767);
}

// Each case checks a guard frame written past the playable region, so that interpolation reading
// one frame ahead sees the sound the loop continues with. Loop offsets are in bytes, which equal
// frames for these 8-bit samples.
TEST(XmLoader, GuardFramesAndLoopTypes) {
  struct Case {
    const char* what;
    uint8_t type;
    uint32_t loop_start, loop_length;  // bytes
    audio::LoopType loop;
    int guard_frame, equals_frame;     // frame[guard] == frame[equals] after loading
    int guard2_frame;                  // -1, or a second guard equal to the first
  } cases[] = {
      {"no loop: the frame past the end", 0, 0, 0, audio::LoopType::None, 8, 7, -1},
      {"forward loop 2..6", 1, 2, 4, audio::LoopType::Forward, 6, 2, -1},
      {"pingpong loop 2..6", 2, 2, 4, audio::LoopType::PingPong, 6, 5, 7},
      {"pingpong loop to the end", 2, 4, 4, audio::LoopType::PingPong, 8, 7, 9},
      {"loop type 3 plays unlooped", 3, 2, 4, audio::LoopType::None, 8, 7, -1},
      {"zero-length loop plays unlooped", 1, 2, 0, audio::LoopType::None, 8, 7, -1},
  };
  // A forward loop over 2..6 copies frame 2 into frame 6. A ping-pong loop repeats its last frame,
  // 5, into frames 6 and 7. A ping-pong loop ending at frame 8 fills 8 and 9 with frame 7. Type 3
  // and zero-length loops fall back to no loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestSample s;
    s.deltas = {1, 2, 3, 4, 5, 6, 7, 8};  // frames 1, 3, 6, 10, 15, 21, 28, 36
    s.type = c.type;
    s.loop_start = c.loop_start;
    s.loop_length = c.loop_length;
    Song song;
    ASSERT_TRUE(Load(OneSampleModule(s).Build(), song));
    const audio::Sample& sample = song.instruments[0].samples[0]->sample;
    EXPECT_EQ(sample.loop_type, c.loop);
    const int8_t* f = sample.pcm->Samples8();
    EXPECT_EQ(f[c.guard_frame], f[c.equals_frame]);
    if (c.guard2_frame >= 0) {
      EXPECT_EQ(f[c.guard2_frame], f[c.guard_frame]);
    }
  }
}

TEST(XmLoader, SignatureMustMatchExactly) {
  XmBuilder b = OneSampleModule(test::ConstantSample());
  Song song;
  ASSERT_TRUE(Load(b.Build(), song));
  // Each of the 17 signature letters is changed in turn, to 'y' when it already is 'x' so the byte
  // always differs, and each single change must be refused with an error naming the signature.
  for (size_t i = 0; i < 17; ++i) {
    XmBuilder bad = b;
    bad.signature[i] = bad.signature[i] == 'x' ? 'y' : 'x';
    std::string error;
    EXPECT_FALSE(Load(bad.Build(), song, &error)) << "letter " << i;
    EXPECT_NE(error.find("signature"), std::string::npos);
  }
  // The refusal quotes what it found on one line of plain text.
  XmBuilder bad = b;
  // The newline at index 3 shows up as '?' in the quoted text, so the message the test expects
  // stays on one line.
  bad.signature[3] = '\n';
  std::string error;
  EXPECT_FALSE(Load(bad.Build(), song, &error));
  EXPECT_EQ(error,
            "XM signature at offset 0: expected \"Extended Module: \", found \"Ext?nded Module: \"");
}

// Each case breaks one field of an otherwise valid module and names a piece of text the loader's
// error must contain. BPM 0x102 keeps only its low byte, 2, which is below the accepted 3..255.
TEST(XmLoader, RefusesAbsurdValues) {
  struct Case {
    const char* what;
    void (*change)(XmBuilder&);
    const char* error;
  } cases[] = {
      {"no channels", [](XmBuilder& b) { b.channels = 0; }, "channel count"},
      {"33 channels", [](XmBuilder& b) { b.channels = 33; }, "channel count"},
      {"BPM 0", [](XmBuilder& b) { b.bpm = 0; }, "BPM"},
      {"BPM 1", [](XmBuilder& b) { b.bpm = 1; }, "expected 3..255, found 1"},
      {"BPM 2", [](XmBuilder& b) { b.bpm = 0x102; }, "expected 3..255, found 2"},
      {"song length 0", [](XmBuilder& b) { b.length = 0; }, "song length"},
      {"song length 257", [](XmBuilder& b) { b.length = 257; }, "song length"},
      {"module header of 19 bytes", [](XmBuilder& b) { b.header_size = 19; }, "header size"},
      {"pattern of 257 rows", [](XmBuilder& b) { b.patterns[0].resize(257); }, "row count"},
      {"pattern of 0 rows", [](XmBuilder& b) { b.patterns[0].clear(); }, "row count"},
      {"rows short of the packed size", [](XmBuilder& b) { b.packed_override = {40}; }, "packed size"},
      {"rows past the packed size", [](XmBuilder& b) { b.packed_override = {3}; }, "packed size"},
      {"17 samples",
       [](XmBuilder& b) { b.instruments[0].samples.resize(17, test::ConstantSample()); },
       "sample count"},
      {"enabled envelope without points",
       [](XmBuilder& b) { b.instruments[0].volume_envelope.type = 1; }, "point count"},
      {"enabled envelope with 13 points",
       [](XmBuilder& b) {
         // The point count is set to 13 while only one point is given, one more than the twelve
         // the error refers to.
         b.instruments[0].volume_envelope.type = 1;
         b.instruments[0].volume_envelope.points = {{0, 64}};
         b.instruments[0].volume_envelope.point_count = 13;
       },
       "point count"},
      {"sustain point past the twelve",
       [](XmBuilder& b) {
         auto& e = b.instruments[0].panning_envelope;
         e.type = 3;
         e.points = {{0, 32}, {10, 0}};
         e.sustain = 12;
       },
       "sustain point"},
      {"loop ends past the sample",
       [](XmBuilder& b) { b.instruments[0].samples[0].loop_length = 65; }, "sample loop end"},
      {"instrument header too small for its samples",
       [](XmBuilder& b) { b.instruments[0].header_size = 200; }, "too small"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XmBuilder b = OneSampleModule(test::ConstantSample());
    // The change is applied to a fresh copy of the base module, so no case carries over the damage
    // from an earlier one.
    c.change(b);
    Song song;
    std::string error;
    EXPECT_FALSE(Load(b.Build(), song, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// Envelope values above 64 are limited to 64 as they are loaded, in both
// envelopes, enabled or not.
TEST(XmLoader, EnvelopeValuesAreLimitedTo64) {
  XmBuilder b = OneSampleModule(test::ConstantSample());
  // 65 and 0xFFFF must come down to 64 while 64 and 7 stay as they are; the x of 8 must be
  // untouched. The panning envelope has type 0 and its 1000 must still come down to 64.
  b.instruments[0].volume_envelope = {{{0, 65}, {4, 64}, {8, 0xFFFF}, {9, 7}}, 1};
  b.instruments[0].panning_envelope = {{{0, 1000}, {3, 32}}, 0};
  Song song;
  ASSERT_TRUE(Load(b.Build(), song));
  const Envelope& volume = song.instruments[0].volume_envelope;
  const Envelope& panning = song.instruments[0].panning_envelope;
  EXPECT_EQ(volume.points[0].y, 64);
  EXPECT_EQ(volume.points[1].y, 64);
  EXPECT_EQ(volume.points[2].y, 64);
  EXPECT_EQ(volume.points[3].y, 7);
  EXPECT_EQ(volume.points[2].x, 8);
  EXPECT_EQ(panning.points[0].y, 64);
  EXPECT_EQ(panning.points[1].y, 32);
}

TEST(XmLoader, RestartPastTheSongStartsAgain) {
  // Each of these restart values must load as restart position 0 rather than be refused.
  for (int restart : {1, 300, -2}) {
    XmBuilder b = OneSampleModule(test::ConstantSample());
    b.restart = restart;
    Song song;
    ASSERT_TRUE(Load(b.Build(), song));
    EXPECT_EQ(song.restart_position, 0) << restart;
  }
}

// Every prefix of a complete module is refused cleanly: a truncation inside
// the header, a pattern, an instrument, a sample header or sample data.
TEST(XmLoader, RefusesEveryTruncation) {
  KAVLAN_REQUIRE_TEST_DATA("xm");
  // The module holds a 16-frame 8-bit sample, an instrument without samples, and a 16-bit sample
  // with a volume envelope, so the prefixes end inside each kind of structure.
  XmBuilder b = OneSampleModule(test::ConstantSample(16));
  b.instruments.push_back(test::TestInstrument{});
  TestSample sixteen;
  sixteen.type = 0x10;
  sixteen.deltas.assign(8, 1);
  b.instruments.push_back(test::SimpleInstrument(sixteen));
  b.instruments.back().volume_envelope = {{{0, 64}, {8, 0}}, 1};
  const auto bytes = b.Build();
  Song song;
  ASSERT_TRUE(Load(bytes, song));
  // Every length from 0 up to one byte short of the full module must be refused with a non-empty
  // error; the full module itself loaded just above.
  for (size_t size = 0; size < bytes.size(); ++size) {
    const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + long(size));
    std::string error;
    EXPECT_FALSE(LoadSong(prefix.data(), prefix.size(), song, &error)) << "size " << size;
    EXPECT_FALSE(error.empty());
  }
  // A null buffer with a non-zero size must be refused, also when no error string is given.
  EXPECT_FALSE(LoadSong(nullptr, 100, song, nullptr));
}

// The real modules cut at each structure boundary and at random points.
TEST(XmLoader, RefusesTruncatedRealModules) {
  KAVLAN_REQUIRE_TEST_DATA("xm");
  const auto bytes = ReadFile(test::TestDataPath("powermanga_music_menu.xm"));
  ASSERT_FALSE(bytes.empty());
  Song song;
  // Steps of 7 through the first 4096 bytes, where the headers and patterns lie, then steps of
  // 997; every size stays below the file's length, so every load must fail.
  for (size_t size = 0; size < bytes.size(); size += size < 4096 ? 7 : 997) {
    EXPECT_FALSE(LoadSong(bytes.data(), size, song, nullptr)) << "size " << size;
  }
}

}  // namespace
}  // namespace music
