#include "engine3d/aa_line.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine3d {

namespace {

// The line in its own axes: major from a0 to a1 (a0 <= a1), minor from m0
// to m1.
struct AxisLine {
  double a0, m0, a1, m1;
};

// Clips the segment to [low, high] on both axes (a parametric clip: each end
// point outside moves along the line to the edge it lies beyond). Returns
// false when no part of it is inside.
bool ClipToRectangle(AxisLine& line, double a_low, double a_high, double m_low, double m_high) {
  const double da = line.a1 - line.a0;
  const double dm = line.m1 - line.m0;
  double t0 = 0.0;
  double t1 = 1.0;
  // p t <= q for each of the four edges.
  const double p[4] = {-da, da, -dm, dm};
  const double q[4] = {line.a0 - a_low, a_high - line.a0, line.m0 - m_low, m_high - line.m0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
  }
  if (t0 > t1) return false;
  const AxisLine original = line;
  // The clamps only absorb rounding at the edges.
  line.a0 = std::clamp(original.a0 + t0 * da, a_low, a_high);
  line.m0 = std::clamp(original.m0 + t0 * dm, m_low, m_high);
  line.a1 = std::clamp(original.a0 + t1 * da, a_low, a_high);
  line.m1 = std::clamp(original.m0 + t1 * dm, m_low, m_high);
  return true;
}

// Adds the colour scaled by weight / 65536 to red, green and blue of the
// pixel, each capped at 255; the top byte stays.
void AddWeighted(uint32_t& pixel, const LineRecord& line, uint32_t weight) {
  const auto scaled = [weight](uint32_t channel) {
    return static_cast<uint32_t>((static_cast<uint64_t>(channel) * weight) >> 16);
  };
  const uint32_t red = std::min<uint32_t>(255, ((pixel >> 16) & 0xFFu) + std::min<uint32_t>(255, scaled(line.red)));
  const uint32_t green = std::min<uint32_t>(255, ((pixel >> 8) & 0xFFu) + std::min<uint32_t>(255, scaled(line.green)));
  const uint32_t blue = std::min<uint32_t>(255, (pixel & 0xFFu) + std::min<uint32_t>(255, scaled(line.blue)));
  pixel = (pixel & 0xFF000000u) | red << 16 | green << 8 | blue;
}

}  // namespace

void DrawLine(const LineRecord& line, resources::Picture& target) {
  if (target.pixels == nullptr || target.bits_per_pixel != 32) return;
  const int32_t width = target.width;
  const int32_t height = target.height;
  if (width < 5 || height < 5) return;
  if (!std::isfinite(line.x0) || !std::isfinite(line.x1) || !std::isfinite(line.y0) ||
      !std::isfinite(line.y1)) {
    return;
  }

  const bool major_is_x = std::abs(line.x1 - line.x0) >= std::abs(line.y1 - line.y0);
  AxisLine axis = major_is_x ? AxisLine{line.x0, line.y0, line.x1, line.y1}
                             : AxisLine{line.y0, line.x0, line.y1, line.x1};
  if (axis.a1 < axis.a0) {
    std::swap(axis.a0, axis.a1);
    std::swap(axis.m0, axis.m1);
  }
  const double a_high = (major_is_x ? width : height) - 2.0;
  const double m_high = (major_is_x ? height : width) - 2.0;
  // Both ends beyond the same side of the drawable rectangle: nothing.
  if ((axis.a0 < 2.0 && axis.a1 < 2.0) || (axis.a0 > a_high && axis.a1 > a_high) ||
      (axis.m0 < 2.0 && axis.m1 < 2.0) || (axis.m0 > m_high && axis.m1 > m_high)) {
    return;
  }
  if (!ClipToRectangle(axis, 2.0, a_high, 2.0, m_high)) return;

  const double length = axis.a1 - axis.a0;
  const double gradient = length > 0.0 ? (axis.m1 - axis.m0) / length : 0.0;
  const int32_t first = static_cast<int32_t>(std::floor(axis.a0));
  const int32_t last = static_cast<int32_t>(std::ceil(axis.a1));
  const int64_t step = std::llround(gradient * 65536.0);
  int64_t minor = std::llround((axis.m0 + gradient * (first - axis.a0)) * 65536.0);
  // How much of the first and last positions the line covers along the
  // major axis, 0 to 65535.
  const auto coverage = [](double distance) {
    return static_cast<uint32_t>(std::clamp(1.0 - distance, 0.0, 1.0) * 65535.0);
  };
  const uint32_t first_coverage = coverage(axis.a0 - first);
  const uint32_t last_coverage = coverage(last - axis.a1);

  uint32_t* pixels = target.Pixels32();
  for (int32_t position = first; position <= last; ++position, minor += step) {
    const int64_t whole = minor >> 16;
    const uint32_t fraction = static_cast<uint32_t>(minor & 0xFFFF);
    uint32_t near_weight = 0xFFFFu - fraction;
    uint32_t far_weight = fraction;
    uint32_t end_coverage = 0xFFFFu;
    if (position == first) end_coverage = first_coverage;
    if (position == last) end_coverage = (end_coverage * last_coverage) >> 16;
    if (end_coverage != 0xFFFFu) {
      near_weight = (near_weight * end_coverage) >> 16;
      far_weight = (far_weight * end_coverage) >> 16;
    }
    for (int side = 0; side < 2; ++side) {
      const int64_t m = whole + side;
      const int64_t x = major_is_x ? position : m;
      const int64_t y = major_is_x ? m : position;
      if (x < 0 || y < 0 || x >= width || y >= height) continue;
      AddWeighted(pixels[y * width + x], line, side == 0 ? near_weight : far_weight);
    }
  }
}

}  // namespace engine3d
