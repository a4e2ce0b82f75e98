// LightWave object files (IFF FORM, type LWOB) as the program's object loader
// reads them: PNTS, SRFS, POLS and one SURF per surface.
//
// Coordinates are LightWave's: x right, y up, z away from the viewer. A
// polygon's front face is the side from which its vertices run clockwise; the
// loader turns the file's order into triangles of the program's winding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, float k);
Vec3 Cross(Vec3 a, Vec3 b);
float Dot(Vec3 a, Vec3 b);
float Length(Vec3 a);
Vec3 Normalised(Vec3 a);

// Surface flags of the FLAG sub-chunk.
enum SurfaceFlag : uint16_t {
  kSmoothing = 4,
  kDoubleSided = 256,
};

// Mapping names of the CTEX sub-chunk.
inline constexpr const char* kPlanarMap = "Planar Image Map";
inline constexpr const char* kCylindricalMap = "Cylindrical Image Map";

// Texture axis bits of the TFLG sub-chunk.
enum TextureAxis : uint16_t { kAxisX = 1, kAxisY = 2, kAxisZ = 4, kWorldCoords = 8 };

struct LwSurface {
  std::string name;
  uint16_t flags = 0;
  uint8_t red = 200, green = 200, blue = 200;
  uint16_t diffuse = 256;       // DIFF, 256 = 1.0
  uint16_t specular = 0;        // specular level, 256 = 1.0
  uint16_t glossiness = 0;      // GLOS, taken as the exponent
  uint16_t transparency = 0;    // TRAN, 256 = 1.0
  // Texture: written only when a picture is named.
  std::string mapping;          // CTEX
  std::string picture;          // TIMG, the name as the program asks for it
  std::string reference;        // TREF, an object whose motion moves the texture
  uint16_t axis = kAxisZ;       // TFLG
  Vec3 size{1, 1, 1};           // TSIZ
  Vec3 centre{};                // TCTR
};

struct LwPolygon {
  std::vector<uint16_t> points;  // 1 to 500 point indices
  uint16_t surface = 1;          // 1-based, into the SRFS list
};

struct LwObject {
  std::vector<Vec3> points;
  std::vector<LwPolygon> polygons;
  std::vector<LwSurface> surfaces;

  uint16_t AddPoint(Vec3 p);
  void AddPolygon(std::vector<uint16_t> points, uint16_t surface);
  uint16_t AddSurface(const LwSurface& s);  // its 1-based number
  // Appends another object's points and polygons with surface numbers mapped
  // by name into this object's list.
  void Merge(const LwObject& other);
};

// The normal a polygon's front face shows, in LightWave's axes (the loader's
// flip of y and of the vertex order cancel out in the direction seen).
Vec3 FrontNormal(const LwObject& obj, const LwPolygon& poly);

std::vector<uint8_t> EncodeLwob(const LwObject& obj);

}  // namespace datagen
