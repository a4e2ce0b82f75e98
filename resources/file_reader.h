// FileReader: the one way every loader reads a data file, from the data pack
// in pack mode or from disk in disk mode (see resources/data_pack.h).
//
//   resources::FileReader file;
//   if (!file.Open("data\\qbild.tga")) ...;
//   file.Read(buffer, n);
//
// On disk, the program's names map to relative paths: backslashes become
// slashes ("data\qbild.tga" is data/qbild.tga), after lower-casing.
//
// The two modes differ at the end of the data, and callers must allow for it:
// in pack mode the Read that delivers the last bytes of a file returns 0,
// from disk it returns the count read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "resources/data_pack.h"

namespace resources {

class FileReader {
 public:
  explicit FileReader(const DataPack& pack = data_pack) : pack_(&pack) {}
  ~FileReader() { Close(); }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // Lower-cases `name` in place in the caller's buffer, then opens it: in pack
  // mode the first entry of that name (the disk is not consulted), in disk
  // mode the file on disk. True on success.
  bool Open(char* name);
  bool Open(std::string& name);
  // Same, on a lower-cased copy of `name`.
  bool Open(std::string_view name);
  bool Open(const char* name) { return Open(std::string_view(name)); }

  // Reads up to n bytes. Disk mode: the count read, -1 when no file is open;
  // the position advances by n. Pack mode: copies min(n, size - position)
  // bytes and returns 0 when the position has reached the end of the data,
  // otherwise n (-1 when no file is open).
  int32_t Read(void* buffer, int32_t n);

  // Reads one line ended by LF, CR or CR LF into `line` (without the break).
  // Returns true when the data ended during this call. In pack mode, the last
  // byte of a file that does not end with a line break is not kept.
  bool ReadLine(std::string& line);
  // Same into a buffer of `capacity` bytes, NUL-terminated; bytes of a longer
  // line are consumed and dropped.
  bool ReadLine(char* buffer, size_t capacity);
  template <size_t N>
  bool ReadLine(char (&buffer)[N]) { return ReadLine(buffer, N); }

  // Moves to an absolute position. Returns 1.
  int32_t Seek(int32_t position);

  // Pack mode: the position has reached the end of the data. Disk mode: the
  // stream has hit its end. True when nothing is open.
  bool AtEnd() const;

  void Close();

  // Appends every byte from the position to the end of the file to `bytes`
  // and moves the position there.
  void ReadRemaining(std::vector<uint8_t>& bytes);

  bool IsOpen() const { return entry_ != nullptr || disk_file_ != nullptr; }
  int32_t Position() const { return position_; }
  // Size of the open file in bytes (-1 when nothing is open).
  int64_t Size() const;

 private:
  template <class Append>
  bool ReadLineInto(Append append);

  const DataPack* pack_;
  std::FILE* disk_file_ = nullptr;
  const PackEntry* entry_ = nullptr;
  int32_t position_ = 0;
  const uint8_t* data_ = nullptr;
};

// Reads a whole file through a FileReader. False when it cannot be opened.
bool ReadWholeFile(std::string_view name, std::vector<uint8_t>& bytes,
                   const DataPack& pack = data_pack);

// Why `name` cannot be opened, for a message that already names the file:
// "not in the data pack" in pack mode; in disk mode "no file data/x.tga" (the
// disk path), "data/x.tga is a folder" or the system's reason. Empty when the
// file opens.
std::string OpenFailure(std::string_view name, const DataPack& pack = data_pack);

// The disk path of a program name: backslashes become slashes.
std::string DiskPath(std::string_view name);

}  // namespace resources
