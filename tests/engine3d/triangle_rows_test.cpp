// Which rows and columns a triangle covers: the rounding of rows and span
// ends, the clip rows and the last column, degenerate triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster_fixture.h"

namespace engine3d {
namespace {

using test::kHeight;
using test::kWidth;
using test::RasterFixture;

constexpr uint32_t kRed = 0x00FF0000;

// Columns drawn in row y, as [first, last] pairs of runs.
std::vector<int> DrawnColumns(RasterFixture& f, int y) {
  std::vector<int> columns;
  for (int x = 0; x < kWidth; ++x) {
    if (f.Pixel(x, y) != 0) columns.push_back(x);
  }
  return columns;
}

TEST(TriangleRows, RowsAndSpanEndsRoundHalfUpWithTiesToEven) {
  // Rows round(y + 0.5): y 1 -> row 2 (1.5 to even), y 5 -> row 6. The
  // right edge x = y - 0 meets span ends 2.5, 3.5, 4.5, 5.5 -> 2, 4, 4, 6.
  RasterFixture f;
  TriangleSetup setup = f.Setup(0x2);
  setup.colour = kRed;
  test::Place(setup, {{1.0f, 1.0f}, {5.0f, 1.0f}, {5.0f, 5.0f}});
  RasteriseTriangle(setup);
  EXPECT_EQ(f.TouchedRows(), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(DrawnColumns(f, 2), (std::vector<int>{}));
  EXPECT_EQ(DrawnColumns(f, 3), (std::vector<int>{2, 3}));
  EXPECT_EQ(DrawnColumns(f, 4), (std::vector<int>{2, 3}));
  EXPECT_EQ(DrawnColumns(f, 5), (std::vector<int>{2, 3, 4, 5}));
}

TEST(TriangleRows, RowRangesFromTheRoundedVertexRows) {
  struct Case {
    float y0, y1, y2;
    int first_row, rows;  // rows drawn (0 for none)
  };
  const Case cases[] = {
      {10.2f, 10.4f, 10.45f, 0, 0},  // all round to row 11
      {10.0f, 10.0f, 10.0f, 0, 0},   // all equal
      {9.6f, 12.0f, 11.0f, 10, 2},   // rows 10 and 11 (12.5 rounds to 12)
      {10.6f, 20.4f, 15.0f, 11, 10},
      {-50.0f, 3.2f, 1.0f, 1, 3},    // row 0 is never drawn
      {289.6f, 400.0f, 350.0f, 290, 10},  // up to the last row of the frame
  };
  for (const Case& c : cases) {
    RasterFixture f;
    TriangleSetup setup = f.Setup(0x2);
    setup.colour = kRed;
    test::Place(setup, {{c.y0, 0.0f}, {c.y1, 100.0f}, {c.y2, 300.0f}});
    RasteriseTriangle(setup);
    const std::vector<int> rows = f.TouchedRows();
    SCOPED_TRACE(testing::Message() << c.y0 << " " << c.y1 << " " << c.y2);
    ASSERT_EQ(static_cast<int>(rows.size()), c.rows);
    if (c.rows > 0) {
      EXPECT_EQ(rows.front(), c.first_row);
      EXPECT_EQ(rows.back(), c.first_row + c.rows - 1);
    }
  }
}

TEST(TriangleRows, RowZeroAndTheLastColumnAreNeverDrawn) {
  // Each filler covering the whole frame, and a triangle lying on row 0 or
  // reaching only the last column.
  const uint32_t fillers[] = {0x2, 0x102, 0xA, 0x30A, 0x6, 0x1, 0x9, 0x81, 0x41, 0x2008};
  for (uint32_t flags : fillers) {
    RasterFixture f;
    std::fill(f.texture.begin(), f.texture.end(), 0x00203040u);
    std::fill(f.second_texture.begin(), f.second_texture.end(), 0x00010101u);
    TriangleSetup setup = f.Setup(flags);
    setup.colour = 0x00808080;
    const float big = 5000.0f;
    test::Place(setup, {{-big, -big}, {big, -big}, {-big, big * 3}});
    for (auto& vertex : setup.vertex) {
      std::fill(std::begin(vertex.component), std::end(vertex.component), 100.0f);
    }
    RasteriseTriangle(setup);
    SCOPED_TRACE(testing::Message() << std::hex << "flags 0x" << flags);
    const bool depth_only = flags == 0x2008;
    const auto& written = depth_only ? f.depth : f.frame;
    int row0 = 0, last_column = 0, inside = 0;
    for (int x = 0; x < kWidth; ++x) row0 += written[x] != 0;
    for (int y = 0; y < kHeight; ++y) last_column += written[y * kWidth + kWidth - 1] != 0;
    for (int y = 1; y < kHeight; ++y) {
      for (int x = 0; x < kWidth - 1; ++x) inside += written[y * kWidth + x] != 0;
    }
    EXPECT_EQ(row0, 0);
    EXPECT_EQ(last_column, 0);
    EXPECT_EQ(inside, (kHeight - 1) * (kWidth - 1));
    if (depth_only) {
      EXPECT_EQ(f.CountTouched(), 0) << "depth only leaves the frame untouched";
    }
  }

  RasterFixture f;
  TriangleSetup on_row0 = f.Setup(0x2);
  on_row0.colour = kRed;
  test::Place(on_row0, {{-0.9f, 10.0f}, {-0.2f, 50.0f}, {0.4f, 30.0f}});
  RasteriseTriangle(on_row0);
  TriangleSetup last_column = f.Setup(0x2);
  last_column.colour = kRed;
  test::Place(last_column, {{10.0f, 398.7f}, {30.0f, 398.7f}, {20.0f, 420.0f}});
  RasteriseTriangle(last_column);
  EXPECT_EQ(f.CountTouched(), 0);
}

TEST(TriangleRows, DegenerateAndFarOffTrianglesDrawSafely) {
  RasterFixture f;
  const float inf = INFINITY;
  const float nan = NAN;
  const float cases[][6] = {
      {10, 10, 10, 10, 10, 10},             // a point
      {10, 10, 50, 10, 90, 10},             // a vertical line
      {nan, 10, 50, 10, 90, 200},           // not a number
      {10, inf, 50, 10, 90, 200},           // infinite x
  };
  for (const auto& c : cases) {
    TriangleSetup setup = f.Setup(0x2);
    setup.colour = kRed;
    test::Place(setup, {{c[0], c[1]}, {c[2], c[3]}, {c[4], c[5]}});
    RasteriseTriangle(setup);
  }
  EXPECT_EQ(f.CountTouched(), 0);

  // A triangle reaching far beyond the frame on every side covers all of it
  // (but row 0 and the last column) without stepping through every row.
  TriangleSetup huge = f.Setup(0x2);
  huge.colour = kRed;
  test::Place(huge, {{-1e30f, 200.0f}, {1e30f, -1e30f}, {1e30f, 1e30f}});
  RasteriseTriangle(huge);
  EXPECT_EQ(f.CountTouched(), (kHeight - 1) * (kWidth - 1));
}

TEST(TriangleRows, VertexOrderDoesNotChangeThePixels) {
  const std::pair<float, float> v[3] = {{20.3f, 30.7f}, {150.2f, 10.1f}, {80.9f, 250.4f}};
  const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  std::vector<uint32_t> first;
  for (const auto& o : orders) {
    RasterFixture f;
    TriangleSetup setup = f.Setup(0x2);
    setup.colour = kRed;
    test::Place(setup, {v[o[0]], v[o[1]], v[o[2]]});
    RasteriseTriangle(setup);
    if (first.empty()) {
      first = f.frame;
      EXPECT_GT(f.CountTouched(), 10000);
    } else {
      EXPECT_EQ(f.frame, first);
    }
  }
}

TEST(TriangleRows, PreparationRewritesDepthAndLeavesEqualRowsAlone) {
  RasterFixture f;
  TriangleSetup setup = f.Setup(0xA);
  test::Place(setup, {{10, 10}, {20, 10}, {20, 30}});
  test::SetComponent(setup, 0, 2.0f, 4.0f, 5.0f);
  RasteriseTriangle(setup);
  EXPECT_EQ(setup.vertex[0].component[0], 0.5f);
  EXPECT_EQ(setup.vertex[2].component[0], 0.2f);

  TriangleSetup flat = f.Setup(0xA);
  test::Place(flat, {{10, 10}, {10, 50}, {10, 30}});
  test::SetComponent(flat, 0, 2.0f, 4.0f, 5.0f);
  RasteriseTriangle(flat);
  EXPECT_EQ(flat.vertex[0].component[0], 2.0f);

  // With 0x10 the earlier components are divided by the last one.
  TriangleSetup divided = f.Setup(0x19);
  divided.texture_bits_per_pixel = 8;
  std::vector<uint32_t> palette(256, 0);
  divided.palette = palette.data();
  test::Place(divided, {{10, 10}, {20, 10}, {20, 30}});
  test::SetComponent(divided, 0, 8.0f, 8.0f, 8.0f);
  test::SetComponent(divided, 2, 4.0f, 2.0f, 1.0f);
  RasteriseTriangle(divided);
  EXPECT_EQ(divided.vertex[0].component[0], 2.0f);
  EXPECT_EQ(divided.vertex[1].component[0], 4.0f);
  EXPECT_EQ(divided.vertex[1].component[2], 0.5f);
}

TEST(RasterTarget, RefusesSizesItsRowTableCannotHold) {
  EXPECT_EQ(SetRasterTarget(640, 768, 32), 1);
  EXPECT_EQ(CurrentRasterTarget().row_offsets[767], 767u * 640u);
  EXPECT_EQ(CurrentRasterTarget().last_clip_row, 768);
  EXPECT_EQ(SetRasterTarget(640, 769, 32), 0);
  EXPECT_EQ(SetRasterTarget(0, 300, 32), 0);
  EXPECT_EQ(CurrentRasterTarget().height, 768);
  EXPECT_EQ(SetRasterTarget(400, 300, 32), 1);
  EXPECT_EQ(CurrentRasterTarget().first_clip_row, 0);
  EXPECT_EQ(CurrentRasterTarget().last_clip_row, 300);
}

}  // namespace
}  // namespace engine3d
