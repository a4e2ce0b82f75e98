// ByteReader: the one way a loader reads a file's bytes. It reads from a span
// that it never runs past, names the byte order in every call, and keeps the
// first failure (sticky): once a read does not fit, every later read yields
// zeros and the reader remembers what failed and where. Refusals read
//
//   "<what> at offset N: expected X, found Y"
//
// with N the offset in the whole file, also inside a sub-range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace resources {

// The refusal wording every loader shares.
std::string Refusal(std::string_view what, uint64_t offset, std::string_view expected,
                    std::string_view found);

class ByteReader {
 public:
  ByteReader() = default;
  // `base` is the file offset of bytes[0] (nonzero for a sub-range), used
  // only in refusals.
  explicit ByteReader(std::span<const uint8_t> bytes, uint64_t base = 0)
      : bytes_(bytes), base_(base) {}

  size_t size() const { return bytes_.size(); }
  size_t position() const { return at_; }
  size_t remaining() const { return bytes_.size() - at_; }
  // File offset of the next byte.
  uint64_t FileOffset() const { return base_ + at_; }
  // True when `count` more bytes can be read.
  bool Has(size_t count) const { return !failed_ && count <= remaining(); }

  bool failed() const { return failed_; }
  // The first failure: empty while none; its file offset.
  const std::string& error() const { return error_; }
  uint64_t error_offset() const { return error_offset_; }

  // Moves to `position` in this reader; past the end fails and stops at the
  // end.
  void Seek(size_t position, const char* what = "seek");
  void Skip(size_t count, const char* what = "skip");

  // The next `count` bytes, or null (and a failure) when they do not fit.
  const uint8_t* Take(size_t count, const char* what = "data");

  uint8_t U8(const char* what = "byte");
  uint16_t U16LE(const char* what = "16-bit word");
  uint16_t U16BE(const char* what = "16-bit word");
  uint32_t U32LE(const char* what = "32-bit word");
  uint32_t U32BE(const char* what = "32-bit word");
  float F32LE(const char* what = "float");
  float F32BE(const char* what = "float");

  // A text field of exactly `width` bytes; the text ends at its first NUL.
  std::string FixedString(size_t width, const char* what = "text");
  // A NUL-terminated string of at most `limit` bytes, NUL included; the
  // reader moves past the NUL. No NUL within the limit or the data fails.
  std::string String(size_t limit, const char* what = "string");

  // The next `count` bytes as a reader of their own (for a nested chunk),
  // reporting file offsets; this reader moves past them. When they do not
  // fit, both readers have failed.
  ByteReader Sub(size_t count, const char* what = "chunk");

  // Records a refusal at the current offset (or at `file_offset`), unless
  // an earlier failure was recorded; always returns false.
  bool Refuse(std::string_view what, std::string_view expected, std::string_view found);
  bool RefuseAt(uint64_t file_offset, std::string_view what, std::string_view expected,
                std::string_view found);

 private:
  void FailShort(size_t count, const char* what);

  std::span<const uint8_t> bytes_;
  uint64_t base_ = 0;
  size_t at_ = 0;
  bool failed_ = false;
  std::string error_;
  uint64_t error_offset_ = 0;
};

}  // namespace resources
