/*
 * Builds the meshes of the data set as LwObject values in LightWave's axes. Tube lays out rings of
 * points joined by quads, Cap and Fan close a ring, and WarpedSphere closes a tube into a sphere.
 * AddFacing orients every polygon by comparing its FrontNormal with a wanted direction. Each
 * public builder defines its surfaces, adds points and polygons through these helpers and returns
 * the object. Two of them close their tube into a loop by remapping a duplicated last row onto the
 * first.
 */
#include "tools/datagen/objects.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace datagen {

namespace {

constexpr float kPi = 3.14159265358979f;

// Adds a polygon whose front faces `outward` (the side it is seen from).
void AddFacing(LwObject& obj, std::vector<uint16_t> idx, uint16_t surface, Vec3 outward) {
  // The probe exists only to measure the outline's normal. If that normal points more than 90
  // degrees from outward, the order is reversed, which flips it. A zero normal (fewer than three
  // points, or collinear ones) gives a dot of 0 and keeps the order.
  LwPolygon probe{idx, surface};
  if (Dot(FrontNormal(obj, probe), outward) < 0) std::reverse(idx.begin(), idx.end());
  obj.AddPolygon(std::move(idx), surface);
}

// Plain average of the listed points; an index listed twice counts twice.
Vec3 Centre(const LwObject& obj, const std::vector<uint16_t>& idx) {
  Vec3 c{};
  for (uint16_t i : idx) c = c + obj.points[i];
  return c * (1.0f / float(idx.size()));
}

// A closed ring of `around` points per row, rows joined by quads whose fronts
// face away from `inside(row centre)`. Returns the index of the first point.
uint16_t Tube(LwObject& obj, int around, int rows, uint16_t surface,
              const std::function<Vec3(int i, int j)>& point,
              const std::function<Vec3(int j)>& axis_point) {
  // Points go row by row, so point (i, j) is base + j * around + i. Example with around 8: row 2,
  // point 3 is base + 19.
  const uint16_t base = uint16_t(obj.points.size());
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < around; ++i) obj.AddPoint(point(i, j));
  // Gives rows - 1 bands of around quads each; the last quad of a row wraps to i2 = 0 to close the
  // ring.
  for (int j = 0; j + 1 < rows; ++j)
    for (int i = 0; i < around; ++i) {
      const int i2 = (i + 1) % around;
      std::vector<uint16_t> q = {uint16_t(base + j * around + i), uint16_t(base + j * around + i2),
                                 uint16_t(base + (j + 1) * around + i2),
                                 uint16_t(base + (j + 1) * around + i)};
      const Vec3 c = Centre(obj, q);
      // Each quad faces away from the midpoint of its two rows' axis points, so that point should
      // lie inside both rings.
      const Vec3 a = (axis_point(j) + axis_point(j + 1)) * 0.5f;
      AddFacing(obj, q, surface, c - a);
    }
  return base;
}

// Closes a ring of a tube with one n-gon facing `outward`.
void Cap(LwObject& obj, uint16_t first, int around, uint16_t surface, Vec3 outward) {
  // The ring's indices first to first + around - 1, in ring order, make one polygon, and
  // AddPolygon caps it at 500 points.
  std::vector<uint16_t> idx;
  for (int i = 0; i < around; ++i) idx.push_back(uint16_t(first + i));
  AddFacing(obj, idx, surface, outward);
}

// Closes a ring of a tube with a fan to one apex point.
void Fan(LwObject& obj, uint16_t first, int around, uint16_t surface, Vec3 apex, Vec3 outward) {
  // The apex becomes a new point, then one triangle is added per ring edge. Every triangle is
  // tested against the same outward vector, not against its own centre.
  const uint16_t tip = obj.AddPoint(apex);
  for (int i = 0; i < around; ++i)
    AddFacing(obj, {uint16_t(first + i), uint16_t(first + (i + 1) % around), tip}, surface,
              outward);
}

