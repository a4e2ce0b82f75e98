/*
 * Builds LightWave LWOB meshes in memory and turns them into big-endian IFF bytes. LwObject
 * collects points, polygons (lists of 16-bit point indices) and surfaces numbered from 1, and
 * Merge appends one object to another with its surface numbers remapped by name. FrontNormal gives
 * a polygon's facing from its outline, and the object builders use it to orient their polygons.
 * EncodeLwob writes a FORM holding SRFS, PNTS, POLS and one SURF per surface through the local
 * Writer. Writer's Begin and End pairs reserve a length field and patch it once the chunk body is
 * known.
 */
#include "tools/datagen/lightwave_object.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace datagen {

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
// A zero-length input gives the zero vector instead of a division by zero, so a degenerate outline
// ends up with a zero normal.
Vec3 Normalised(Vec3 a) {
  const float l = Length(a);
  return l > 0 ? a * (1 / l) : Vec3{0, 0, 0};
}

// The check keeps the largest index at 65534, so the cast of size - 1 to 16 bits never wraps; the
// result is the new point's position in points.
uint16_t LwObject::AddPoint(Vec3 p) {
  if (points.size() >= 65535) throw std::length_error("too many points for LWOB");
  points.push_back(p);
  return uint16_t(points.size() - 1);
}

// Only the point count is checked here. EncodeLwob checks whether the indices and the surface
// number exist.
void LwObject::AddPolygon(std::vector<uint16_t> idx, uint16_t surface) {
  if (idx.empty() || idx.size() > 500) throw std::invalid_argument("polygon size");
  polygons.push_back({std::move(idx), surface});
}

// Surfaces are matched by name alone. A later surface with a name already present returns the
// earlier one's number, and its own settings are dropped. Numbers are 1-based, so the first
// surface added gets 1.
uint16_t LwObject::AddSurface(const LwSurface& s) {
  for (size_t i = 0; i < surfaces.size(); ++i)
    if (surfaces[i].name == s.name) return uint16_t(i + 1);
  surfaces.push_back(s);
  return uint16_t(surfaces.size());
}

// base is this object's point count before appending, so other's index i becomes base + i.
// AddPoint throws if the combined count passes its limit.
void LwObject::Merge(const LwObject& other) {
  const uint16_t base = uint16_t(points.size());
  for (Vec3 p : other.points) AddPoint(p);
  for (const LwPolygon& poly : other.polygons) {
    std::vector<uint16_t> idx;
    for (uint16_t i : poly.points) idx.push_back(uint16_t(base + i));
    // Each polygon's surface is re-added by name, and at() throws on a surface number of 0 or past
    // other's list. Example: this has {a} and other has {b, a}; other's surface 2 (a) maps to 1,
    // and surface 1 (b) is appended as 2. Surfaces that no polygon of other uses are not carried
    // over.
    AddPolygon(idx, AddSurface(other.surfaces.at(poly.surface - 1)));
  }
}

