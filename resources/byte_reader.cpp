/*
 * Reads little- and big-endian values from a byte span with a sticky failure. Every read passes
 * through Take, Skip, Seek or String, each of which compares the request with the bytes remaining.
 * The first failure is recorded through RefuseAt, and later failures are ignored. Offsets in
 * messages add base_, so a reader made by Sub reports whole-file positions. Multi-byte values are
 * assembled from single bytes, so the result does not depend on the host's byte order.
 */
#include "resources/byte_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace resources {

// For example, ("record size", 240, "4 bytes", "2 before the end") gives "record size at offset
// 240: expected 4 bytes, found 2 before the end".
std::string Refusal(std::string_view what, uint64_t offset, std::string_view expected,
                    std::string_view found) {
  std::string text(what);
  text += " at offset " + std::to_string(offset) + ": expected ";
  text += expected;
  text += ", found ";
  text += found;
  return text;
}

bool ByteReader::RefuseAt(uint64_t file_offset, std::string_view what,
                          std::string_view expected, std::string_view found) {
  // Only the first failure's text and offset are kept. Returning false lets a caller write `return
  // reader.Refuse(...)`.
  if (!failed_) {
    failed_ = true;
    error_offset_ = file_offset;
    error_ = Refusal(what, file_offset, expected, found);
  }
  return false;
}

bool ByteReader::Refuse(std::string_view what, std::string_view expected,
                        std::string_view found) {
  return RefuseAt(FileOffset(), what, expected, found);
}

void ByteReader::FailShort(size_t count, const char* what) {
  RefuseAt(FileOffset(), what, std::to_string(count) + " bytes",
           std::to_string(remaining()) + " before the end");
}

void ByteReader::Seek(size_t position, const char* what) {
  // Seek does not check failed_, so it still moves after a failure. With 10 bytes at base 100,
  // Seek(12) reports "seek at offset 110: expected offset 112, found the end" and stops at
  // position 10.
  if (position > bytes_.size()) {
    RefuseAt(base_ + bytes_.size(), what, "offset " + std::to_string(base_ + position),
             "the end");
    position = bytes_.size();
  }
  at_ = position;
}

void ByteReader::Skip(size_t count, const char* what) {
  if (count > remaining()) {
    FailShort(count, what);
    // Moving to the end leaves remaining() at 0, so every later read fails as well.
    at_ = bytes_.size();
    return;
  }
  at_ += count;
}

const uint8_t* ByteReader::Take(size_t count, const char* what) {
  // Once failed, Take returns null even when enough bytes remain. A short read does not move the
  // position.
  if (failed_) return nullptr;
  if (count > remaining()) {
    FailShort(count, what);
    return nullptr;
  }
  const uint8_t* p = bytes_.data() + at_;
  at_ += count;
  return p;
}

uint8_t ByteReader::U8(const char* what) {
  const uint8_t* p = Take(1, what);
  return p ? p[0] : 0;
}

uint16_t ByteReader::U16LE(const char* what) {
  const uint8_t* p = Take(2, what);
  // The low byte comes first: the bytes 0x34 0x12 give 0x1234. A failed read yields 0.
  return p ? uint16_t(p[0] | p[1] << 8) : 0;
}

uint16_t ByteReader::U16BE(const char* what) {
  const uint8_t* p = Take(2, what);
  return p ? uint16_t(p[0] << 8 | p[1]) : 0;
}

uint32_t ByteReader::U32LE(const char* what) {
  const uint8_t* p = Take(4, what);
  return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
           : 0;
}

uint32_t ByteReader::U32BE(const char* what) {
  const uint8_t* p = Take(4, what);
  return p ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3])
           : 0;
}

// The bytes are first put in order as an integer, then its 32 bits are reinterpreted as a float.
float ByteReader::F32LE(const char* what) { return std::bit_cast<float>(U32LE(what)); }
float ByteReader::F32BE(const char* what) { return std::bit_cast<float>(U32BE(what)); }

std::string ByteReader::FixedString(size_t width, const char* what) {
  const uint8_t* p = Take(width, what);
  if (p == nullptr) return {};
  const char* text = reinterpret_cast<const char*>(p);
  // All `width` bytes are consumed. strnlen stops at the first NUL or at `width`, so a field
  // without a NUL is `width` characters long.
  return std::string(text, strnlen(text, width));
}

std::string ByteReader::String(size_t limit, const char* what) {
  if (failed_) return {};
  // The search window is capped at the remaining bytes, so memchr never reads past the span. A
  // missing NUL does not move the position.
  const size_t window = std::min(limit, remaining());
  const uint8_t* p = bytes_.data() + at_;
  const void* nul = std::memchr(p, 0, window);
  if (nul == nullptr) {
    Refuse(what, "a NUL within " + std::to_string(limit) + " bytes",
           "none in " + std::to_string(window));
    return {};
  }
  const size_t length = size_t(static_cast<const uint8_t*>(nul) - p);
  // The NUL is consumed but not returned. For example, "abc\0" yields "abc" and advances 4 bytes.
  at_ += length + 1;
  return std::string(reinterpret_cast<const char*>(p), length);
}

ByteReader ByteReader::Sub(size_t count, const char* what) {
  const uint64_t start = FileOffset();
  const uint8_t* p = Take(count, what);
  if (p == nullptr) {
    // The empty reader copies this reader's error, so both report the same first failure, even one
    // that happened before this call.
    ByteReader failed({}, start);
    failed.failed_ = true;
    failed.error_ = error_;
    failed.error_offset_ = error_offset_;
    return failed;
  }
  // On success the sub-reader views the same memory, with its base set to the chunk's file offset.
  return ByteReader(std::span<const uint8_t>(p, count), start);
}

}  // namespace resources