// A UV sphere warped by a radius function of the unit direction: the topology
// depends only on the counts, so every warp gives the same polygons.
LwObject WarpedSphere(int around, int rows, const LwSurface& surface,
                      const std::function<float(Vec3 dir)>& radius) {
  // The single surface gets number 1.
  LwObject obj;
  const uint16_t s = obj.AddSurface(surface);
  // lat covers rows latitudes strictly between the poles. Example with rows 17: the rows are 10
  // degrees apart, from -80 to 80. lon starts at +z (i = 0) and splits the circle into around
  // steps.
  auto dir = [&](int i, int j) {
    const float lat = kPi * float(j + 1) / float(rows + 1) - kPi * 0.5f;
    const float lon = 2 * kPi * float(i) / float(around);
    return Vec3{std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
  };
  const uint16_t first = Tube(
      obj, around, rows, s, [&](int i, int j) { return dir(i, j) * radius(dir(i, j)); },
      [&](int j) { return Vec3{0, dir(0, j).y * radius(dir(0, j)) * 0.5f, 0}; });
  // Row 0 is the lowest, so its fan goes to a new bottom pole point facing -y. The last row fans
  // to a top pole facing +y, and each pole uses the radius straight down or up.
  Fan(obj, first, around, s, Vec3{0, -radius({0, -1, 0}), 0}, {0, -1, 0});
  Fan(obj, uint16_t(first + (rows - 1) * around), around, s, Vec3{0, radius({0, 1, 0}), 0},
      {0, 1, 0});
  return obj;
}

}  // namespace

LwObject SuperWire() {
  LwObject obj;
  LwSurface s;
  s.name = "wire";
  s.red = 220, s.green = 230, s.blue = 255;
  const uint16_t surface = obj.AddSurface(s);
  // A (2, 3) torus knot: the curve winds twice round the torus axis and three
  // times through its hole. The wire part scales it by 1.6 and projects with
  // 512 / (z + 190): about 28 units of radius fill the frame's height.
  auto curve = [](float t) {
    // r swings between 10 and 24 while the height is 7 sin(3t), so the centre line stays within 24
    // of the axis sideways and 7 up or down.
    const float r = 17.0f + 7.0f * std::cos(3 * t);
    return Vec3{r * std::cos(2 * t), 7.0f * std::sin(3 * t), r * std::sin(2 * t)};
  };
  // segments + 1 rows are built so that the extra row lands on the first and can be welded.
  const int segments = 144, sides = 8;
  const float thickness = 3.4f;
  std::vector<Vec3> centres;
  Tube(
      obj, sides, segments + 1, surface,
      [&](int i, int j) {
        // j % segments puts the last row (j = 144) back at t = 0, exactly on the first row's
        // points.
        const float t = 2 * kPi * float(j % segments) / float(segments);
        // The tangent is a forward difference over 0.01 in t.
        const Vec3 p = curve(t), ahead = curve(t + 0.01f);
        const Vec3 tangent = Normalised(ahead - p);
        // A frame around the tangent: towards the knot's centre line and across.
        const Vec3 side = Normalised(Cross(tangent, Vec3{0, 1, 0}));
        const Vec3 up = Cross(side, tangent);
        const float a = 2 * kPi * float(i) / float(sides);
        return p + (side * std::cos(a) + up * std::sin(a)) * thickness;
      },
      [&](int j) { return curve(2 * kPi * float(j % segments) / float(segments)); });
  // The last row repeats the first: weld it by pointing the closing quads at
  // the first row, so the tube has no seam for the normals.
  const uint16_t last_row = uint16_t(segments * sides);
  // last_row is 144 * 8 = 1152, the first index of the duplicate row. Indices at or past it drop
  // by 1152 onto row 0, and the resize then removes the duplicate points.
  for (LwPolygon& p : obj.polygons)
    for (uint16_t& i : p.points)
      if (i >= last_row) i = uint16_t(i - last_row);
  obj.points.resize(last_row);
  return obj;
}

