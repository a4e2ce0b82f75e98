/*
 * Turns file bytes into lines, lines into words, and words into numbers, all in fixed buffers.
 * LineSource copies each line into its own buffer, and the view it returns stays valid only until
 * the next call. WordTable copies the words out of that line, and the two readers parse single
 * words with hand-written loops.
 */
#include "scenefiles/scene_text.h"

#include <cmath>
#include <cstring>

namespace scenefiles {

std::string_view LineSource::Next() {
  size_t length = 0;
  while (position_ < bytes_.size()) {
    const uint8_t byte = bytes_[position_++];
    if (byte == '\r') {
      // A CR always takes the byte after it, so "\r\r" ends a single line.
      if (position_ < bytes_.size()) ++position_;  // the LF of CR LF
      break;
    }
    if (byte == '\n') break;
    // Bytes beyond the capacity are still consumed; they are just not stored.
    if (length < kLineCapacity - 1) line_[length++] = char(byte);
  }
  // The line count grows even past the end, when Next returns empty lines.
  ++line_number_;
  return std::string_view(line_, length);
}

// Counts from the current position without moving it.
size_t LineSource::LinesLeft(size_t limit) const {
  size_t lines = 0;
  size_t at = position_;
  while (at < bytes_.size() && lines < limit) {
    const uint8_t byte = bytes_[at++];
    if (byte == '\r') {
      if (at < bytes_.size()) ++at;
      ++lines;
    } else if (byte == '\n') {
      ++lines;
    } else if (at == bytes_.size()) {
      ++lines;  // a last line without a break
    }
  }
  return lines;
}

void WordTable::Split(std::string_view line) {
  count_ = 0;
  size_t i = 0;
  while (i < line.size() && count_ < kWords) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t length = 0;
    // Each word is written into the next free slot. An empty word is not counted, so the next word
    // overwrites it.
    char* word = words_[count_];
    while (i < line.size() && line[i] != ' ') {
      const char c = line[i++];
      if (c == '\r' || c == '\n') continue;
      if (length < kWordCapacity - 1) word[length++] = c;
    }
    word[length] = '\0';
    if (length > 0) length_[count_++] = uint16_t(length);
  }
}

std::string_view WordTable::operator[](size_t i) const {
  if (i >= count_) return {};
  return std::string_view(words_[i], length_[i]);
}

std::string WordTable::Join(size_t first) const {
  std::string joined;
  for (size_t i = first; i < count_; ++i) {
    if (i > first) joined += ' ';
    joined += (*this)[i];
  }
  return joined;
}

uint32_t ReadUnsigned(std::string_view word) {
  uint32_t sum = 0;
  uint32_t place = 1;
  for (size_t i = word.size(); i-- > 0;) {
    // Walked from the right: "25" gives 5 + 2 × 10 = 25. With "-1", the '-' adds (45 - 48) × 10,
    // and the result wraps to 4294967267.
    sum += uint32_t(int32_t(uint8_t(word[i])) - '0') * place;
    place *= 10;
  }
  return sum;
}

// Example: for "2.500000e+001", the digits on the right sum to 500000. The '.' divides this by
// 10^6 to give 0.5, the '2' adds 2 to give 2.5, and "+001" multiplies by 10 to give 25.
float ReadSceneFloat(std::string_view word) {
  const size_t e = word.find('e');
  const std::string_view mantissa = word.substr(0, e);

  double sum = 0.0;
  double place = 1.0;
  for (size_t i = mantissa.size(); i-- > 0;) {
    sum += double(int(uint8_t(mantissa[i])) - '0') * place;
    place *= 10.0;
    if (i > 0 && mantissa[i - 1] == '.') {
      sum /= place;
      place = 1.0;
      --i;
    }
    if (i > 0 && mantissa[i - 1] == '-') {
      sum = -sum;
      --i;
    }
  }

  if (e != std::string_view::npos && e + 1 < word.size()) {
    const char sign = word[e + 1];
    // Three digits as LightWave writes them; a shorter exponent is read as far
    // as the word goes.
    const double scale = std::pow(10.0, double(ReadUnsigned(word.substr(e + 2, 3))));
    if (sign == '-') sum /= scale;
    if (sign == '+') sum *= scale;
  }
  return float(sum);
}

int32_t TruncateToInteger(float value) {
  // A non-number is the only value that is not equal to itself.
  if (!(value == value)) return 0;
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return int32_t(value);
}

}  // namespace scenefiles
