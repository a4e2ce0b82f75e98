// kavlan-pack: creates, lists and extracts data packs, for people who make
// data. Packs are read with the program's own reader, so what `list` shows is
// what the program finds.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "resources/data_pack.h"
#include "resources/pack_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: kavlan-pack create OUT.dat FILE...\n"
    "       kavlan-pack list PACK\n"
    "       kavlan-pack extract PACK DIR\n"
    "\n"
    "create   stores each FILE under its path as given, with / written as \\\n"
    "         (data/qbild.tga is stored as data\\qbild.tga)\n"
    "list     prints one line per record in file order: size, a space, the name\n"
    "         (names as the program sees them: lower-cased; control characters\n"
    "         shown as \\xNN)\n"
    "extract  writes every record under DIR, with \\ turned into /; records whose\n"
    "         names would leave DIR, name no file or hold control characters\n"
    "         are skipped and reported, and so are records that cannot be written\n"
    "\n"
    "Exit status: 0 success, 1 failure or a damaged pack, 2 bad usage.\n";

// Reads a whole regular file. False with a reason in `error` otherwise: a
// folder, a device such as /dev/zero (which would never end) or a pipe is
// refused before anything is read.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::error_code code;
  const fs::file_status status = fs::status(path, code);
  if (code) {
    error = "cannot read " + path + ": " + code.message();
    return false;
  }
  if (status.type() == fs::file_type::directory) {
    error = "cannot read " + path + ": it is a folder";
    return false;
  }
  if (status.type() != fs::file_type::regular) {
    error = "cannot read " + path + ": not a regular file";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  // Read what the file held when it was opened, no more, so that a file that
  // keeps growing still ends.
  const uintmax_t size = fs::file_size(path, code);
  if (code || size > uintmax_t(SIZE_MAX / 2)) {
    std::fclose(file);
    error = "cannot read " + path + ": " + (code ? code.message() : std::string("too large"));
    return false;
  }
  bytes.resize(size_t(size));
  const size_t got = size ? std::fread(bytes.data(), 1, bytes.size(), file) : 0;
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed || got != bytes.size()) {
    error = "cannot read " + path + ": read error after " + std::to_string(got) + " of " +
            std::to_string(bytes.size()) + " bytes";
    return false;
  }
  return true;
}

// A stored name made printable: bytes below 32, 127 and 128..159 are written
// as \xNN, so a name cannot move the cursor or clear the terminal. Names are
// otherwise shown as stored (backslashes included).
std::string Printable(const char* name) {
  std::string text;
  for (const char* c = name; *c; ++c) {
    const uint8_t byte = uint8_t(*c);
    if (byte < 32 || byte == 127 || (byte >= 128 && byte < 160)) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    } else {
      text += char(byte);
    }
  }
  return text;
}