// The morph part scales the rotator by about 20.7 and divides by z + 150, so
// the shapes stay within about 5 units: nearer points would swell too much.
LwObject MorphTarget(int which) {
  LwSurface s;
  s.name = "rotator";
  s.red = 255, s.green = 200, s.blue = 120;
  // which 2 gives a rounded cube, 3 four lobes, and any other value a sphere of radius 4.
  auto radius = [which](Vec3 d) {
    switch (which) {
      case 2: {
        // A rounded cube: the direction scaled onto |x|^4 + |y|^4 + |z|^4 = 1.
        const float n = std::pow(std::pow(std::fabs(d.x), 4.0f) + std::pow(std::fabs(d.y), 4.0f) +
                                     std::pow(std::fabs(d.z), 4.0f),
                                 0.25f);
        // n is 1 on an axis and (1/3)^0.25, about 0.76, on a diagonal. The radius therefore runs
        // from 3.7 at the face centres to about 4.87 toward the corners.
        return 3.7f / n;
      }
      // lon 0 is +z, so cos(2 lon) peaks toward plus and minus z and x. The lobes reach 3 + 1.7 =
      // 4.7 on the equator, and the poles shrink to 3 - 0.6 = 2.4.
      case 3: {
        // Four lobes round the vertical axis, pinched at the poles.
        const float lon = std::atan2(d.x, d.z);
        const float equator = 1 - d.y * d.y;
        return 3.0f + 1.7f * equator * std::pow(std::fabs(std::cos(2 * lon)), 3.0f) -
               0.6f * (1 - equator);
      }
      default:
        return 4.0f;
    }
  };
  // The polygons (and their facing) come from the sphere, so all three
  // targets share them exactly; only the points move.
  const LwObject sphere = WarpedSphere(28, 17, s, [](Vec3) { return 1.0f; });
  LwObject obj = sphere;
  // Each unit-sphere point, the poles included, moves along its own direction. The polygon order
  // and the facing chosen on the sphere are kept unchanged.
  for (size_t i = 0; i < sphere.points.size(); ++i) {
    const Vec3 d = Normalised(sphere.points[i]);
    obj.points[i] = d * radius(d);
  }
  return obj;
}

LwObject MirrorFloor() {
  LwObject obj;
  LwSurface s;
  s.name = "$mirror";
  s.red = 90, s.green = 110, s.blue = 160;
  s.mapping = kPlanarMap;
  s.picture = "data\\odlar\\mirror.tga";
  s.axis = kAxisZ;
  s.size = {7, 7, 1};
  const uint16_t surface = obj.AddSurface(s);
  // Points in the order the mirror reads its outline: 0, 1, 3, 2.
  const float h = 14;
  // The outline 0, 1, 3, 2 already gives n.z = -8 * 14 * 14 = -1568 by Newell's sum, so AddFacing
  // keeps this order.
  obj.AddPoint({-h, h, 0});
  obj.AddPoint({h, h, 0});
  obj.AddPoint({-h, -h, 0});
  obj.AddPoint({h, -h, 0});
  // The front faces -z; the scene pitches the quad down to lie face up.
  AddFacing(obj, {0, 1, 3, 2}, surface, {0, 0, -1});
  return obj;
}

