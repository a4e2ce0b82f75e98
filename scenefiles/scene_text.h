// The text layer of scene files: lines, words and the two number readers.
//
// Scene files are read a line at a time; a line is split into words at spaces
// only, and numbers are read from single words by readers of the program's
// own (not the C library's): the integer reader knows no sign, and the float
// reader knows the one exponent form that LightWave writes, 2.500000e+001.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace scenefiles {

// One text line as the scene loader keeps it: at most kCapacity - 1 bytes;
// the bytes of a longer line are dropped.
inline constexpr size_t kLineCapacity = 512;

// Walks the bytes of a whole file line by line. A line ends at CR or LF; a CR
// takes one more byte with it (the LF of a CR LF pair, whatever that byte
// is). The last line need not end with a break.
class LineSource {
 public:
  explicit LineSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // The next line without its break, cut to kLineCapacity - 1 bytes. Past
  // the end: an empty line.
  std::string_view Next();
  bool AtEnd() const { return position_ >= bytes_.size(); }
  // Lines left to read (a last line without a break counts), counted up to
  // `limit`.
  size_t LinesLeft(size_t limit = SIZE_MAX) const;
  size_t line_number() const { return line_number_; }  // 1-based, of the last line read

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
  size_t line_number_ = 0;
  char line_[kLineCapacity] = {};
};

// The word table: up to 512 words of up to 511 bytes each.
class WordTable {
 public:
  static constexpr size_t kWords = 512;
  static constexpr size_t kWordCapacity = 512;

  // Splits at spaces only: runs of spaces are one separator, leading spaces
  // are skipped, CR and LF bytes are dropped from words, empty words are not
  // stored. Words past the table's room are dropped.
  void Split(std::string_view line);

  size_t count() const { return count_; }
  // Word i, or the empty word when there are not that many.
  std::string_view operator[](size_t i) const;
  // The words from `first` on joined with single spaces.
  std::string Join(size_t first) const;

 private:
  size_t count_ = 0;
  uint16_t length_[kWords] = {};
  char words_[kWords][kWordCapacity] = {};
};

// Unsigned decimal: from the last character to the first, each adds
// (character - '0') times its place value (1, 10, 100, ...), modulo 2^32. No
// sign or other character is recognised: each counts by its code. The empty
// word gives 0.
uint32_t ReadUnsigned(std::string_view word);

// The scene float reader. The mantissa (the part before the first 'e') is
// walked from its right end: digits add digit times place; a '.' to the left
// of a digit divides the sum by the place reached and starts the places
// again; a '-' to the left negates the sum. After 'e' come a sign and three
// exponent digits: '-' divides by 10^digits, '+' multiplies, anything else
// leaves the sum. The empty word gives 0.
float ReadSceneFloat(std::string_view word);

// A float truncated toward zero to an integer; values beyond the 32-bit
// range stop at its ends and a non-number gives 0 (a float word can say
// 1e+999).
int32_t TruncateToInteger(float value);

}  // namespace scenefiles