int Create(const std::string& out, const std::vector<std::string>& files) {
  std::vector<resources::PackRecord> records;
  for (const std::string& file : files) {
    resources::PackRecord record;
    record.name = file;
    for (char& c : record.name)
      if (c == '/') c = '\\';
    std::string error;
    if (!ReadFile(file, record.bytes, error)) {
      std::fprintf(stderr, "kavlan-pack: %s\n", error.c_str());
      return 1;
    }
    records.push_back(std::move(record));
  }
  std::string error;
  if (!resources::WritePack(records, out, &error)) {
    std::fprintf(stderr, "kavlan-pack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// Opens a pack with the program's reader. False when the file cannot be read;
// `damaged` tells whether records had to be dropped (reported on stderr).
bool OpenPackFile(const std::string& path, resources::DataPack& pack, bool& damaged) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadFile(path, bytes, error)) {
    std::fprintf(stderr, "kavlan-pack: %s\n", error.c_str());
    return false;
  }
  std::string warnings;
  resources::DecodePack(pack, bytes, path.c_str(), &warnings);
  if (!warnings.empty()) std::fprintf(stderr, "kavlan-pack: %s", warnings.c_str());
  damaged = !warnings.empty();
  return true;
}

int List(const std::string& path) {
  resources::DataPack pack;
  bool damaged = false;
  if (!OpenPackFile(path, pack, damaged)) return 1;
  for (int32_t i = 0; i < pack.count; ++i)
    std::printf("%d %s\n", pack.entries[i].size, Printable(pack.entries[i].name).c_str());
  return damaged ? 1 : 0;
}

// The relative path a stored name is extracted to, or empty with the reason
// in `why`: the name must stay inside the target folder (not absolute, no ".."
// step), name a file (not empty, not "." or a path ending in a folder) and
// hold no control character.
fs::path ExtractPath(const char* name, const std::string& dir, std::string& why) {
  std::string text = name;
  for (const char c : text) {
    const uint8_t byte = uint8_t(c);
    if (byte < 32 || byte == 127 || (byte >= 128 && byte < 160)) {
      why = "holds a control character";
      return {};
    }
  }
  for (char& c : text)
    if (c == '\\') c = '/';
  const fs::path path(text);
  if (path.is_absolute() || path.has_root_name() || path.has_root_directory()) {
    why = "leaves " + dir + " (an absolute path)";
    return {};
  }
  for (const fs::path& part : path)
    if (part == "..") {
      why = "leaves " + dir + " (a \"..\" step)";
      return {};
    }
  const fs::path normal = path.lexically_normal();
  if (text.empty() || normal.empty() || normal == "." || !path.has_filename() ||
      path.filename() == "." || normal.filename().empty()) {
    why = "names no file";
    return {};
  }
  return normal;
}

// Writes `size` bytes to `target`, creating its folders. False with a reason.
bool WriteOut(const fs::path& target, const uint8_t* data, int32_t size, std::string& why) {
  std::error_code code;
  fs::create_directories(target.parent_path(), code);
  if (code) {
    why = "cannot create folder " + target.parent_path().string() + ": " + code.message();
    return false;
  }
  if (fs::is_directory(target, code)) {
    why = "cannot write " + target.string() + ": a folder of that name exists";
    return false;
  }
  std::FILE* out = std::fopen(target.c_str(), "wb");
  if (!out) {
    why = "cannot write " + target.string() + ": " + std::strerror(errno);
    return false;
  }
  const size_t wrote = size ? std::fwrite(data, 1, size_t(size), out) : 0;
  const bool failed = wrote != size_t(size) || std::ferror(out);
  if (std::fclose(out) != 0 || failed) {
    why = "cannot write " + target.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Extracts every record it can; a record that cannot be written is reported
// and the rest still go out. Status 1 when anything was skipped or failed.
int Extract(const std::string& pack_path, const std::string& dir) {
  resources::DataPack pack;
  bool damaged = false;
  if (!OpenPackFile(pack_path, pack, damaged)) return 1;
  int status = damaged ? 1 : 0;
  std::set<std::string> seen;
  for (int32_t i = 0; i < pack.count; ++i) {
    const resources::PackEntry& entry = pack.entries[i];
    std::string why;
    const fs::path relative = ExtractPath(entry.name, dir, why);
    if (relative.empty()) {
      std::fprintf(stderr, "kavlan-pack: record %d: name \"%s\" %s; skipped\n", i,
                   Printable(entry.name).c_str(), why.c_str());
      status = 1;
      continue;
    }
    // The program reads the first record of a name; later ones are shadowed.
    if (!seen.insert(entry.name).second) {
      std::fprintf(stderr, "kavlan-pack: record %d: \"%s\" repeats an earlier name; skipped\n", i,
                   Printable(entry.name).c_str());
      continue;
    }
    if (!WriteOut(fs::path(dir) / relative, entry.data, entry.size, why)) {
      std::fprintf(stderr, "kavlan-pack: record %d: %s; skipped\n", i, why.c_str());
      status = 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() >= 3 && args[0] == "create")
    return Create(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  if (args.size() == 2 && args[0] == "list") return List(args[1]);
  if (args.size() == 3 && args[0] == "extract") return Extract(args[1], args[2]);
  std::fputs(kUsage, stderr);
  return 2;
}