LwObject Stalk() {
  LwObject obj;
  LwSurface stem;
  stem.name = "stalk";
  stem.red = 120, stem.green = 220, stem.blue = 200;
  stem.mapping = kCylindricalMap;
  stem.picture = "data\\odlar\\stalk.tga";
  stem.axis = kAxisY;
  stem.size = {1, 8, 1};
  stem.centre = {0, 4, 0};
  stem.specular = 60;
  stem.glossiness = 16;
  LwSurface bloom;
  bloom.name = "bloom";
  bloom.red = 255, bloom.green = 70, bloom.blue = 150;
  bloom.specular = 200;
  bloom.glossiness = 24;
  bloom.flags = kSmoothing;
  const uint16_t s_stem = obj.AddSurface(stem), s_bloom = obj.AddSurface(bloom);
  // 33 rows give 32 bands over height 8: a row every 0.25, or eight rows per 2-unit bone.
  const int around = 12, rows = 33;
  // Height 0..8 in four bones of 2 units; the radius tapers with a slight
  // swelling at every joint.
  auto radius = [](float y) {
    // cos(y pi / 2)^8 is 1 at every even y and 0 at odd y, which gives the joint swellings. Radius
    // is 0.55 + 0.06 = 0.61 at y 0 and 0.55 - 0.28 + 0.06 = 0.33 at y 8.
    return 0.55f - 0.035f * y + 0.06f * std::pow(std::cos(y * kPi / 2), 8.0f);
  };
  auto row_y = [&](int j) { return 8.0f * float(j) / float(rows - 1); };
  const uint16_t first = Tube(
      obj, around, rows, s_stem,
      [&](int i, int j) {
        const float a = 2 * kPi * float(i) / float(around), y = row_y(j);
        return Vec3{radius(y) * std::sin(a), y, radius(y) * std::cos(a)};
      },
      [&](int j) { return Vec3{0, row_y(j), 0}; });
  // Only the bottom is capped; the bulb closes the top.
  Cap(obj, first, around, s_stem, {0, -1, 0});
  // The bulb: a flattened sphere on top of the stem, sharing its top ring.
  const int bulb_rows = 7;
  const uint16_t top = uint16_t(first + (rows - 1) * around);
  std::vector<uint16_t> previous;
  // previous starts as the stem's top ring, so the first bulb band joins the stem without new
  // points.
  for (int i = 0; i < around; ++i) previous.push_back(uint16_t(top + i));
  for (int j = 1; j <= bulb_rows; ++j) {
    const float t = float(j) / float(bulb_rows + 1);
    // t runs from 1/8 to 7/8. Example j = 4: t = 0.5, y = 8.8, r = 0.28 + 0.95 * 1 * 0.6 = 0.85.
    const float y = 8.0f + 1.6f * t, r = 0.28f + 0.95f * std::sin(kPi * t) * (1.1f - t);
    std::vector<uint16_t> ring;
    for (int i = 0; i < around; ++i) {
      // Odd rings are turned by half a step against even ones.
      const float a = 2 * kPi * (float(i) + 0.5f * float(j % 2)) / float(around);
      ring.push_back(obj.AddPoint({r * std::sin(a), y, r * std::cos(a)}));
    }
    for (int i = 0; i < around; ++i) {
      const int i2 = (i + 1) % around;
      std::vector<uint16_t> q = {previous[size_t(i)], previous[size_t(i2)], ring[size_t(i2)],
                                 ring[size_t(i)]};
      // Each quad faces away from an axis point 0.1 below its upper ring.
      AddFacing(obj, q, s_bloom, Centre(obj, q) - Vec3{0, y - 0.1f, 0});
    }
    previous = ring;
  }
  // Each ring's points were added consecutively, so previous[0] is the last ring's first index.
  // That ring sits at y 9.4 and fans to an apex at 9.75.
  Fan(obj, previous[0], around, s_bloom, {0, 9.75f, 0}, {0, 1, 0});
  return obj;
}

