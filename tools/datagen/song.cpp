// The song of the presentation, in D minor, about three minutes long. Its
// sections follow the parts of the timeline, and the Wxx codes that drive
// the timeline sit on the song's phrase starts and accents:
//
//   opening flights   intro on pads and bell, then the groove;  2 fades the
//                     start picture, the first 240 arms the view switch, every
//                     later 240 switches on a phrase start, 1 flashes on
//                     accents, 5 ends the part
//   first scene       half-time breakdown with the lead;         6 ends it
//   blobs             faster (136 BPM), bright;   224 toggles the overlay on
//                     accents, 7 ends the part
//   second scene      slower (120 BPM), dark, gliding lead;      6 ends it
//   wire              128 BPM drive;  208 jumps the wire on accents, 10 ends
//   morph             the last chorus;                           12 ends it
//   end picture       ritardando; 255 and then a long ring-out, then silence
#include "tools/datagen/song.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/datagen/synth_kit.h"
#include "tools/datagen/xm_timing.h"
#include "tools/datagen/xm_writer.h"

namespace datagen {
namespace {

constexpr int kChannels = 12;
enum Channel : int {
  kChKick, kChSnare, kChHats, kChCrash, kChBass, kChPad1, kChPad2, kChPad3,
  kChPluck, kChLead, kChBell, kChSweep,
};
constexpr int kBar = 16;  // rows: four beats of four rows

// Effect numbers of the file format.
enum Effect : uint8_t {
  kArpeggio = 0x0, kPortaUp = 0x1, kPortaDown = 0x2, kTonePorta = 0x3, kVibrato = 0x4,
  kVibratoSlide = 0x6, kTremolo = 0x7, kPan = 0x8, kVolumeSlide = 0xA, kJump = 0xB,
  kSetVolume = 0xC, kBreak = 0xD, kExtended = 0xE, kTempo = 0xF, kMultiRetrig = 27, kSync = 32,
};
// Extended effects: the high nibble of the parameter.
constexpr uint8_t kPatternLoop = 0x60, kRetrig = 0x90, kNoteDelay = 0xD0, kPatternDelay = 0xE0;
constexpr uint8_t kKeyOff = 97;

// Volume column bytes.
uint8_t Vol(int v) { return uint8_t(0x10 + v); }
uint8_t VolUp(int x) { return uint8_t(0x70 + x); }
uint8_t PanCol(int x) { return uint8_t(0xC0 + x); }

// "C4", "C#5", "Bb3" as XM note numbers (C-0 is 1).
uint8_t N(std::string_view name) {
  static constexpr int kBase[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw std::invalid_argument("bad note name");
  int pc = kBase[name[0] - 'A'];
  size_t i = 1;
  if (name[i] == '#') pc += 1, ++i;
  else if (name[i] == 'b') pc -= 1, ++i;
  const int octave = name[i] - '0';
  return uint8_t(octave * 12 + pc + 1);
}

struct Chord {
  int root;    // pitch class, C = 0
  bool minor;
};
constexpr Chord kDm{2, true}, kGm{7, true}, kBb{10, false}, kF{5, false}, kC{0, false}, kA{9, false};
using Bars = std::vector<Chord>;

// The note of `pitch_class` within the octave that starts at note `low`.
uint8_t InWindow(int pitch_class, uint8_t low) {
  return uint8_t(low + ((pitch_class - (low - 1)) % 12 + 12) % 12);
}
// The chord tone `degree` (0 root, 1 third, 2 fifth) as a pitch class.
int ChordTone(const Chord& c, int degree) {
  const int offsets[3] = {0, c.minor ? 3 : 4, 7};
  return (c.root + offsets[degree]) % 12;
}

class Pat {
 public:
  explicit Pat(int rows = 64) {
    p_.rows = rows;
    p_.cells.resize(size_t(rows) * kChannels);
  }
  int rows() const { return p_.rows; }
  XmCell& At(int row, int ch) {
    if (row < 0 || row >= p_.rows) throw std::out_of_range("row outside the pattern");
    return p_.cells[size_t(row) * kChannels + size_t(ch)];
  }
  void Note(int row, int ch, uint8_t note, uint8_t ins, int volume = -1) {
    XmCell& c = At(row, ch);
    c.note = note;
    c.instrument = note == kKeyOff ? 0 : ins;
    if (volume >= 0) c.volume = Vol(volume);
  }
  void Fx(int row, int ch, uint8_t effect, uint8_t param) {
    XmCell& c = At(row, ch);
    if (c.effect || c.param) {
      throw std::logic_error("two effects in one cell: row " + std::to_string(row) + " channel " + std::to_string(ch));
    }
    c.effect = effect;
    c.param = param;
  }
  bool FxFree(int row, int ch) { return At(row, ch).effect == 0 && At(row, ch).param == 0; }
  // Song control and sync codes go into the first free effect column of the
  // channels that rarely carry effects, lowest channel first, so that codes
  // on one row are posted in the order they are written here.
  void Control(int row, uint8_t effect, uint8_t param) {
    for (int ch : {kChHats, kChCrash, kChSweep, kChPad3, kChKick, kChSnare}) {
      if (FxFree(row, ch)) return Fx(row, ch, effect, param);
    }
    throw std::logic_error("no free effect column for a control effect");
  }
  void Sync(int row, uint8_t code) { Control(row, kSync, code); }
  const XmPattern& pattern() const { return p_; }

 private:
  XmPattern p_;
};

// ---- drums -----------------------------------------------------------------

enum class Beat { kPulse, kGroove, kHalf, kDrive };

void Crash(Pat& p, int row, int volume = 48) { p.Note(row, kChCrash, N("C4"), kCrash, volume); }

// A snare roll over the last half bar before `end`: sixteenths that grow
// louder, then retriggered notes.
void SnareFill(Pat& p, int end) {
  for (int r = end - 8; r < end; ++r) p.Note(r, kChSnare, N("C4"), kSnare, 16 + (r - end + 8) * 2);
  p.Fx(end - 4, kChSnare, kExtended, kRetrig | 3);
  p.Fx(end - 2, kChSnare, kExtended, kRetrig | 2);
  // The hats rise with the roll: multi-retrig every 2 ticks, +1 volume each.
  p.Note(end - 8, kChHats, N("C4"), kHats, 8);
  p.Fx(end - 8, kChHats, kMultiRetrig, 0x92);
  for (int r = end - 7; r < end; ++r) p.Fx(r, kChHats, kMultiRetrig, 0);
}

void Drums(Pat& p, Beat beat, int from_bar, int to_bar, bool fill) {
  for (int bar = from_bar; bar < to_bar; ++bar) {
    const int b = bar * kBar;
    const bool fill_bar = fill && bar == to_bar - 1;
    for (int r = 0; r < kBar; ++r) {
      const int row = b + r;
      switch (beat) {
        case Beat::kPulse:
          if (r % 4 == 0) p.Note(row, kChKick, N("C4"), kKick, 40);
          if (r % 4 == 2) p.Note(row, kChHats, N("C4"), kHats, 14);
          break;
        case Beat::kGroove:
        case Beat::kDrive:
          if (r % 4 == 0) p.Note(row, kChKick, N("C4"), kKick);
          if (r == 4 || r == 12) p.Note(row, kChSnare, N("C4"), kSnare);
          if (beat == Beat::kDrive) {
            if (r % 4 == 2) p.Note(row, kChHats, N("C5"), kHats, 22);
            else p.Note(row, kChHats, N("C4"), kHats, r % 2 ? 12 : 20);
          } else if (r % 2 == 0) {
            p.Note(row, kChHats, N("C4"), kHats, r % 4 == 2 ? 26 : 16);
          }
          break;
        case Beat::kHalf:
          if (r == 0 || r == 10) p.Note(row, kChKick, N("C4"), kKick);
          if (r == 8) p.Note(row, kChSnare, N("C4"), kSnare);
          if (r % 2 == 0) p.Note(row, kChHats, r == 14 ? N("C5") : N("C4"), kHats, r % 4 == 2 ? 22 : 14);
          break;
      }
    }
    // A ghost snare, late by three ticks, before the next downbeat.
    if (beat != Beat::kPulse && !fill_bar && bar % 2 == 1) {
      p.Note(b + 15, kChSnare, N("C4"), kSnare, 14);
      p.Fx(b + 15, kChSnare, kExtended, kNoteDelay | 3);
    }
    if (fill_bar) {
      for (int r = b + 8; r < b + kBar; ++r) {
        p.At(r, kChSnare) = {};
        p.At(r, kChHats) = {};
      }
      SnareFill(p, b + kBar);
    }
  }
}

// ---- bass ------------------------------------------------------------------

enum class BassLine { kHold, kEighths, kOffbeat, kSixteenths };

// drop_end: when nonzero, the bass dives down over the four rows before it.
void Bass(Pat& p, const Bars& bars, BassLine line, int drop_end = 0) {
  for (size_t bar = 0; bar < bars.size(); ++bar) {
    const int b = int(bar) * kBar;
    const uint8_t root = InWindow(bars[bar].root, N("A1"));
    switch (line) {
      case BassLine::kHold:
        // Later roots glide from the last one; without an instrument number
        // the note does not restart its envelope.
        if (bar == 0) {
          p.Note(b, kChBass, root, kBass, 40);
        } else {
          p.Note(b, kChBass, root, 0);
          p.Fx(b, kChBass, kTonePorta, 0x20);
        }
        break;
      case BassLine::kEighths:
        for (int r = 0; r < kBar; r += 2) p.Note(b + r, kChBass, r % 4 == 2 ? uint8_t(root + 12) : root, kBass, r % 4 ? 30 : 42);
        break;
      case BassLine::kOffbeat:
        p.Note(b, kChBass, root, kBass, 40);
        for (int r = 2; r < kBar; r += 4) p.Note(b + r, kChBass, uint8_t(root + 12), kBass, 36);
        p.Note(b + 7, kChBass, root, kBass, 26);
        break;
      case BassLine::kSixteenths:
        for (int r = 0; r < kBar; ++r) {
          const bool up = r == 3 || r == 7 || r == 11 || r == 14;
          p.Note(b + r, kChBass, up ? uint8_t(root + 12) : root, kBass, r % 4 == 0 ? 40 : 26);
        }
        break;
    }
  }
  if (drop_end) {
    const int first = drop_end - 4;
    for (int r = first; r < drop_end; ++r) p.At(r, kChBass) = {};
    p.Note(first, kChBass, InWindow(bars.back().root, N("A2")), kBass, 40);
    for (int r = first; r < drop_end; ++r) p.Fx(r, kChBass, kPortaDown, r == first ? 0x10 : 0);
  }
}

// ---- pads ------------------------------------------------------------------

// Three close-voiced chord notes; later chords glide into place by tone
// portamento, so the pad breathes instead of restarting.
void Pads(Pat& p, const Bars& bars, int volume, bool trigger_first, uint8_t tremolo = 0) {
  const int channels[3] = {kChPad1, kChPad2, kChPad3};
  for (size_t bar = 0; bar < bars.size(); ++bar) {
    const int b = int(bar) * kBar;
    uint8_t notes[3];
    for (int d = 0; d < 3; ++d) notes[d] = InWindow(ChordTone(bars[bar], d), N("G3"));
    std::sort(notes, notes + 3);
    for (int v = 0; v < 3; ++v) {
      const bool glide = !(bar == 0 && trigger_first);
      if (glide) {
        p.Note(b, channels[v], notes[v], 0);
        p.Fx(b, channels[v], kTonePorta, 0x18);
      } else {
        p.Note(b, channels[v], notes[v], kPad, volume);
      }
      if (tremolo && v == 1) {
        for (int r = 1; r < kBar; ++r) p.Fx(b + r, channels[v], kTremolo, r == 1 ? tremolo : 0);
      } else if (glide) {
        for (int r = 1; r < 4; ++r) p.Fx(b + r, channels[v], kTonePorta, 0);
      }
    }
  }
}

void PadsRelease(Pat& p, int row) {
  for (int ch : {kChPad1, kChPad2, kChPad3}) p.Note(row, ch, kKeyOff, 0);
}

// ---- pluck arpeggios ----------------------------------------------------------

// The chord as an arpeggio on one note: the effect plays root, third and
// fifth within each row; the volume column pans the notes left and right.
void Arps(Pat& p, const Bars& bars, int step, bool power = false) {
  for (size_t bar = 0; bar < bars.size(); ++bar) {
    const int b = int(bar) * kBar;
    const Chord& c = bars[bar];
    const uint8_t root = InWindow(c.root, N("C4"));
    for (int r = 0; r < kBar; r += step) {
      const bool left = (r / step) % 2 == 0;
      p.Note(b + r, kChPluck, r % 8 == 6 ? uint8_t(root + 12) : root, kPluck);
      p.At(b + r, kChPluck).volume = PanCol(left ? 4 : 11);
      p.Fx(b + r, kChPluck, kArpeggio, power ? 0x7C : (c.minor ? 0x37 : 0x47));
    }
  }
}

// ---- bell --------------------------------------------------------------------

// Broken chords climbing over two octaves, panned from side to side.
void Bells(Pat& p, const Bars& bars, int volume, int step = 2) {
  for (size_t bar = 0; bar < bars.size(); ++bar) {
    const int b = int(bar) * kBar;
    for (int r = 0, i = 0; r < kBar; r += step, ++i) {
      const int degree = i % 3, octave = (i / 3) % 2;
      const uint8_t note = uint8_t(InWindow(ChordTone(bars[bar], degree), N("D4")) + 12 * octave);
      p.Note(b + r, kChBell, note, kBell, volume - (r % 4 ? 8 : 0));
      p.Fx(b + r, kChBell, kPan, uint8_t(i % 2 ? 0xB0 : 0x50));
    }
  }
}

// ---- lead ----------------------------------------------------------------------

// A melody as text: "D5:6" plays D-5 for six rows; "r:4" rests (key off);
// flags after the length: '~' vibrato after the first rows, '/' slides into
// the note from the previous one, 'd2' delays the note by two ticks, '>'
// fades the note out over its last rows.
void Melody(Pat& p, int ch, uint8_t ins, std::string_view text, int start = 0, int transpose = 0, int volume = -1) {
  int row = start;
  while (!text.empty()) {
    const size_t space = text.find(' ');
    std::string_view token = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
    if (token.empty() || token == "|") continue;
    const size_t colon = token.find(':');
    const std::string_view name = token.substr(0, colon);
    size_t i = colon + 1;
    int length = 0;
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') length = length * 10 + (token[i++] - '0');
    const std::string_view flags = token.substr(i);
    if (name == "r") {
      p.Note(row, ch, kKeyOff, 0);
    } else {
      const bool slide = flags.find('/') != std::string_view::npos;
      p.Note(row, ch, uint8_t(N(name) + transpose), slide ? 0 : ins, volume);
      if (slide) {
        p.Fx(row, ch, kTonePorta, 0x40);
        for (int r = 1; r < 3 && r < length; ++r) p.Fx(row + r, ch, kTonePorta, 0);
      }
      const size_t d = flags.find('d');
      if (d != std::string_view::npos) p.Fx(row, ch, kExtended, uint8_t(kNoteDelay | (flags[d + 1] - '0')));
      const bool vibrato = flags.find('~') != std::string_view::npos;
      const bool fade = flags.find('>') != std::string_view::npos;
      for (int r = 3; r < length; ++r) {
        if (!p.FxFree(row + r, ch)) continue;
        const bool fading = fade && r >= length - 4;
        if (vibrato) p.Fx(row + r, ch, fading ? kVibratoSlide : kVibrato, fading ? 0x03 : (r == 3 ? 0x53 : 0));
        else if (fading) p.Fx(row + r, ch, kVolumeSlide, 0x04);
      }
    }
    row += length;
  }
}

// A noise riser over the last `rows` rows: it slides up and grows from
// volume 6 to 26 in four even steps, then stops.
void Riser(Pat& p, int rows) {
  const int start = p.rows() - rows;
  p.Note(start, kChSweep, N("C4"), kSweep, 6);
  for (int step = 1; step <= 4; ++step) p.At(start + step * rows / 4 - 1, kChSweep).volume = VolUp(1);
  for (int r = start; r < p.rows(); ++r) p.Fx(r, kChSweep, kPortaUp, r == start ? 0x05 : 0);
}

void RiserStop(Pat& p, int row) { p.Note(row, kChSweep, kKeyOff, 0); }

// Releases the lead's last note where a section starts without a melody;
// the lead's envelope would otherwise hold it at its sustain level.
void LeadRest(Pat& p) { p.Note(0, kChLead, kKeyOff, 0); }

// ---- the melodies ------------------------------------------------------------

constexpr std::string_view kVerse =
    "D5:6 E5:2 F5:4 A5:4 | G5:6 F5:2 D5:8~ | C5:4 F5:4 A5:6 G5:2 | E5:12~> r:4";
constexpr std::string_view kVerse2 =
    "D5:6 E5:2 F5:4 A5:4 | D6:6 C6:2 Bb5:4 A5:4 | A5:4 G5:4 F5:4 C5:4 | E5:12~> r:4";
constexpr std::string_view kChorus =
    "Bb5:4 A5:4 G5:4 D5:4 | F5:6 G5:2 F5:4 D5:4 | A5:6 G5:2 F5:4 E5:4 | C#5:4 D5:2 E5:10~";
constexpr std::string_view kChorus2 =
    "D6:4 C6:4 Bb5:4 G5:4 | F5:6 G5:2 A5:4 Bb5:4 | A5:8~ F5:4 D5:4 | E5:16~>";
constexpr std::string_view kBlobRiff =
    "F5:2 G5:2 A5:4 G5:2 F5:2 D5:4 | E5:2 F5:2 G5:4 F5:2 E5:2 C5:4 | D5:4 A5:4 F5:4 D5:4 | A5:8~ G5:4 F5:4";
constexpr std::string_view kBlobRiff2 =
    "G5:2 A5:2 Bb5:4 A5:2 G5:2 D5:4 | F5:2 G5:2 A5:4 G5:2 F5:2 D5:4 | E5:2 F5:2 G5:4 C6:4/ G5:4 | A5:16~>";
constexpr std::string_view kDark =
    "A5:12~ G5:2 F5:2 | Bb5:12~ A5:2 G5:2 | F5:8~ D5:8/ | E5:16~>";
constexpr std::string_view kDark2 =
    "A5:8 D6:8/~ | D6:4 C6:4 Bb5:8~ | A5:4 G5:4 F5:4 D5:4 | C#5:8 E5:8~";
constexpr std::string_view kRise = "D5:4 F5:4d2 A5:4 D6:4 | E6:16~";

const Bars kProgA = {kDm, kBb, kF, kC};
const Bars kProgB = {kGm, kBb, kDm, kA};
const Bars kProgBlob = {kBb, kC, kDm, kDm};
const Bars kProgDark = {kDm, kGm, kBb, kA};

// ---- the sections ------------------------------------------------------------

struct Score {
  std::vector<Pat> patterns;
  std::vector<uint8_t> orders;
  int Add(Pat p) {
    patterns.push_back(std::move(p));
    orders.push_back(uint8_t(patterns.size() - 1));
    return int(orders.size() - 1);
  }
};

void Opening(Score& s) {
  // Intro: two bars of pads and bells, played twice by a pattern loop, while
  // the start picture shows the title.
  Pat intro(32);
  Pads(intro, {kDm, kBb}, 30, true);
  Bells(intro, {kDm, kBb}, 26, 4);
  intro.Fx(0, kChSweep, kExtended, kPatternLoop | 0);
  intro.Fx(31, kChSweep, kExtended, kPatternLoop | 1);
  s.Add(intro);

  // The pulse starts; the picture fades and the flights begin.
  Pat build;
  Pads(build, {kF, kC, kGm, kA}, 40, false);
  Bells(build, {kF, kC, kGm, kA}, 22);
  Drums(build, Beat::kPulse, 0, 4, false);
  Bass(build, {kF, kC, kGm, kA}, BassLine::kHold);
  Riser(build, 16);
  build.Sync(0, 2);
  build.Sync(0, 240);  // arms the view switch
  s.Add(build);

  Pat groove;
  Crash(groove, 0);
  RiserStop(groove, 0);
  Drums(groove, Beat::kGroove, 0, 4, false);
  Bass(groove, kProgA, BassLine::kOffbeat);
  Pads(groove, kProgA, 0, false);
  Arps(groove, kProgA, 2);
  groove.Sync(0, 240);
  Crash(groove, 32, 36);
  groove.Sync(32, 1);
  s.Add(groove);

  Pat verse;
  Crash(verse, 0);
  Drums(verse, Beat::kGroove, 0, 4, false);
  Bass(verse, kProgA, BassLine::kOffbeat);
  Pads(verse, kProgA, 0, false);
  Arps(verse, kProgA, 4);
  Melody(verse, kChLead, kLead, kVerse);
  verse.Sync(0, 240);
  Crash(verse, 32, 36);
  verse.Sync(32, 1);
  s.Add(verse);

  Pat chorus;
  Crash(chorus, 0);
  Drums(chorus, Beat::kDrive, 0, 4, true);
  Bass(chorus, kProgB, BassLine::kEighths);
  Pads(chorus, kProgB, 0, false);
  Arps(chorus, kProgB, 2);
  Melody(chorus, kChLead, kLead, kChorus);
  chorus.Sync(0, 240);
  for (int row : {16, 32, 48}) {
    Crash(chorus, row, 30);
    chorus.Sync(row, 1);
  }
  Riser(chorus, 8);
  s.Add(chorus);
}

void FirstScene(Score& s) {
  Pat a;
  Crash(a, 0, 56);
  RiserStop(a, 0);
  a.Sync(0, 5);  // the flights end on the downbeat
  LeadRest(a);
  Drums(a, Beat::kHalf, 0, 4, false);
  Bass(a, kProgA, BassLine::kHold);
  Pads(a, kProgA, 26, true, 0x64);
  Bells(a, kProgA, 20, 4);
  s.Add(a);

  Pat b;
  Drums(b, Beat::kHalf, 0, 4, false);
  Bass(b, kProgA, BassLine::kHold);
  Pads(b, kProgA, 0, false, 0x64);
  Melody(b, kChLead, kLead, kVerse2);
  Bells(b, kProgA, 14, 8);
  s.Add(b);

  Pat c;
  Crash(c, 0, 40);
  Drums(c, Beat::kHalf, 0, 4, false);
  Bass(c, kProgB, BassLine::kHold);
  Pads(c, kProgB, 0, false);
  Melody(c, kChLead, kLead, kChorus2);
  Arps(c, kProgB, 4);
  s.Add(c);

  // Two bars of build-up; the pattern breaks off after them.
  Pat d;
  Drums(d, Beat::kGroove, 0, 2, true);
  Bass(d, {kGm, kA}, BassLine::kEighths);
  Pads(d, {kGm, kA}, 0, false);
  Melody(d, kChLead, kLead, kRise);
  Riser(d, 64 - 16);  // from row 16 to the end of the pattern: 16 rows heard
  d.Control(31, kBreak, 0x00);
  s.Add(d);
}

void Blobs(Score& s) {
  const Bars second = {kGm, kBb, kC, kA};
  for (int i = 0; i < 4; ++i) {
    Pat p;
    Crash(p, 0, i == 0 ? 56 : 40);
    if (i == 0) {
      RiserStop(p, 0);
      p.Sync(0, 6);  // the first scene ends
      p.Control(0, kTempo, 136);
      LeadRest(p);
    }
    const Bars& bars = i % 2 ? second : kProgBlob;
    Drums(p, Beat::kDrive, 0, 4, i == 3);
    Bass(p, bars, BassLine::kSixteenths);
    Pads(p, bars, 24, i == 0);
    Arps(p, bars, 2, i == 0);
    if (i >= 1) Melody(p, kChLead, kLead, i % 2 ? kBlobRiff2 : kBlobRiff);
    if (i == 0) Bells(p, bars, 18, 4);
    // Overlay toggles and flashes on the accents: every second bar.
    for (int row : {0, 32}) {
      if (row == 32) Crash(p, row, 34);
      p.Sync(row, 224);
    }
    if (i == 3) Riser(p, 16);
    s.Add(p);
  }
}

void SecondScene(Score& s) {
  for (int i = 0; i < 3; ++i) {
    Pat p;
    if (i == 0) {
      Crash(p, 0, 52);
      RiserStop(p, 0);
      p.Sync(0, 7);  // the blobs end
      p.Control(0, kTempo, 120);
      LeadRest(p);
    }
    Drums(p, Beat::kHalf, 0, 4, false);
    Bass(p, kProgDark, BassLine::kHold);
    Pads(p, kProgDark, 28, i == 0, i == 0 ? 0x43 : 0);
    if (i == 0) Bells(p, kProgDark, 22, 2);
    if (i == 1) Melody(p, kChLead, kLead, kDark);
    if (i == 2) {
      Melody(p, kChLead, kLead, kDark2);
      Bells(p, kProgDark, 12, 8);
    }
    s.Add(p);
  }
  Pat fill;
  Drums(fill, Beat::kGroove, 0, 2, true);
  Bass(fill, {kBb, kA}, BassLine::kEighths, 32);
  Pads(fill, {kBb, kA}, 0, false);
  Melody(fill, kChLead, kLead, kRise, 0, -12);
  Riser(fill, 48);
  fill.Control(31, kBreak, 0x00);
  s.Add(fill);
}

void Wire(Score& s) {
  for (int i = 0; i < 3; ++i) {
    Pat p;
    Crash(p, 0, 56);
    if (i == 0) {
      RiserStop(p, 0);
      p.Sync(0, 6);  // the second scene ends
      p.Control(0, kTempo, 128);
      LeadRest(p);
    }
    const Bars& bars = i == 2 ? kProgB : kProgA;
    Drums(p, Beat::kDrive, 0, 4, i == 2);
    Bass(p, bars, BassLine::kSixteenths);
    Pads(p, bars, 24, i == 0);
    Arps(p, bars, 1, i == 0);
    if (i == 1) Melody(p, kChLead, kLead, kVerse);
    if (i == 2) Melody(p, kChLead, kLead, kChorus);
    // The wire jumps ahead and flashes on every second downbeat.
    for (int row : {0, 32}) {
      if (row == 32) Crash(p, row, 36);
      if (!(i == 0 && row == 0)) p.Sync(row, 208);
    }
    s.Add(p);
  }
}

void Morph(Score& s) {
  for (int i = 0; i < 3; ++i) {
    Pat p;
    Crash(p, 0, 56);
    if (i == 0) p.Sync(0, 10);  // the wire ends
    const Bars& bars = i == 1 ? kProgA : kProgB;
    Drums(p, Beat::kDrive, 0, 4, false);
    Bass(p, bars, BassLine::kEighths);
    Pads(p, bars, 24, i == 0);
    Arps(p, bars, 2);
    // The bell doubles the lead an octave up.
    const std::string_view tune = i == 1 ? kVerse2 : (i == 0 ? kChorus : kChorus2);
    Melody(p, kChLead, kLead, tune);
    Melody(p, kChBell, kBell, tune, 0, 12, 20);
    Crash(p, 32, 34);
    s.Add(p);
  }
  // Two bars of fill; the last row is held for two more rows before the end.
  Pat fill;
  Drums(fill, Beat::kDrive, 0, 2, true);
  Bass(fill, {kGm, kA}, BassLine::kSixteenths);
  Pads(fill, {kGm, kA}, 0, false);
  Melody(fill, kChLead, kLead, kRise);
  Riser(fill, 48);
  fill.Control(31, kExtended, kPatternDelay | 2);
  fill.Control(31, kBreak, 0x00);
  s.Add(fill);
}

void Ending(Score& s) {
  // The final chord slows down; 255 comes while it still rings.
  Pat p;
  Crash(p, 0, 60);
  RiserStop(p, 0);
  p.Sync(0, 12);  // the morph ends; the end picture shows
  p.Note(0, kChKick, N("C4"), kKick);
  p.Note(0, kChBass, N("D2"), kBass, 48);
  Pads(p, {kDm, kBb, kGm, kDm}, 0, false);
  Bells(p, {kDm, kBb, kGm, kDm}, 22, 4);
  Melody(p, kChLead, kLead, "A5:16~ | F5:8 G5:8 | Bb5:12~ A5:4/ | A5:16~>");
  const int tempos[4] = {122, 116, 108, 100};
  for (int bar = 0; bar < 4; ++bar) p.Control(bar * kBar, kTempo, uint8_t(tempos[bar]));
  p.Sync(32, 255);
  p.Note(48, kChKick, N("C4"), kKick, 40);
  p.Note(48, kChBass, N("D2"), kBass, 40);
  s.Add(p);

  // The ring-out: the last chord and bells fade away at a slow speed.
  Pat out(32);
  out.Control(0, kTempo, 8);
  LeadRest(out);
  out.Note(0, kChBass, N("D2"), kBass, 36);
  Pads(out, {kDm, kDm}, 0, false);
  out.Note(0, kChBell, N("D5"), kBell, 24);
  out.Note(4, kChBell, N("A5"), kBell, 16);
  out.Note(8, kChBell, N("F5"), kBell, 12);
  out.Note(16, kChBell, N("D6"), kBell, 8);
  // The pads slide down by 7 on every fourth row (one step a tick at speed 8).
  for (int r = 8; r < 32; r += 4) {
    for (int ch : {kChPad1, kChPad2, kChPad3}) {
      if (out.FxFree(r, ch)) out.Fx(r, ch, kVolumeSlide, 0x01);
    }
  }
  out.Note(24, kChBass, kKeyOff, 0);
  PadsRelease(out, 30);
  s.Add(out);

  // Silence for ever: the last pattern jumps to itself.
  Pat silence(16);
  silence.Fx(15, kChSweep, kJump, uint8_t(s.orders.size()));
  s.Add(silence);
}

}  // namespace

std::vector<uint8_t> MakeSong() {
  Score score;
  Opening(score);
  FirstScene(score);
  Blobs(score);
  SecondScene(score);
  Wire(score);
  Morph(score);
  Ending(score);

  XmModule m;
  m.name = "tonvek";
  m.channels = kChannels;
  m.speed = 6;
  m.bpm = 128;
  m.orders = score.orders;
  m.restart = int(score.orders.size()) - 1;
  for (const Pat& p : score.patterns) m.patterns.push_back(p.pattern());
  m.instruments = MakeKit();
  return WriteXm(m);
}

std::vector<Cue> CueSheet(const std::vector<uint8_t>& module) {
  const XmSongTiming timing = FollowXm(module);
  std::vector<Cue> cues;
  if (!timing.ok) return cues;
  for (const XmSyncCode& c : timing.codes) cues.push_back({uint32_t(c.ms), c.code, c.order, c.row});
  return cues;
}

void PrintCueSheet(const std::vector<uint8_t>& module, std::FILE* out) {
  const XmSongTiming timing = FollowXm(module);
  if (!timing.ok) {
    std::fprintf(out, "cue sheet: %s\n", timing.error.c_str());
    return;
  }
  std::fprintf(out, "cue sheet of data/tonvek.xm (%zu bytes):\n", module.size());
  for (const XmSyncCode& c : timing.codes) {
    std::fprintf(out, "  %8.3f s  code %3d  order %2d row %2d\n", c.ms / 1000.0, c.code, c.order, c.row);
  }
  std::fprintf(out, "  %8.3f s  end of song\n", timing.length_ms / 1000.0);
}

}  // namespace datagen
