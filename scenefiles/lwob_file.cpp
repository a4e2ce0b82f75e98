#include "scenefiles/lwob_file.h"

#include <cstring>

namespace scenefiles {

namespace {

uint16_t Word16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t Word32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
float Float32(const uint8_t* p) {
  const uint32_t bits = Word32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::string Quoted(const uint8_t* p, size_t n) {
  std::string text = "\"";
  for (size_t i = 0; i < n; ++i) {
    const char c = char(p[i]);
    text += (c >= 32 && c < 127) ? c : '?';
  }
  return text + "\"";
}

class Parser {
 public:
  Parser(std::span<const uint8_t> bytes, LwobFile& file, std::string& error)
      : bytes_(bytes), file_(file), error_(error) {}

  bool Run(bool surfaces);

 private:
  bool Fail(size_t offset, const std::string& what, const std::string& expected,
            const std::string& found) {
    error_ = what + " at offset " + std::to_string(offset) + ": expected " + expected +
             ", found " + found;
    return false;
  }
  bool Points(LwobChunk& chunk);
  bool Polygons(LwobChunk& chunk);
  bool SurfaceNames(LwobChunk& chunk);
  bool Surface(LwobChunk& chunk);
  bool SurfaceSubchunk(LwobChunk& chunk, const char* id, size_t at, size_t length);
  // A NUL-terminated name between `at` and `end`, padded to an even length
  // with its NUL; `at` moves past it (and its pad byte where there is one).
  bool PaddedName(size_t& at, size_t end, const char* chunk, std::string& name);

  std::span<const uint8_t> bytes_;
  LwobFile& file_;
  std::string& error_;
  uint32_t point_count_ = 0;
  // The largest vertex index of every POLS chunk so far, and where it is.
  int64_t largest_index_ = -1;
  size_t largest_index_offset_ = 0;
};

bool Parser::Run(bool surfaces) {
  if (bytes_.size() < 12) {
    return Fail(0, "FORM header", "12 bytes", std::to_string(bytes_.size()) + " bytes");
  }
  if (std::memcmp(bytes_.data(), "FORM", 4) != 0) {
    return Fail(0, "file type", "\"FORM\"", Quoted(bytes_.data(), 4));
  }
  if (std::memcmp(bytes_.data() + 8, "LWOB", 4) != 0) {
    return Fail(8, "form type", "\"LWOB\"", Quoted(bytes_.data() + 8, 4));
  }
  // The form length is the one sign of a file cut short at a chunk boundary.
  // A longer file is read to its end, as the chunk loop always did.
  const uint64_t form_end = uint64_t(Word32(bytes_.data() + 4)) + 8;
  if (form_end > bytes_.size()) {
    return Fail(4, "FORM length", "at most the file size less 8 (" +
                std::to_string(bytes_.size() - 8) + ")", std::to_string(form_end - 8));
  }
  size_t at = 12;
  while (at < bytes_.size()) {
    const size_t left = bytes_.size() - at;
    if (left < 8) return Fail(at, "chunk header", "8 bytes", std::to_string(left) + " bytes");
    const uint8_t* header = bytes_.data() + at;
    const uint32_t length = Word32(header + 4);
    if (length > left - 8) {
      return Fail(at, Quoted(header, 4) + " chunk", "at most " + std::to_string(left - 8) +
                  " bytes of data", "length " + std::to_string(length));
    }
    LwobChunk chunk;
    chunk.offset = uint32_t(at);
    chunk.length = length;
    bool used = true;
    bool ok = true;
    if (std::memcmp(header, "PNTS", 4) == 0) {
      ok = Points(chunk);
    } else if (std::memcmp(header, "POLS", 4) == 0) {
      ok = Polygons(chunk);
    } else if (surfaces && std::memcmp(header, "SRFS", 4) == 0) {
      ok = SurfaceNames(chunk);
    } else if (surfaces && std::memcmp(header, "SURF", 4) == 0) {
      ok = Surface(chunk);
    } else {
      used = false;
    }
    if (!ok) return false;
    if (used) file_.chunks.push_back(std::move(chunk));
    at += 8 + size_t(length);
  }
  // A later PNTS chunk replaces the points that the polygons were checked
  // against.
  if (largest_index_ >= int64_t(point_count_)) {
    return Fail(largest_index_offset_, "POLS record", "vertex indices below the point count " +
                std::to_string(point_count_) + " of the last PNTS chunk",
                std::to_string(largest_index_));
  }
  return true;
}

bool Parser::Points(LwobChunk& chunk) {
  chunk.kind = LwobChunk::kPoints;
  const uint32_t count = chunk.length / 12;
  const uint8_t* p = bytes_.data() + chunk.offset + 8;
  chunk.points.resize(count);
  for (uint32_t i = 0; i < count; ++i, p += 12) {
    chunk.points[i] = {Float32(p), Float32(p + 4), Float32(p + 8)};
  }
  point_count_ = count;
  return true;
}

bool Parser::Polygons(LwobChunk& chunk) {
  chunk.kind = LwobChunk::kPolygons;
  size_t at = chunk.offset + 8;
  const size_t end = at + chunk.length;
  chunk.polygons.reserve(chunk.length / 2);
  while (at < end) {
    const size_t record = at;
    if (end - at < 2) return Fail(record, "POLS record", "a vertex count", "the chunk's end");
    const uint16_t n = Word16(bytes_.data() + at);
    if (n > kMaxPolygonVertices) {
      return Fail(record, "POLS record", "at most 500 vertices", std::to_string(n));
    }
    const size_t size = 2 * size_t(n) + 4;
    if (end - at < size) {
      return Fail(record, "POLS record of " + std::to_string(n) + " vertices",
                  std::to_string(size) + " bytes", std::to_string(end - at) + " left in the chunk");
    }
    chunk.polygons.push_back(n);
    for (uint16_t v = 0; v < n; ++v) {
      const uint16_t index = Word16(bytes_.data() + at + 2 + 2 * v);
      if (index >= point_count_) {
        return Fail(record, "POLS record", "vertex indices below the point count " +
                    std::to_string(point_count_), std::to_string(index));
      }
      chunk.polygons.push_back(index);
      if (index > largest_index_) {
        largest_index_ = index;
        largest_index_offset_ = record;
      }
    }
    const uint16_t surface = Word16(bytes_.data() + at + 2 + 2 * size_t(n));
    if (surface >= 0x8000) {
      return Fail(record, "POLS record", "a surface number 1 to 511 (detail polygons are not "
                  "supported)", std::to_string(int16_t(surface)));
    }
    if (surface == 0 || surface >= kSurfaceMapSize) {
      return Fail(record, "POLS record", "a surface number 1 to 511", std::to_string(surface));
    }
    chunk.polygons.push_back(surface);
    at += size;
  }
  return true;
}

bool Parser::PaddedName(size_t& at, size_t end, const char* chunk, std::string& name) {
  const uint8_t* start = bytes_.data() + at;
  const void* nul = std::memchr(start, 0, end - at);
  if (nul == nullptr) {
    return Fail(at, std::string(chunk) + " name", "a NUL before the chunk's end", "none");
  }
  const size_t length = static_cast<const uint8_t*>(nul) - start;
  if (length > kMaxNameLength) {
    return Fail(at, std::string(chunk) + " name", "at most 255 bytes",
                std::to_string(length));
  }
  name.assign(reinterpret_cast<const char*>(start), length);
  at += length + 1;
  // The name and its NUL are padded to an even length; a chunk that ends
  // right after an odd name has no pad byte to skip.
  if ((length + 1) % 2 != 0 && at < end) ++at;
  return true;
}

bool Parser::SurfaceNames(LwobChunk& chunk) {
  chunk.kind = LwobChunk::kSurfaceNames;
  size_t at = chunk.offset + 8;
  const size_t end = at + chunk.length;
  while (at < end) {
    if (chunk.names.size() == kSurfaceMapSize - 1) {
      return Fail(at, "SRFS chunk", "at most 511 surface names", "more");
    }
    std::string name;
    if (!PaddedName(at, end, "SRFS", name)) return false;
    chunk.names.push_back(std::move(name));
  }
  return true;
}

bool Parser::Surface(LwobChunk& chunk) {
  chunk.kind = LwobChunk::kSurface;
  size_t at = chunk.offset + 8;
  const size_t end = at + chunk.length;
  std::string name;
  if (!PaddedName(at, end, "SURF", name)) return false;
  chunk.names.push_back(std::move(name));
  while (at < end) {
    if (end - at < 6) {
      return Fail(at, "SURF sub-chunk header", "6 bytes", std::to_string(end - at) + " bytes");
    }
    char id[5] = {};
    std::memcpy(id, bytes_.data() + at, 4);
    const uint16_t length = Word16(bytes_.data() + at + 4);
    if (length > end - at - 6) {
      return Fail(at, Quoted(bytes_.data() + at, 4) + " sub-chunk",
                  "at most " + std::to_string(end - at - 6) + " bytes of data",
                  "length " + std::to_string(length));
    }
    if (!SurfaceSubchunk(chunk, id, at + 6, length)) return false;
    at += 6 + size_t(length);
  }
  return true;
}

bool Parser::SurfaceSubchunk(LwobChunk& chunk, const char* id, size_t at, size_t length) {
  struct Known {
    const char* id;
    SurfaceField field;
    uint8_t size;  // bytes of data needed; 0 for a text
  };
  static const Known kKnown[] = {
      {"FLAG", SurfaceField::kFlags, 2},         {"COLR", SurfaceField::kColour, 3},
      {"TSIZ", SurfaceField::kTextureSize, 12},  {"TCTR", SurfaceField::kTextureCentre, 12},
      {"TFLG", SurfaceField::kTextureFlags, 2},  {"CTEX", SurfaceField::kMapping, 0},
      {"TREF", SurfaceField::kReference, 0},     {"TIMG", SurfaceField::kPicture, 0},
      {"TRAN", SurfaceField::kTransparency, 2},  {"DIFF", SurfaceField::kDiffuse, 2},
      {"SPEC", SurfaceField::kSpecular, 2},      {"GLOS", SurfaceField::kGlossiness, 2},
  };
  const Known* known = nullptr;
  for (const Known& k : kKnown) {
    if (std::memcmp(k.id, id, 4) == 0) known = &k;
  }
  if (known == nullptr) return true;  // skipped by its length
  if (length < known->size) {
    return Fail(at - 6, std::string(id) + " sub-chunk", std::to_string(known->size) + " bytes",
                std::to_string(length));
  }
  const uint8_t* p = bytes_.data() + at;
  SurfaceSetting setting;
  setting.field = known->field;
  switch (known->field) {
    case SurfaceField::kColour:
      std::memcpy(setting.rgb, p, 3);
      break;
    case SurfaceField::kTextureSize:
    case SurfaceField::kTextureCentre:
      setting.vector = {Float32(p), Float32(p + 4), Float32(p + 8)};
      break;
    case SurfaceField::kMapping:
    case SurfaceField::kReference:
    case SurfaceField::kPicture: {
      // The text ends at its NUL, or at the sub-chunk's end when it has none.
      const void* nul = std::memchr(p, 0, length);
      const size_t n = nul ? static_cast<const uint8_t*>(nul) - p : length;
      if (known->field == SurfaceField::kReference && n > kMaxNameLength) {
        return Fail(at - 6, "TREF name", "at most 255 bytes", std::to_string(n));
      }
      setting.text.assign(reinterpret_cast<const char*>(p), n);
      break;
    }
    default:
      setting.number = Word16(p);
      break;
  }
  chunk.settings.push_back(std::move(setting));
  return true;
}

}  // namespace

bool ParseLwob(std::span<const uint8_t> bytes, bool surfaces, LwobFile& file,
               std::string& error) {
  file.chunks.clear();
  Parser parser(bytes, file, error);
  return parser.Run(surfaces);
}

}  // namespace scenefiles
