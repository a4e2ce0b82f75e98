/*
 * Reads named data files either from an in-memory data pack or from disk, depending on the pack's
 * mode, behind one FileReader interface. Open picks the source and sets either disk_file_ or
 * entry_ and data_. Read, ReadLine, Seek, AtEnd, Size and ReadRemaining then branch on which of
 * those is set, sharing position_ as the byte offset. Because Open closes whatever was open first,
 * one reader can be reused for several files. OpenFailure and ReadWholeFile each use a temporary
 * reader for a one-shot job.
 */
#include "resources/file_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace resources {

std::string DiskPath(std::string_view name) {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

bool FileReader::Open(char* name) {
  Close();
  LowerCaseName(name);
  position_ = 0;
  if (pack_->mode != kPackMode) {
    // A folder opens as a stream on some systems but holds no file data.
    const std::string path = DiskPath(name);
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return false;
    disk_file_ = std::fopen(path.c_str(), "rb");
    return disk_file_ != nullptr;
  }
  // An entry is found only when its stored name equals the lower-cased name byte for byte, so pack
  // entries must be stored in lower case.
  for (int32_t i = 0; i < pack_->count; ++i) {
    const PackEntry& entry = pack_->entries[i];
    if (std::strcmp(entry.name, name) == 0) {  // the first equal name wins
      entry_ = &entry;
      data_ = entry.data;
      return true;
    }
  }
  return false;
}

bool FileReader::Open(std::string& name) {
  LowerCaseName(name);
  std::string copy = name;
  return Open(copy.data());
}

bool FileReader::Open(std::string_view name) {
  std::string copy(name);
  return Open(copy.data());
}

int32_t FileReader::Read(void* buffer, int32_t n) {
  if (n < 0) n = 0;
  if (disk_file_) {
    const size_t got = std::fread(buffer, 1, size_t(n), disk_file_);
    // The position advances by the requested n, not by the count fread returned, so after a short
    // read near the end Position can pass the file size; the sum is capped at INT32_MAX so it does
    // not overflow.
    position_ = int32_t(std::min<int64_t>(int64_t(position_) + n, INT32_MAX));
    return int32_t(got);
  }
  if (!entry_) return -1;
  const int64_t size = entry_->size;
  // A read that starts before the data, at its end or beyond copies nothing.
  int64_t count = 0;
  if (position_ >= 0 && position_ < size) count = std::min<int64_t>(n, size - position_);
  if (count > 0) {
    std::memcpy(buffer, data_ + position_, size_t(count));
    position_ += int32_t(count);
  }
  // The read that copies the last bytes reports 0: with size 10, position 8 and n 4, two bytes are
  // copied, the position becomes 10 and the result is 0.
  return position_ >= size ? 0 : int32_t(count);
}

template <class Append>
bool FileReader::ReadLineInto(Append append) {
  for (;;) {
    uint8_t byte = 0;
    // A result of 0 ends the data; in pack mode that read may still have
    // delivered the file's last byte. -1 (nothing open) ends it too.
    const bool ended = Read(&byte, 1) <= 0;
    // byte is reset to 0 on each pass, so a read that delivers nothing is never taken for a line
    // break and ends the line at the check below.
    if (byte == '\r' || byte == '\n') {
      if (byte == '\r') {
        uint8_t discarded;
        Read(&discarded, 1);  // the LF of a CR LF pair, whatever it is
      }
      return ended;
    }
    if (ended) return true;
    append(char(byte));
  }
}

bool FileReader::ReadLine(std::string& line) {
  line.clear();
  return ReadLineInto([&line](char c) { line.push_back(c); });
}

bool FileReader::ReadLine(char* buffer, size_t capacity) {
  size_t length = 0;
  const bool ended = ReadLineInto([&](char c) {
    // One byte is kept for the terminator: with capacity 4 the line "abcdef" is stored as "abc",
    // and the remaining bytes are still consumed.
    if (length + 1 < capacity) buffer[length++] = c;
  });
  if (capacity > 0) buffer[length] = 0;
  return ended;
}

int32_t FileReader::Seek(int32_t position) {
  if (disk_file_) std::fseek(disk_file_, position, SEEK_SET);
  position_ = position;
  return 1;
}

bool FileReader::AtEnd() const {
  if (disk_file_) return std::feof(disk_file_) != 0;
  if (entry_) return position_ >= entry_->size;
  return true;
}

void FileReader::Close() {
  if (disk_file_) std::fclose(disk_file_);
  disk_file_ = nullptr;
  entry_ = nullptr;
  data_ = nullptr;
  position_ = 0;
}

int64_t FileReader::Size() const {
  if (entry_) return entry_->size;
  if (!disk_file_) return -1;
  const long here = std::ftell(disk_file_);
  if (here < 0 || std::fseek(disk_file_, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(disk_file_);
  std::fseek(disk_file_, here, SEEK_SET);
  return end;
}

void FileReader::ReadRemaining(std::vector<uint8_t>& bytes) {
  if (entry_) {
    if (position_ >= 0 && position_ < entry_->size)
      bytes.insert(bytes.end(), data_ + position_, data_ + entry_->size);
    position_ = std::max(position_, entry_->size);
    return;
  }
  if (!disk_file_) return;
  const int64_t size = Size();
  if (size > position_) bytes.reserve(bytes.size() + size_t(size - position_));
  uint8_t block[1 << 16];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, disk_file_)) > 0) {
    bytes.insert(bytes.end(), block, block + got);
    position_ = int32_t(std::min<int64_t>(int64_t(position_) + int64_t(got), INT32_MAX));
  }
}

std::string OpenFailure(std::string_view name, const DataPack& pack) {
  FileReader file(pack);
  std::string lowered(name);
  LowerCaseName(lowered);
  // errno is cleared so that a nonzero value read after Open comes from that attempt; when nothing
  // set it, EIO is reported instead.
  errno = 0;
  if (file.Open(lowered)) return {};
  if (pack.mode == kPackMode) return "not in the data pack";
  const int open_error = errno;
  const std::string path = DiskPath(lowered);
  std::error_code code;
  const std::filesystem::file_status status = std::filesystem::status(path, code);
  if (status.type() == std::filesystem::file_type::not_found) return "no file " + path;
  if (status.type() == std::filesystem::file_type::directory) return path + " is a folder";
  return "cannot open " + path + ": " + std::strerror(open_error ? open_error : EIO);
}

bool ReadWholeFile(std::string_view name, std::vector<uint8_t>& bytes, const DataPack& pack) {
  FileReader file(pack);
  if (!file.Open(name)) return false;
  // bytes is cleared only after a successful open, so a failed open leaves the caller's vector as
  // it was.
  bytes.clear();
  file.ReadRemaining(bytes);
  return true;
}

}  // namespace resources
