/*
 * Decodes an LWOB file in two layers. Parser::Run reads the IFF FORM header, then each chunk
 * header, cuts a sub-reader bounded by the chunk length and hands it to the PNTS, POLS, SRFS or
 * SURF handler. That handler fills one LwobChunk, which is kept only when the handler succeeds.
 * Refusals from a handler are recorded on the file-level reader; a short read inside a chunk fails
 * only that chunk's reader and is copied into chunk_error_, so error() can report either. The
 * point count and the largest vertex index carry across chunks in the Parser, because polygons are
 * checked against PNTS both as they are read and again after the last chunk.
 */
#include "scenefiles/lwob_file.h"

#include <cstring>

#include "resources/byte_reader.h"

namespace scenefiles {

namespace {

using resources::ByteReader;

// Renders raw bytes such as a chunk id for a message: each byte outside printable ASCII 32 to 126
// becomes '?' and the result is wrapped in double quotes, so 'P', 'N', 0x01, 'S' gives "PN?S" with
// its quotes.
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
  Parser(std::span<const uint8_t> bytes, LwobFile& file) : in_(bytes), file_(file) {}

  bool Run(bool surfaces);
  // When the file reader has failed, its message wins, since refusals and header reads land there;
  // otherwise the failure came from a chunk's own reader and Run saved that message in
  // chunk_error_.
  const std::string& error() const { return in_.failed() ? in_.error() : chunk_error_; }

 private:
  bool Points(ByteReader& chunk_data, LwobChunk& chunk);
  bool Polygons(ByteReader& chunk_data, LwobChunk& chunk);
  bool SurfaceNames(ByteReader& chunk_data, LwobChunk& chunk);
  bool Surface(ByteReader& chunk_data, LwobChunk& chunk);
  bool SurfaceSubchunk(ByteReader& data, const uint8_t* id, LwobChunk& chunk);
  // A NUL-terminated name padded to an even length with its NUL; a chunk
  // that ends right after an odd name has no pad byte to skip.
  bool PaddedName(ByteReader& data, const char* what, std::string& name);
  // Refusals inside a chunk go to the file's reader, which keeps the first.
  bool Refuse(uint64_t offset, std::string_view what, std::string_view expected,
              std::string_view found) {
    return in_.RefuseAt(offset, what, expected, found);
  }