LwObject Ring() {
  LwObject obj;
  LwSurface s;
  s.name = "brass";
  s.red = 255, s.green = 180, s.blue = 80;
  s.diffuse = 200;
  s.specular = 230;
  s.glossiness = 40;
  const uint16_t surface = obj.AddSurface(s);
  // 28 segments of 10 sides go round a circle of radius 2.2 in the xy plane, centred at y 1, with
  // a tube radius of 0.22.
  const int around = 10, segments = 28;
  const float major = 2.2f, minor = 0.22f;
  auto centre = [&](int j) {
    const float t = 2 * kPi * float(j % segments) / float(segments);
    return Vec3{major * std::cos(t), 1 + major * std::sin(t), 0};
  };
  Tube(
      obj, around, segments + 1, surface,
      [&](int i, int j) {
        const float t = 2 * kPi * float(j % segments) / float(segments);
        const float a = 2 * kPi * float(i) / float(around);
        const Vec3 out{std::cos(t), std::sin(t), 0};
        // The cross-section spans the radial direction in xy and the z axis, so each ring stands
        // across the loop.
        return centre(j) + out * (minor * std::cos(a)) + Vec3{0, 0, minor * std::sin(a)};
      },
      centre);
  // As in SuperWire, the duplicate row starting at 28 * 10 = 280 folds back onto row 0 and is
  // dropped.
  const uint16_t last_row = uint16_t(segments * around);
  for (LwPolygon& p : obj.polygons)
    for (uint16_t& i : p.points)
      if (i >= last_row) i = uint16_t(i - last_row);
  obj.points.resize(last_row);
  return obj;
}

LwObject Moon() {
  LwSurface s;
  s.name = "moon";
  s.red = 220, s.green = 220, s.blue = 255;
  s.mapping = kCylindricalMap;
  s.picture = "data\\odlar\\moon.tga";
  s.axis = kAxisY;
  s.size = {1, 1.6f, 1};
  // A constant radius gives a sphere of radius 0.8: 16 * 9 ring points plus two poles, 146 in all.
  return WarpedSphere(16, 9, s, [](Vec3) { return 0.8f; });
}

LwObject TiledFloor() {
  LwObject obj;
  LwSurface s;
  s.name = "tiles";
  s.red = 255, s.green = 255, s.blue = 255;
  s.mapping = kPlanarMap;
  s.picture = "data\\odlar\\tiles.tga";
  s.reference = kFlowNull;
  s.axis = kAxisY;
  s.size = {8, 1, 8};
  s.specular = 90;
  s.glossiness = 20;
  const uint16_t surface = obj.AddSurface(s);
  // A 9 by 9 grid on y = 0 from -16 to 16, 4 units apart, makes 8 by 8 quads facing up.
  const int n = 8;
  const float half = 16;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      obj.AddPoint({-half + 2 * half * float(i) / n, 0, -half + 2 * half * float(j) / n});
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      // a is the quad's first corner, and a + n + 2 and a + n + 1 lie in the next row of n + 1
      // points. Example i 0, j 1: 9, 10, 19, 18.
      const uint16_t a = uint16_t(j * (n + 1) + i);
      AddFacing(obj, {a, uint16_t(a + 1), uint16_t(a + n + 2), uint16_t(a + n + 1)}, surface,
                {0, 1, 0});
    }
  return obj;
}

LwObject Column() {
  LwObject obj;
  LwSurface shaft;
  shaft.name = "column";
  shaft.red = 200, shaft.green = 190, shaft.blue = 255;
  shaft.mapping = kCylindricalMap;
  shaft.picture = "data\\odlar\\column.bmp";
  shaft.axis = kAxisY;
  shaft.size = {1, 5, 1};
  shaft.centre = {0, 2.5f, 0};
  LwSurface stone;
  stone.name = "capstone";
  stone.red = 120, stone.green = 100, stone.blue = 170;
  stone.specular = 40;
  stone.glossiness = 8;
  const uint16_t s_shaft = obj.AddSurface(shaft), s_stone = obj.AddSurface(stone);
  const int around = 16;
  // Each part takes two entries: the plinth spans 0 to 0.4 at radius 1.7, the shaft 0.4 to 4.6 at
  // 1.2, and the capital 4.6 to 5 at 1.7.
  const float heights[] = {0, 0.4f, 0.4f, 4.6f, 4.6f, 5};
  const float radii[] = {1.7f, 1.7f, 1.2f, 1.2f, 1.7f, 1.7f};
  // Plinth, shaft and capital as three tubes, each closed by sixteen-gons.
  for (int part = 0; part < 3; ++part) {
    const uint16_t s = part == 1 ? s_shaft : s_stone;
    const uint16_t first = Tube(
        obj, around, 2, s,
        [&](int i, int j) {
          const float a = 2 * kPi * float(i) / float(around);
          const float r = radii[part * 2 + j], y = heights[part * 2 + j];
          return Vec3{r * std::sin(a), y, r * std::cos(a)};
        },
        [&](int j) { return Vec3{0, heights[part * 2 + j], 0}; });
    // The shaft stays open; its ends meet the wider caps of the plinth and capital.
    if (part != 1) {
      Cap(obj, first, around, s_stone, {0, -1, 0});
      Cap(obj, uint16_t(first + around), around, s_stone, {0, 1, 0});
    }
  }
  return obj;
}