Vec3 FrontNormal(const LwObject& obj, const LwPolygon& poly) {
  // Newell's method over the outline, robust for n-gons. Taken literally
  // (right-handed), it points to the side from which the outline runs
  // counter-clockwise; LightWave draws x to the right with y up and z away,
  // which mirrors the view, so that is the side where it runs clockwise.
  Vec3 n{};
  // An empty outline leaves n zero, and so do one or two points, because their edges cancel.
  const size_t count = poly.points.size();
  for (size_t i = 0; i < count; ++i) {
    const Vec3 a = obj.points[poly.points[i]], b = obj.points[poly.points[(i + 1) % count]];
    // Each edge adds its share of twice the area projected on the yz, zx and xy planes. Example:
    // the square (0,0,0), (1,0,0), (1,1,0), (0,1,0) gives n.z = 0 + 0 + 2 + 0 = 2, so it faces +z.
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return Normalised(n);
}

namespace {

// Accumulates a file in bytes with every number big-endian. Begin32 and Begin16 write an id and a
// zero length, then return the offset where the body starts; the matching End call patches that
// length with the body size, which excludes the id and the length field. Calls must nest, and each
// End takes the offset that its own Begin returned.
class Writer {
 public:
  // Copies exactly four bytes, so id must point at four readable characters.
  void Id(const char* id) { bytes.insert(bytes.end(), id, id + 4); }
  // Only the low 16 bits of v are written; the uint8_t casts drop the higher bits.
  void U16(uint32_t v) {
    bytes.push_back(uint8_t(v >> 8));
    bytes.push_back(uint8_t(v));
  }
  void U32(uint32_t v) {
    U16(v >> 16);
    U16(v & 0xFFFF);
  }
  // The float's bit pattern is written like any other 32-bit word.
  void F32(float f) { U32(std::bit_cast<uint32_t>(f)); }
  // NUL-terminated, padded to an even length.
  void Str(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    bytes.push_back(0);
    // Example: "wire" is 4 characters, 5 with the NUL, so one more 0 makes 6 bytes. A 5-character
    // name takes 6 bytes with no padding.
    if ((s.size() + 1) % 2) bytes.push_back(0);
  }
  size_t Begin32(const char* id) {
    Id(id);
    U32(0);
    return bytes.size();
  }
  // Example: for a 12-byte body, Begin32 returned the offset just past the length field, and End32
  // writes 12 into the four bytes before it.
  void End32(size_t start) { Patch(start - 4, uint32_t(bytes.size() - start), 4); }
  size_t Begin16(const char* id) {
    Id(id);
    U16(0);
    return bytes.size();
  }
  void End16(size_t start) { Patch(start - 2, uint32_t(bytes.size() - start), 2); }

  std::vector<uint8_t> bytes;

 private:
  // Writes the low n bytes of v at offset at, most significant first.
  void Patch(size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes[at + i] = uint8_t(v >> (8 * (n - 1 - i)));
  }
};

// One sub-chunk: its id, a 16-bit length, then what `body` writes.
template <typename Body>
void SubChunk(Writer& w, const char* id, Body&& body) {
  const size_t start = w.Begin16(id);
  body();
  w.End16(start);
}

// A SURF holds the name, then COLR, the five 16-bit values, and the texture group only when a
// picture is named.
void WriteSurface(Writer& w, const LwSurface& s) {
  const size_t surf = w.Begin32("SURF");
  w.Str(s.name);
  // COLR is four bytes: red, green, blue, then a zero.
  SubChunk(w, "COLR", [&] { w.bytes.insert(w.bytes.end(), {s.red, s.green, s.blue, 0}); });
  const std::pair<const char*, uint16_t> words[] = {{"FLAG", s.flags},
                                                    {"DIFF", s.diffuse},
                                                    {"SPEC", s.specular},
                                                    {"GLOS", s.glossiness},
                                                    {"TRAN", s.transparency}};
  // Plain pairs rather than structured bindings: clang 14 (the fuzz build)
  // cannot capture a binding in a lambda.
  for (const auto& word : words) SubChunk(w, word.first, [&] { w.U16(word.second); });
  if (!s.picture.empty()) {
    // An empty mapping falls back to the planar map name, so a named picture always gets a CTEX.
    SubChunk(w, "CTEX", [&] { w.Str(s.mapping.empty() ? kPlanarMap : s.mapping); });
    SubChunk(w, "TIMG", [&] { w.Str(s.picture); });
    SubChunk(w, "TFLG", [&] { w.U16(s.axis); });
    // TSIZ and TCTR each hold three floats in x, y, z order.
    for (const auto& vector : {std::pair{"TSIZ", s.size}, std::pair{"TCTR", s.centre}}) {
      SubChunk(w, vector.first, [&] {
        w.F32(vector.second.x);
        w.F32(vector.second.y);
        w.F32(vector.second.z);
      });
    }
    // TREF is optional even within the texture group.
    if (!s.reference.empty()) SubChunk(w, "TREF", [&] { w.Str(s.reference); });
  }
  w.End32(surf);
}

}  // namespace

// Chunks follow in the order FORM, LWOB, SRFS, PNTS, POLS, then the SURFs, and the FORM length
// covers all of them. A bad surface or point reference throws std::invalid_argument partway
// through, so no bytes come back for such an object.
std::vector<uint8_t> EncodeLwob(const LwObject& obj) {
  Writer w;
  const size_t form = w.Begin32("FORM");
  w.Id("LWOB");
  // The surface names come first: the loader numbers the polygons' surfaces
  // through the last SRFS list it has read.
  size_t c = w.Begin32("SRFS");
  for (const LwSurface& s : obj.surfaces) w.Str(s.name);
  w.End32(c);
  c = w.Begin32("PNTS");
  for (Vec3 p : obj.points) {
    w.F32(p.x);
    w.F32(p.y);
    w.F32(p.z);
  }
  w.End32(c);
  c = w.Begin32("POLS");
  for (const LwPolygon& poly : obj.polygons) {
    // Surface numbers are 1-based and may not exceed the count of names written in SRFS.
    if (poly.surface < 1 || poly.surface > obj.surfaces.size())
      throw std::invalid_argument("polygon names a surface that does not exist");
    // Each polygon is its point count, its indices and its surface number, all 16-bit words.
    // Example: a triangle on surface 2 takes five words, 10 bytes.
    w.U16(uint32_t(poly.points.size()));
    for (uint16_t i : poly.points) {
      if (i >= obj.points.size()) throw std::invalid_argument("polygon point out of range");
      w.U16(i);
    }
    w.U16(poly.surface);
  }
  w.End32(c);
  // One SURF per surface, in the same order as the SRFS names.
  for (const LwSurface& s : obj.surfaces) WriteSurface(w, s);
  w.End32(form);
  return std::move(w.bytes);
}

}  // namespace datagen
