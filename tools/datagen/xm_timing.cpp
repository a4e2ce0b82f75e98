/*
 * Parses an XM module's header and packed patterns, then replays the song tick by tick to time
 * each W sync effect and measure the song's length. ReadSong fills a Song with the header values,
 * order table and unpacked cells, refusing counts outside range; FollowXm then walks orders and
 * rows, applying position jumps, pattern breaks, speed and BPM changes, per-channel pattern loops
 * and pattern delays. It records each W code read with its time, order, row and channel, plus the
 * sorted sets of effects and volume-column commands met. The walk succeeds on the first move back
 * to the same or an earlier order, or fails after ten simulated minutes.
 */
#include "tools/datagen/xm_timing.h"

#include <algorithm>
#include <array>
#include <set>

namespace datagen {
namespace {

struct Cell {
  uint8_t note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
};

struct Pattern {
  int rows = 0;
  std::vector<Cell> cells;  // rows x channels
};

struct Song {
  int length = 0, restart = 0, channels = 0, speed = 6, bpm = 125;
  std::array<uint8_t, 256> orders{};
  std::vector<Pattern> patterns;
};

// Reads the header and unpacks every pattern; every read is checked against
// the data. Returns an error text, empty on success.
std::string ReadSong(const std::vector<uint8_t>& d, Song& song) {
  auto u16 = [&](size_t at) { return uint16_t(d[at] | d[at + 1] << 8); };
  auto u32 = [&](size_t at) { return uint32_t(u16(at) | uint32_t(u16(at + 2)) << 16); };
  if (d.size() < 336 || std::string(d.begin(), d.begin() + 17) != "Extended Module: ") return "not an XM module";
  song.length = u16(64);
  song.restart = u16(66);
  song.channels = u16(68);
  const int pattern_count = u16(70);
  // A header speed of 0 falls back to 6; only the low byte of speed and BPM counts.
  song.speed = u16(76) ? u16(76) & 0xFF : 6;
  song.bpm = u16(78) & 0xFF;
  if (song.length < 1 || song.length > 256) return "song length outside 1..256";
  if (song.channels < 1 || song.channels > 32) return "channel count outside 1..32";
  if (song.bpm < 1) return "BPM of 0";
  std::copy(d.begin() + 80, d.begin() + 336, song.orders.begin());
  // The header size field at offset 60 counts from itself, so the patterns start at 60 plus its
  // value.
  size_t at = 60 + u32(60);
  for (int p = 0; p < pattern_count; ++p) {
    if (at + 9 > d.size()) return "pattern header past the end";
    // Pattern header: its own length, then rows at +5 and packed size at +7; a packed size of 0
    // leaves every cell empty.
    const size_t header = u32(at);
    Pattern pattern;
    pattern.rows = u16(at + 5);
    const size_t packed = u16(at + 7);
    if (pattern.rows < 1 || pattern.rows > 256) return "pattern rows outside 1..256";
    size_t pos = at + header;
    const size_t end = pos + packed;
    if (end > d.size()) return "pattern data past the end";
    pattern.cells.resize(size_t(pattern.rows) * song.channels);
    if (packed > 0) {
      for (Cell& c : pattern.cells) {
        if (pos >= end) return "pattern data ends inside a row";
        const uint8_t b = d[pos++];
        uint8_t fields[5] = {};
        // A byte with the top bit set is a mask of which of the five fields follow (0x83: note and
        // instrument; 0x80: none); otherwise it is itself the note and all four other fields
        // follow.
        const uint8_t mask = (b & 0x80) ? b : 0x1F;
        int first = 0;
        if (!(b & 0x80)) {
          fields[0] = b;
          first = 1;
        }
        for (int i = first; i < 5; ++i) {
          if (!(mask & (1 << i))) continue;
          if (pos >= end) return "pattern data ends inside a cell";
          fields[i] = d[pos++];
        }
        c = {uint8_t(fields[0] & 0x7F), fields[1], fields[2], fields[3], fields[4]};
      }
      if (pos != end) return "pattern rows do not fill the packed size";
    }
    song.patterns.push_back(std::move(pattern));
    at = end;
  }
  return {};
}

}  // namespace

XmSongTiming FollowXm(const std::vector<uint8_t>& module) {
  XmSongTiming out;
  Song song;
  out.error = ReadSong(module, song);
  if (!out.error.empty()) return out;

  std::set<int> effects, volume_commands;
  std::vector<int> loop_start(song.channels, 0), loop_count(song.channels, 0);
  int order = 0, row = 0, tick = 0, speed = song.speed, bpm = song.bpm, delay = 0;
  double now = 0;
  const double limit_ms = 10 * 60 * 1000.0;
  bool gone_back = false;
  while (now < limit_ms) {
    // The song ends where the row after its position went back would be read.
    if (gone_back && tick + 1 == speed && delay == 0) {
      out.length_ms = now;
      out.ok = true;
      break;
    }
    // A tick lasts 2500 / BPM ms: 20 ms at 125 BPM.
    const double tick_ms = 1000.0 / (bpm * 0.4);
    bool jump = false;
    // 4095 marks that no position jump has been seen on this row, so a pattern break goes to order
    // + 1 only when no B came in an earlier channel.
    int jump_order = 4095, jump_row = 0;
    int pattern_number = song.orders[order];
    if (++tick == speed) {
      tick = 0;
      if (delay == 0) {
        if (order >= song.length) order = song.restart;
        pattern_number = song.orders[order];
        const bool exists = pattern_number < int(song.patterns.size());
        const int read_row = row++;
        for (int ch = 0; ch < song.channels; ++ch) {
          Cell c;
          if (exists && read_row < song.patterns[pattern_number].rows) {
            c = song.patterns[pattern_number].cells[size_t(read_row) * song.channels + ch];
          }
          int effect = c.effect, x = c.param >> 4, y = c.param & 15;
          // E commands become 224 plus their sub-command (E6y is 230, EEy is 238); 0xy with a
          // nonzero parameter becomes 255 so an arpeggio differs from an empty cell.
          if (effect == 14) effect = 224 + x;
          else if (effect == 0 && c.param) effect = 255;
          if (effect || c.param) effects.insert(effect);
          if (c.volume >= 0x10) volume_commands.insert(c.volume >> 4);
          switch (effect) {
            // Effect numbers count letters from A = 10: B jumps to an order, D breaks to a row, F
            // sets speed or BPM, and W (32) is a sync code.
            case 11: jump = true; jump_order = c.param; jump_row = 0; break;
            case 13:
              if (jump_order == 4095) jump_order = order + 1;
              jump = true;
              // The break row is written in decimal digits: parameter 0x12 means row 12.
              jump_row = x * 10 + y;
              break;
            case 15:
              if (c.param >= 32) bpm = c.param;
              else speed = c.param;
              break;
            case 32: out.codes.push_back({now, c.param, order, read_row, ch}); break;
            case 230:
              if (y == 0) {
                // row has already moved past the row just read, hence the minus one.
                loop_start[ch] = row - 1;
              } else {
                // The first pass sets the count to y and later passes count down; E63 jumps back
                // three times, so the loop body plays four times.
                loop_count[ch] = loop_count[ch] ? loop_count[ch] - 1 : y;
                if (loop_count[ch]) row = loop_start[ch];
              }
              break;
            // The delay is counted down once per row's worth of ticks, holding off the next row
            // read for y extra rows.
            case 238: delay = y; break;
            default: break;
          }
        }
      } else {
        --delay;
      }
    }
    now += tick_ms;
    // A pattern number with no pattern is taken as 64 empty rows.
    const int rows = pattern_number < int(song.patterns.size()) ? song.patterns[pattern_number].rows : 64;
    int next_order = order;
    bool moved = false;
    if (jump) {
      row = jump_row;
      next_order = jump_order >= song.length ? song.restart : jump_order;
      moved = true;
    } else if (row >= rows) {
      row = 0;
      next_order = order + 1 >= song.length ? song.restart : order + 1;
      moved = true;
    }
    // Moving to the same or an earlier order means the song has looped; from then on the walk ends
    // just before the next row read.
    if (moved && next_order <= order) gone_back = true;
    order = next_order;
  }
  if (!out.ok) out.error = "the song runs for more than ten minutes without going back";
  out.effects_used.assign(effects.begin(), effects.end());
  out.volume_commands_used.assign(volume_commands.begin(), volume_commands.end());
  return out;
}

}  // namespace datagen