LwObject Crystal() {
  LwObject obj;
  LwSurface gem;
  gem.name = "crystal";
  gem.red = 150, gem.green = 240, gem.blue = 255;
  gem.flags = kSmoothing;
  gem.diffuse = 180;
  gem.specular = 256;
  gem.glossiness = 60;
  gem.transparency = 110;
  LwSurface rays;
  rays.name = "rays";
  rays.red = 255, rays.green = 200, rays.blue = 110;
  const uint16_t s_gem = obj.AddSurface(gem), s_rays = obj.AddSurface(rays);
  // A table of radius 0.9 at y 0.6 and a girdle of radius 1.6 at y 0, both turned half a step,
  // plus a culet point at y -2.
  const int n = 8;
  std::vector<uint16_t> table, girdle;
  for (int i = 0; i < n; ++i) {
    const float a = 2 * kPi * (float(i) + 0.5f) / n;
    table.push_back(obj.AddPoint({0.9f * std::sin(a), 0.6f, 0.9f * std::cos(a)}));
  }
  for (int i = 0; i < n; ++i) {
    const float a = 2 * kPi * (float(i) + 0.5f) / n;
    girdle.push_back(obj.AddPoint({1.6f * std::sin(a), 0, 1.6f * std::cos(a)}));
  }
  const uint16_t culet = obj.AddPoint({0, -2.0f, 0});
  AddFacing(obj, table, s_gem, {0, 1, 0});  // the octagonal table: one n-gon
  for (int i = 0; i < n; ++i) {
    const int i2 = (i + 1) % n;
    std::vector<uint16_t> crown = {table[size_t(i)], table[size_t(i2)], girdle[size_t(i2)],
                                   girdle[size_t(i)]};
    // Crown quads face away from the origin, and pavilion triangles face away from (0, -0.5, 0).
    AddFacing(obj, crown, s_gem, Centre(obj, crown) - Vec3{0, 0.0f, 0});
    std::vector<uint16_t> pavilion = {girdle[size_t(i)], girdle[size_t(i2)], culet};
    AddFacing(obj, pavilion, s_gem, Centre(obj, pavilion) - Vec3{0, -0.5f, 0});
  }
  // Rays: two-point lines from the girdle outwards.
  for (int i = 0; i < 2 * n; ++i) {
    const float a = 2 * kPi * float(i) / (2 * n);
    // Lengths alternate between 3.4 and 2.4, and heights cycle -0.25, 0, 0.25 by i % 3. Two-point
    // lines have no facing, so AddPolygon is called directly.
    const float len = i % 2 ? 2.4f : 3.4f;
    const uint16_t p0 = obj.AddPoint({1.8f * std::sin(a), 0, 1.8f * std::cos(a)});
    const uint16_t p1 = obj.AddPoint({len * std::sin(a), 0.25f * float(i % 3) - 0.25f, len * std::cos(a)});
    obj.AddPolygon({p0, p1}, s_rays);
  }
  return obj;
}

