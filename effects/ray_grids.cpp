#include "effects/ray_grids.h"

#include <cmath>

#include "engine3d/array_ops.h"
#include "engine3d/matrix4.h"

namespace effects {

int32_t TruncateToInt32(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

namespace {

// The record fields keep the low 16 bits of the 32-bit integer.
int16_t Low16(int32_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value)));
}

// Twice a converted value, with the 32-bit wrap of the register it was
// computed in.
int32_t Twice(int32_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) * 2u);
}

double Clamp255(double value) {
  if (value < 0.0) return 0.0;
  if (value > 255.0) return 255.0;
  return value;
}

}  // namespace

void PlaneGrid(MapGrid& grid, float camera_x, float camera_y, float camera_z,
               float angle1, float angle2, float angle3,
               float picture_distance, float plane_height) {
  engine3d::Matrix4 m;
  engine3d::SetRotation(m, angle1, angle2, angle3);
  const float h = plane_height;

  for (int r = 0; r < MapGrid::kRows; ++r) {
    for (int c = 0; c < MapGrid::kColumns; ++c) {
      const engine3d::Point screen{float(c - 25), float(r - 19), picture_distance};
      engine3d::Point d;
      engine3d::TransformPoints(m, &screen, &d, 1);

      engine3d::Vector3 end;
      if (d.y == 0.0f) {
        // A ray level with the camera never meets either plane.
        end = {0.0f, 0.0f, h};
      } else if (d.y > 0.0f) {
        const float s = std::fabs((h - camera_y) / d.y);
        end = {camera_x + s * d.x, camera_y + s * d.y, camera_z + s * d.z};
      } else {
        const float s = std::fabs((h + camera_y) / -d.y);
        end = {camera_x + s * d.x, camera_y - s * std::fabs(d.y), camera_z + s * d.z};
      }

      const float ex = end.x - camera_x, ey = end.y - camera_y, ez = end.z - camera_z;
      double shade = Clamp255((ex * ex + ey * ey + ez * ez) * 0.00008);
      if (end.y <= 0.0f) shade = 255.0;  // the lower plane is always white

      MapRecord& record = grid.At(r, c);
      record.u = Low16(TruncateToInt32(end.x * 11.2));
      record.v = Low16(TruncateToInt32(end.z * 1.44));
      record.shade = Low16(TruncateToInt32(shade));
    }
  }
}

void TubeGrid(MapGrid& grid, float camera_x, float camera_y, float camera_z,
              float angle1, float angle2, float angle3, float fog_distance,
              float wobble) {
  constexpr float kRadiusSquared = 1200.0f * 1200.0f;
  constexpr double kRowsPerRadian = 81.52866242038216;  // 256 / 3.14

  engine3d::Matrix4 m;
  engine3d::SetRotation(m, angle1, angle2, angle3);
  const float cx = camera_x, cy = camera_y, cz = camera_z;
  const float cc = cx * cx + cy * cy - kRadiusSquared;

  for (int r = 0; r < MapGrid::kRows; ++r) {
    for (int c = 0; c < MapGrid::kColumns; ++c) {
      MapRecord& record = grid.At(r, c);

      engine3d::Vector3 d{float(10 * c - 250), float(10 * r - 190), 256.0f};
      engine3d::Normalise(d);
      engine3d::TransformPoint(d, m);

      // The ray camera - t d meets the wall where
      // A t^2 + B t + C = 0 (the squared distance from the axis is 1200^2).
      const float a = d.x * d.x + d.y * d.y;
      const float b = -2.0f * (cx * d.x + cy * d.y);
      const float discriminant = b * b - 4.0f * a * cc;
      // A ray along the axis (a = 0) never meets the wall either; dividing
      // by a would leave its record to non-numbers.
      if (discriminant < 0.0f || a == 0.0f) {
        record.u = 256;
        record.v = 256;
        record.shade = 255;
        continue;
      }
      const float root = std::sqrt(discriminant);
      const float t1 = (root - b) / (2.0f * a);
      const float t2 = (-b - root) / (2.0f * a);
      const float t = t1 < t2 ? t1 : t2;

      // The wobble pulls the end point along the ray by a wave over the grid
      // that moves with the camera.
      const int k = r - c;
      const float w = cz * 0.001f + 0.1f * float(c) - 0.2f * float(r);
      const float wave =
          0.1f * std::sin(w) - 0.2f * std::cos(0.1f * (angle1 + float(k)));
      const float t_wobbled = (1.0f - wobble) * t + wobble * (wave + 1.0f) * t;

      const float hx = cx - d.x * t_wobbled;
      const float hy = cy - d.y * t_wobbled;
      const float hz = cz - d.z * t_wobbled;

      // Angle around the axis, folded into 0..pi/2: the texture repeats,
      // mirrored, in the four quadrants.
      const float around = std::atan2(std::fabs(hy), std::fabs(hx));
      const double shade = Clamp255((-d.z * t_wobbled - fog_distance) * 0.01);

      record.u = Low16(Twice(TruncateToInt32(std::fabs(hz) * 0.02)));
      record.v = Low16(Twice(TruncateToInt32(around * kRowsPerRadian)));
      record.shade = Low16(TruncateToInt32(shade));
    }
  }
}

}  // namespace effects