  ByteReader in_;
  std::string chunk_error_;  // a refusal of a chunk's own reader
  LwobFile& file_;
  // Points in the most recent PNTS chunk; 0 until one is read, so a POLS chunk before any PNTS
  // refuses its first vertex index.
  uint32_t point_count_ = 0;
  // The largest vertex index of every POLS chunk so far, and where it is.
  int64_t largest_index_ = -1;
  uint64_t largest_index_offset_ = 0;
};

// Reads the 12-byte header, then chunks until the bytes run out; each chunk header is 4 id bytes
// and a big-endian 32-bit length, and other ids are passed over by that length. Returns false at
// the first refusal, leaving the chunks accepted so far in file_.
bool Parser::Run(bool surfaces) {
  const uint8_t* header = in_.Take(12, "FORM header");
  if (header == nullptr) return false;
  if (std::memcmp(header, "FORM", 4) != 0) {
    return Refuse(0, "file type", "\"FORM\"", Quoted(header, 4));
  }
  if (std::memcmp(header + 8, "LWOB", 4) != 0) {
    return Refuse(8, "form type", "\"LWOB\"", Quoted(header + 8, 4));
  }
  // The form length is the one sign of a file cut short at a chunk boundary.
  // A longer file is read to its end, as the chunk loop always did.
  const uint64_t form_end = ((uint64_t(header[4]) << 24) | (header[5] << 16) | (header[6] << 8) |
                             header[7]) + 8;
  // Example: a 1000-byte file whose FORM length field says 996 gives form_end 1004 and is refused
  // as 996 against at most 992.
  if (form_end > in_.size()) {
    return Refuse(4, "FORM length", "at most the file size less 8 (" +
                  std::to_string(in_.size() - 8) + ")", std::to_string(form_end - 8));
  }
  while (in_.remaining() > 0) {
    LwobChunk chunk;
    chunk.offset = uint32_t(in_.position());
    const uint8_t* id = in_.Take(4, "chunk header");
    const uint32_t length = in_.U32BE("chunk header");
    if (in_.failed()) return false;
    // Compared before the sub-reader is cut, so no handler sees bytes past the file's end.
    if (length > in_.remaining()) {
      return Refuse(chunk.offset, Quoted(id, 4) + " chunk",
                    "at most " + std::to_string(in_.remaining()) + " bytes of data",
                    "length " + std::to_string(length));
    }
    chunk.length = length;
    // Advances the file reader past the whole chunk, so a handler that leaves bytes unread does
    // not shift the next chunk header.
    ByteReader data = in_.Sub(length, "chunk");
    bool used = true;
    bool ok = true;
    if (std::memcmp(id, "PNTS", 4) == 0) {
      ok = Points(data, chunk);
    } else if (std::memcmp(id, "POLS", 4) == 0) {
      ok = Polygons(data, chunk);
    } else if (surfaces && std::memcmp(id, "SRFS", 4) == 0) {
      ok = SurfaceNames(data, chunk);
    } else if (surfaces && std::memcmp(id, "SURF", 4) == 0) {
      ok = Surface(data, chunk);
    } else {
      used = false;
    }
    if (!ok) {
      // A handler that refused has already failed in_, which keeps its first message; only a
      // failure of the chunk reader alone needs copying.
      if (!in_.failed()) chunk_error_ = data.error();
      return false;
    }
    if (used) file_.chunks.push_back(std::move(chunk));
  }
  // A later PNTS chunk replaces the points that the polygons were checked
  // against.
  if (largest_index_ >= int64_t(point_count_)) {
    // Example: PNTS of 100 points, a POLS using index 99, then PNTS of 50 points; each record
    // passed when read, but 99 is not below 50, so the record holding 99 is refused here.
    return Refuse(largest_index_offset_, "POLS record", "vertex indices below the point count " +
                  std::to_string(point_count_) + " of the last PNTS chunk",
                  std::to_string(largest_index_));
  }
  return true;
}

bool Parser::Points(ByteReader& data, LwobChunk& chunk) {
  chunk.kind = LwobChunk::kPoints;
  // Twelve bytes a point, three big-endian floats; bytes left over from a length not divisible by
  // 12 are never read, so these reads cannot run short.
  const uint32_t count = chunk.length / 12;
  chunk.points.resize(count);
  for (engine3d::Vector3& p : chunk.points) {
    p.x = data.F32BE("point");
    p.y = data.F32BE("point");
    p.z = data.F32BE("point");
  }
  point_count_ = count;
  return !data.failed();
}

bool Parser::Polygons(ByteReader& data, LwobChunk& chunk) {
  chunk.kind = LwobChunk::kPolygons;
  chunk.polygons.reserve(chunk.length / 2);
  while (data.remaining() > 0) {
    const uint64_t record = data.FileOffset();
    if (data.remaining() < 2) return Refuse(record, "POLS record", "a vertex count", "the chunk's end");
    const uint16_t n = data.U16BE();
    if (n > kMaxPolygonVertices) {
      return Refuse(record, "POLS record", "at most 500 vertices", std::to_string(n));
    }
    // Example: n = 3 needs 8 more bytes, three indices and the surface word; the message counts
    // the whole record with its count word, 10 bytes, and adds those 2 bytes back to what is left.
    if (data.remaining() < 2 * size_t(n) + 2) {
      return Refuse(record, "POLS record of " + std::to_string(n) + " vertices",
                    std::to_string(2 * n + 4) + " bytes",
                    std::to_string(data.remaining() + 2) + " left in the chunk");
    }
    chunk.polygons.push_back(n);
    for (uint16_t v = 0; v < n; ++v) {
      const uint16_t index = data.U16BE();
      // Checked against the PNTS count as it stands now; Run repeats the check against the last
      // PNTS once every chunk is read.
      if (index >= point_count_) {
        return Refuse(record, "POLS record", "vertex indices below the point count " +
                      std::to_string(point_count_), std::to_string(index));
      }
      chunk.polygons.push_back(index);
      if (index > largest_index_) {
        largest_index_ = index;
        largest_index_offset_ = record;
      }
    }
    const uint16_t surface = data.U16BE();
    // Values from 0x8000 up are negative as a signed 16-bit number, so the message shows them
    // signed, 0xFFFF as -1.
    if (surface >= 0x8000) {
      return Refuse(record, "POLS record",
                    "a surface number 1 to 511 (detail polygons are not supported)",
                    std::to_string(int16_t(surface)));
    }
    // Names are numbered from 1, so 0 names no surface, and 512 or more would fall outside the
    // surface map.
    if (surface == 0 || surface >= kSurfaceMapSize) {
      return Refuse(record, "POLS record", "a surface number 1 to 511", std::to_string(surface));
    }
    chunk.polygons.push_back(surface);
  }
  return true;
}

bool Parser::PaddedName(ByteReader& data, const char* what, std::string& name) {
  const uint64_t at = data.FileOffset();
  const size_t window = data.remaining();
  // Take(0) gives a pointer to the current position without consuming anything, so the NUL search
  // covers every byte left in this reader.
  const uint8_t* start = data.Take(0);
  const void* nul = std::memchr(start, 0, window);
  if (nul == nullptr) return Refuse(at, what, "a NUL before the chunk's end", "none");
  const size_t length = size_t(static_cast<const uint8_t*>(nul) - start);
  if (length > kMaxNameLength) return Refuse(at, what, "at most 255 bytes", std::to_string(length));
  name = data.String(length + 1, what);
  // The name with its NUL is padded to an even length: "Body" takes 5 bytes plus a pad byte,
  // "Default" takes 8 and none.
  if ((length + 1) % 2 != 0 && data.remaining() > 0) data.Skip(1, "pad byte");
  return !data.failed();
}

bool Parser::SurfaceNames(ByteReader& data, LwobChunk& chunk) {
  chunk.kind = LwobChunk::kSurfaceNames;
  while (data.remaining() > 0) {
    // Surface numbers run from 1 to 511, so once 511 names are read, any byte left starts a name
    // that is refused at its own offset.
    if (chunk.names.size() == kSurfaceMapSize - 1) {
      return Refuse(data.FileOffset(), "SRFS chunk", "at most 511 surface names", "more");
    }
    std::string name;
    if (!PaddedName(data, "SRFS name", name)) return false;
    chunk.names.push_back(std::move(name));
  }
  return true;
}

bool Parser::Surface(ByteReader& data, LwobChunk& chunk) {
  chunk.kind = LwobChunk::kSurface;
  std::string name;
  if (!PaddedName(data, "SURF name", name)) return false;
  chunk.names.push_back(std::move(name));
  while (data.remaining() > 0) {
    const uint64_t at = data.FileOffset();
    // A sub-chunk header is a 4-byte id and a big-endian 16-bit length, unlike the 32-bit lengths
    // of chunks.
    if (data.remaining() < 6) {
      return Refuse(at, "SURF sub-chunk header", "6 bytes",
                    std::to_string(data.remaining()) + " bytes");
    }
    const uint8_t* id = data.Take(4);
    const uint16_t length = data.U16BE();
    if (length > data.remaining()) {
      return Refuse(at, Quoted(id, 4) + " sub-chunk",
                    "at most " + std::to_string(data.remaining()) + " bytes of data",
                    "length " + std::to_string(length));
    }
    // Each sub-chunk is read from its own start, whatever its handler takes.
    ByteReader sub = data.Sub(length, "sub-chunk");
    if (!SurfaceSubchunk(sub, id, chunk)) return false;
  }
  return true;
}

bool Parser::SurfaceSubchunk(ByteReader& data, const uint8_t* id, LwobChunk& chunk) {
  struct Known {
    const char* id;
    SurfaceField field;
    uint8_t size;  // bytes of data needed; 0 for a text
  };
  // Minimum data sizes; longer data is accepted and its extra bytes are never read. Ids are
  // compared as exactly 4 bytes.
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
  const std::string name(reinterpret_cast<const char*>(id), 4);
  if (data.size() < known->size) {
    // The fresh sub-reader's FileOffset is the start of its data, so 6 bytes back is its header.
    return Refuse(data.FileOffset() - 6, name + " sub-chunk",
                  std::to_string(known->size) + " bytes", std::to_string(data.size()));
  }
  SurfaceSetting setting;
  setting.field = known->field;
  switch (known->field) {
    case SurfaceField::kColour:
      std::memcpy(setting.rgb, data.Take(3), 3);
      break;
    case SurfaceField::kTextureSize:
    case SurfaceField::kTextureCentre:
      setting.vector.x = data.F32BE();
      setting.vector.y = data.F32BE();
      setting.vector.z = data.F32BE();
      break;
    case SurfaceField::kMapping:
    case SurfaceField::kReference:
    case SurfaceField::kPicture: {
      // The text ends at its NUL, or at the sub-chunk's end when it has none.
      const size_t n = data.size();
      const uint8_t* p = data.Take(n);
      const void* nul = std::memchr(p, 0, n);
      const size_t length = nul ? size_t(static_cast<const uint8_t*>(nul) - p) : n;
      // Only TREF names are limited to 255 bytes; CTEX and TIMG texts keep any length. The offset
      // steps back over the n bytes just taken and the 6-byte header.
      if (known->field == SurfaceField::kReference && length > kMaxNameLength) {
        return Refuse(data.FileOffset() - n - 6, "TREF name", "at most 255 bytes",
                      std::to_string(length));
      }
      setting.text.assign(reinterpret_cast<const char*>(p), length);
      break;
    }
    // FLAG, TFLG, TRAN, DIFF, SPEC and GLOS: one big-endian 16-bit number each.
    default:
      setting.number = data.U16BE();
      break;
  }
  if (data.failed()) return false;
  chunk.settings.push_back(std::move(setting));
  return true;
}

}  // namespace

bool ParseLwob(std::span<const uint8_t> bytes, bool surfaces, LwobFile& file,
               std::string& error) {
  // Cleared first so a reused LwobFile holds only this file's chunks; on failure the chunks
  // accepted before the refusal remain.
  file.chunks.clear();
  Parser parser(bytes, file);
  if (parser.Run(surfaces)) return true;
  error = parser.error();
  return false;
}

}  // namespace scenefiles