LwObject Banner() {
  LwObject obj;
  LwSurface s;
  s.name = "banner";
  s.red = 255, s.green = 255, s.blue = 255;
  s.flags = kDoubleSided;
  s.mapping = kPlanarMap;
  s.picture = "data\\odlar\\banner.tga";
  s.axis = kAxisZ;
  s.size = {8, 4, 1};
  const uint16_t surface = obj.AddSurface(s);
  // A grid of 9 by 4 points over x -4 to 4 and y -2 to 2, rippled in z by a sine of x whose height
  // scales from 1.3 at the bottom to 0.7 at the top.
  const int nx = 8, ny = 3;
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      const float x = -4 + 8.0f * float(i) / nx, y = -2 + 4.0f * float(j) / ny;
      obj.AddPoint({x, y, 0.35f * std::sin(x * 1.3f) * (1 - 0.15f * y)});
    }
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const uint16_t a = uint16_t(j * (nx + 1) + i);
      // Facing is set toward -z, and the surface is also flagged double-sided.
      AddFacing(obj, {a, uint16_t(a + 1), uint16_t(a + nx + 2), uint16_t(a + nx + 1)}, surface,
                {0, 0, -1});
    }
  return obj;
}

LwObject Colonnade() {
  LwObject obj;
  LwSurface stone;
  stone.name = "pillar";
  stone.red = 150, stone.green = 140, stone.blue = 200;
  stone.specular = 30;
  stone.glossiness = 6;
  LwSurface gold;
  gold.name = "lintel";
  gold.red = 255, gold.green = 190, gold.blue = 90;
  gold.specular = 180;
  gold.glossiness = 30;
  const uint16_t s_stone = obj.AddSurface(stone), s_gold = obj.AddSurface(gold);
  // The pillars stand on a circle of radius 11 at 22.5 + 45k degrees, each 0.5 in radius and 6
  // high.
  const float ring = 11, top = 6;
  // Eight octagonal pillars, each closed by octagons.
  for (int k = 0; k < 8; ++k) {
    const float a = 2 * kPi * (float(k) + 0.5f) / 8;
    const Vec3 c{ring * std::sin(a), 0, ring * std::cos(a)};
    const int sides = 8;
    const uint16_t first = Tube(
        obj, sides, 2, s_stone,
        [&](int i, int j) {
          const float b = 2 * kPi * float(i) / float(sides);
          return c + Vec3{0.5f * std::sin(b), j ? top : 0.0f, 0.5f * std::cos(b)};
        },
        [&](int j) { return c + Vec3{0, j ? top : 0.0f, 0}; });
    Cap(obj, first, sides, s_stone, {0, -1, 0});
    Cap(obj, uint16_t(first + sides), sides, s_stone, {0, 1, 0});
  }
  // The ring on top: a flat band with inner and outer walls.
  const int segments = 32;
  // The band spans radii 10.2 to 11.8 and heights 6 to 6.6, resting on the pillar tops.
  const float inner = ring - 0.8f, outer = ring + 0.8f, h0 = top, h1 = top + 0.6f;
  auto at = [&](int i, float r, float y) {
    const float a = 2 * kPi * float(i % segments) / float(segments);
    return Vec3{r * std::sin(a), y, r * std::cos(a)};
  };
  const uint16_t base = uint16_t(obj.points.size());
  // Each segment adds its cross-section in the order inner bottom, outer bottom, outer top, inner
  // top.
  for (int i = 0; i < segments; ++i) {
    obj.AddPoint(at(i, inner, h0));
    obj.AddPoint(at(i, outer, h0));
    obj.AddPoint(at(i, outer, h1));
    obj.AddPoint(at(i, inner, h1));
  }
  for (int i = 0; i < segments; ++i) {
    // b wraps from segment 31 back to segment 0.
    const uint16_t a = uint16_t(base + 4 * i), b = uint16_t(base + 4 * ((i + 1) % segments));
    const Vec3 mid = at(i, ring, (h0 + h1) / 2) * 0.5f + at(i + 1, ring, (h0 + h1) / 2) * 0.5f;
    const Vec3 radial = Normalised(Vec3{mid.x, 0, mid.z});
    for (int f = 0; f < 4; ++f) {
      const int f2 = (f + 1) % 4;
      std::vector<uint16_t> q = {uint16_t(a + f), uint16_t(a + f2), uint16_t(b + f2),
                                 uint16_t(b + f)};
      // Face f joins corners f and f + 1 of the cross-section. 0 is the bottom, 1 the outer wall,
      // 2 the top and 3 the inner wall, so the radial direction is flipped for 3.
      const Vec3 out = f == 0 ? Vec3{0, -1, 0} : f == 1 ? radial : f == 2 ? Vec3{0, 1, 0}
                                                                          : radial * -1.0f;
      AddFacing(obj, q, s_gold, out);
    }
  }
  return obj;
}

