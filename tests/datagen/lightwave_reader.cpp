/*
 * Reads LightWave LWOB object bytes into a ReadObject, and splits and parses scene text. ReadLwob
 * checks the FORM header, then walks chunks of a 4-byte id and a big-endian 32-bit length. It
 * keeps PNTS floats, POLS records, SRFS names and SURF sub-chunks. Most problems only set error
 * and parsing goes on; a bad header or a chunk running past the file stops it. The ReadSurface
 * accessors give 0, an empty string or NaN when a sub-chunk is missing or short.
 */
#include "tests/datagen/lightwave_reader.h"

#include <bit>
#include <cmath>

namespace datagen_test {

namespace {

uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// A NUL-terminated name padded to even length; advances `at`.
std::string PaddedName(const std::vector<uint8_t>& b, size_t& at, size_t end) {
  std::string s;
  while (at < end && b[at]) s.push_back(char(b[at++]));
  ++at;  // the NUL
  // The name plus its NUL is padded to an even length: "ab" and its NUL take 3 bytes, so one pad
  // byte is skipped; "abc" takes 4 and none is.
  if ((s.size() + 1) % 2) ++at;
  return s;
}

}  // namespace

uint16_t ReadSurface::U16(const std::string& id) const {
  const auto it = sub.find(id);
  // A missing sub-chunk, or one shorter than two bytes, reads as 0.
  return it == sub.end() || it->second.size() < 2 ? 0 : Be16(it->second.data());
}

std::string ReadSurface::Str(const std::string& id) const {
  const auto it = sub.find(id);
  if (it == sub.end()) return "";
  std::string s;
  for (uint8_t c : it->second) {
    // Stops at the first NUL, so pad bytes are left out.
    if (!c) break;
    s.push_back(char(c));
  }
  return s;
}

float ReadSurface::F32(const std::string& id, int index) const {
  const auto it = sub.find(id);
  // index counts 4-byte floats, so TSIZ index 2 needs 12 bytes; NaN makes any comparison in a test
  // fail.
  if (it == sub.end() || it->second.size() < size_t(4 * index + 4)) return NAN;
  return std::bit_cast<float>(Be32(it->second.data() + 4 * index));
}

size_t ReadObject::Triangles() const {
  size_t n = 0;
  // Records of one or two points add nothing; an n-gon fans into n - 2 triangles, so a 66-gon
  // gives 64.
  for (const auto& r : records)
    if (r.points.size() >= 3) n += r.points.size() - 2;
  return n;
}

const ReadSurface* ReadObject::Surface(const std::string& name) const {
  for (const auto& s : surfaces)
    if (s.name == name) return &s;
  return nullptr;
}

ReadObject ReadLwob(const std::vector<uint8_t>& b) {
  ReadObject obj;
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "FORM" ||
      std::string(b.begin() + 8, b.begin() + 12) != "LWOB") {
    obj.error = "not an LWOB form";
    return obj;
  }
  // The FORM length counts everything after its first 8 bytes. A mismatch is noted, but the chunks
  // are still read.
  if (Be32(&b[4]) + 8 != b.size()) obj.error = "FORM length does not match the file";
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
    const size_t len = Be32(&b[at + 4]), start = at + 8, end = start + len;
    if (end > b.size()) {
      obj.error = id + " runs past the end";
      return obj;
    }
    obj.chunks.push_back(id);
    if (id == "PNTS") {
      // Each 4 bytes is one coordinate; a tail shorter than 4 bytes is ignored.
      for (size_t p = start; p + 4 <= end; p += 4) obj.points.push_back(std::bit_cast<float>(Be32(&b[p])));
    } else if (id == "POLS") {
      size_t p = start;
      while (p < end) {
        ReadObject::Record r;
        // A record is a 16-bit point count, that many 16-bit indices, then a 16-bit surface
        // number.
        const uint16_t n = Be16(&b[p]);
        p += 2;
        for (uint16_t i = 0; i < n; ++i, p += 2) r.points.push_back(Be16(&b[p]));
        r.surface = Be16(&b[p]);
        p += 2;
        obj.records.push_back(r);
      }
      if (p != end) obj.error = "POLS records overrun the chunk";
    } else if (id == "SRFS") {
      size_t p = start;
      while (p < end) obj.surface_names.push_back(PaddedName(b, p, end));
    } else if (id == "SURF") {
      size_t p = start;
      ReadSurface s;
      s.name = PaddedName(b, p, end);
      // A sub-chunk header is a 4-byte id and a 16-bit length; a tail shorter than 6 bytes is
      // ignored.
      while (p + 6 <= end) {
        const std::string sid(b.begin() + long(p), b.begin() + long(p) + 4);
        const size_t slen = Be16(&b[p + 4]);
        if (p + 6 + slen > end) {
          obj.error = "sub-chunk " + sid + " runs past its SURF";
          break;
        }
        // A repeated sub-chunk id keeps only its last bytes.
        s.sub[sid] = std::vector<uint8_t>(b.begin() + long(p) + 6, b.begin() + long(p + 6 + slen));
        p += 6 + slen;
      }
      obj.surfaces.push_back(s);
    }
    at = end;
  }
  // Fewer than 8 leftover bytes can't start a chunk and end up here.
  if (at != b.size()) obj.error = "trailing bytes after the last chunk";
  return obj;
}

// Splits on spaces only: runs of spaces give no empty words, CR and LF are dropped, and other
// whitespace stays inside words.
std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  std::string w;
  for (char c : line) {
    if (c == ' ') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else if (c != '\r' && c != '\n') {
      w.push_back(c);
    }
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

// Adds digits from the right with growing place values: "123" gives 3 + 20 + 100. It takes no
// sign.
uint32_t SceneInteger(const std::string& word) {
  uint32_t v = 0, place = 1;
  for (size_t i = word.size(); i-- > 0; place *= 10) v += uint32_t(word[i] - '0') * place;
  return v;
}

// Works from the right. For "-1.25": 5, then 25; the '.' before the 2 divides by 100, giving 0.25;
// the 1 makes 1.25; '-' negates it.
float SceneFloat(const std::string& word) {
  const size_t e = word.find('e');
  const std::string m = word.substr(0, e);
  double sum = 0, place = 1;
  for (size_t i = m.size(); i-- > 0;) {
    if (m[i] == '-') {
      sum = -sum;
      continue;
    }
    if (m[i] == '.') continue;
    sum += (m[i] - '0') * place;
    place *= 10;
    if (i > 0 && m[i - 1] == '.') {
      sum /= place;
      place = 1;
    }
  }
  // Only an exponent with a sign and three digits counts: "1.5e+002" becomes 150. A shorter
  // exponent is ignored.
  if (e != std::string::npos && e + 4 < word.size()) {
    const double scale = std::pow(10.0, std::stoi(word.substr(e + 2, 3)));
    if (word[e + 1] == '-') sum /= scale;
    if (word[e + 1] == '+') sum *= scale;
  }
  return float(sum);
}

// Splits on '\n' only, so a CR stays at a line's end. Empty lines inside the text are kept, and a
// last line without '\n' is added too.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace datagen_test
