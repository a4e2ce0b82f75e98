// kavlan-pack: creates, lists and extracts data packs, for people who make
// data. Packs are read with the program's own reader, so what `list` shows is
// what the program finds.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    "         (names as the program sees them: lower-cased)\n"
    "extract  writes every record under DIR, with \\ turned into /\n"
    "\n"
    "Exit status: 0 success, 1 failure or a damaged pack, 2 bad usage.\n";

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

int Create(const std::string& out, const std::vector<std::string>& files) {
  std::vector<resources::PackRecord> records;
  for (const std::string& file : files) {
    resources::PackRecord record;
    record.name = file;
    for (char& c : record.name)
      if (c == '/') c = '\\';
    if (!ReadFile(file, record.bytes)) {
      std::fprintf(stderr, "kavlan-pack: cannot read %s: %s\n", file.c_str(), std::strerror(errno));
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
  if (!ReadFile(path, bytes)) {
    std::fprintf(stderr, "kavlan-pack: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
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
    std::printf("%d %s\n", pack.entries[i].size, pack.entries[i].name);
  return damaged ? 1 : 0;
}

// The relative path a stored name is extracted to; empty when the name would
// leave the target folder (absolute, or with a ".." step).
fs::path ExtractPath(const char* name) {
  std::string text = name;
  for (char& c : text)
    if (c == '\\') c = '/';
  const fs::path path(text);
  if (text.empty() || path.is_absolute() || path.has_root_name()) return {};
  for (const fs::path& part : path)
    if (part == "..") return {};
  return path.lexically_normal();
}

int Extract(const std::string& pack_path, const std::string& dir) {
  resources::DataPack pack;
  bool damaged = false;
  if (!OpenPackFile(pack_path, pack, damaged)) return 1;
  int status = damaged ? 1 : 0;
  std::set<std::string> seen;
  for (int32_t i = 0; i < pack.count; ++i) {
    const resources::PackEntry& entry = pack.entries[i];
    const fs::path relative = ExtractPath(entry.name);
    if (relative.empty() || relative.filename().empty()) {
      std::fprintf(stderr, "kavlan-pack: record %d: name \"%s\" leaves %s; skipped\n", i,
                   entry.name, dir.c_str());
      status = 1;
      continue;
    }
    // The program reads the first record of a name; later ones are shadowed.
    if (!seen.insert(entry.name).second) {
      std::fprintf(stderr, "kavlan-pack: record %d: \"%s\" repeats an earlier name; skipped\n", i,
                   entry.name);
      continue;
    }
    const fs::path target = fs::path(dir) / relative;
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    std::ofstream out(target, std::ios::binary);
    out.write(reinterpret_cast<const char*>(entry.data), entry.size);
    if (!out) {
      std::fprintf(stderr, "kavlan-pack: cannot write %s\n", target.string().c_str());
      return 1;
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