LwObject Lattice() {
  LwObject obj;
  LwSurface s;
  s.name = "cubesurface";
  s.red = 128, s.green = 128, s.blue = 128;
  const uint16_t surface = obj.AddSurface(s);
  // 216 points, 30 apart from -75 to 75, each joined to its +x, +y and +z neighbours by lines: 3 *
  // 6 * 6 * 5 = 540 lines.
  constexpr int n = 6;
  auto coord = [](int i) { return -75.0f + 30.0f * float(i); };
  // Example: (1, 2, 3) is (3 * 6 + 2) * 6 + 1 = 121.
  auto index = [](int i, int j, int k) { return uint16_t((k * n + j) * n + i); };
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) obj.AddPoint({coord(i), coord(j), coord(k)});
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        if (i + 1 < n) obj.AddPolygon({index(i, j, k), index(i + 1, j, k)}, surface);
        if (j + 1 < n) obj.AddPolygon({index(i, j, k), index(i, j + 1, k)}, surface);
        if (k + 1 < n) obj.AddPolygon({index(i, j, k), index(i, j, k + 1)}, surface);
      }
  return obj;
}

LwObject Panels() {
  LwObject obj;
  const char* names[3] = {"panel_x", "panel_y", "panel_z"};
  const uint16_t axes[3] = {kAxisX, kAxisY, kAxisZ};
  uint16_t surfaces[3];
  // Each wall gets the surface whose texture axis matches the axis it is perpendicular to.
  for (int a = 0; a < 3; ++a) {
    LwSurface s;
    s.name = names[a];
    s.red = 60, s.green = 70, s.blue = 120;
    s.flags = kDoubleSided;
    s.mapping = kPlanarMap;
    s.picture = "data\\morph\\panel.tga";
    s.axis = axes[a];
    s.size = {75, 75, 75};
    surfaces[a] = obj.AddSurface(s);
  }
  // The six inner faces of a box, 4 x 4 quads each, facing inwards.
  const float h = 150;
  const int n = 4;
  for (int axis = 0; axis < 3; ++axis)
    for (int sign = -1; sign <= 1; sign += 2) {
      const uint16_t base = uint16_t(obj.points.size());
      for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
          // u and v run from -150 to 150 in steps of 75 over the two other axes, taken in cyclic
          // order after axis.
          const float u = -h + 2 * h * float(i) / n, v = -h + 2 * h * float(j) / n;
          float c[3];
          c[axis] = float(sign) * h;
          c[(axis + 1) % 3] = u;
          c[(axis + 2) % 3] = v;
          obj.AddPoint({c[0], c[1], c[2]});
        }
      // inward points against sign, toward the centre. Example axis 0, sign -1: the wall at x =
      // -150 faces +x.
      Vec3 inward{};
      (axis == 0 ? inward.x : axis == 1 ? inward.y : inward.z) = -float(sign);
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          // The corners follow the same row layout as TiledFloor, with n + 1 points per row.
          const uint16_t a = uint16_t(base + j * (n + 1) + i);
          AddFacing(obj, {a, uint16_t(a + 1), uint16_t(a + n + 2), uint16_t(a + n + 1)},
                    surfaces[axis], inward);
        }
    }
  return obj;
}

}  // namespace datagen
