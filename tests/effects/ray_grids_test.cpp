// The plane and tube ray casts that fill the map grid.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "effects/ray_grids.h"

namespace effects {
namespace {

struct Cell {
  int row, column;
  int16_t u, v, shade;
};

void ExpectCells(const MapGrid& grid, std::initializer_list<Cell> cells, const char* what) {
  for (const Cell& cell : cells) {
    const MapRecord& r = grid.At(cell.row, cell.column);
    EXPECT_EQ(r.u, cell.u) << what << " row " << cell.row << " column " << cell.column;
    EXPECT_EQ(r.v, cell.v) << what << " row " << cell.row << " column " << cell.column;
    EXPECT_EQ(r.shade, cell.shade) << what << " row " << cell.row << " column " << cell.column;
  }
}

TEST(PlaneGrid, LowerRowsWhiteMiddleRowAtZeroUpperRowsOnTheCeiling) {
  MapGrid grid;
  PlaneGrid(grid, 0, -10, 0, 0, 0, 0, 360, 10);
  // Rows below 19 point up (d.y < 0) and end at the camera itself: white.
  for (int r = 0; r < 19; ++r) {
    for (int c = 0; c < MapGrid::kColumns; ++c) {
      EXPECT_EQ(grid.At(r, c).shade, 255) << r << "," << c;
    }
  }
  ExpectCells(grid,
              {
                  {0, 0, 0, 0, 255},
                  {18, 50, 0, 0, 255},
                  // Row 19 is level (d.y = 0) and ends at (0, 0, 10).
                  {19, 7, 0, 14, 255},
                  // Above: s = 20 / (r - 19), end (s (c - 25), 10, 360 s);
                  // u = trunc(x 11.2), v = trunc(z 1.44), shade from the
                  // squared distance x 0.00008.
                  {20, 0, -5600, 10368, 255},
                  {29, 30, 112, 1036, 41},
                  {37, 50, 311, 576, 12},
              },
              "level camera");
}

TEST(PlaneGrid, KeepsTheLow16BitsOfTheCoordinate) {
  MapGrid grid;
  // Far along x: u = 5000 x 11.2 = 56000, stored as 56000 - 65536.
  PlaneGrid(grid, 5000, -10, 0, 0, 0, 0, 360, 10);
  EXPECT_EQ(grid.At(20, 25).u, -9536);
}

TEST(TubeGrid, CameraOnTheAxisEndsOnTheWallAheadOfEachRay) {
  MapGrid grid;
  TubeGrid(grid, 0, 0, 0, 0, 0, 0, 30000, 0);
  // Row 19, column 26 looks along (10, 0, 256): it meets the wall at
  // z = 1200 x 25.6 = 30720 with angle 0, 720 units past the fog.
  // Row 0, column 0 looks along (-250, -190, 256): z = 1200 x 256 / 314.01,
  // angle atan2(190, 250) = 0.6499.
  ExpectCells(grid, {{19, 26, 1228, 0, 7}, {0, 0, 38, 104, 0}}, "on the axis");
  // The ray straight down the axis never meets the wall.
  ExpectCells(grid, {{19, 25, 256, 256, 255}}, "along the axis");
}

TEST(TubeGrid, WobbleScalesTheDistanceByOnePlusWobbleTimesTheWave) {
  MapGrid grid;
  // k = -7, w = 2.6 - 3.8, wave = 0.1 sin(-1.2) - 0.2 cos(-0.7) = -0.246172:
  // the end point moves to 0.876914 of the way, z = 26938.8.
  TubeGrid(grid, 0, 0, 0, 0, 0, 0, 20000, 0.5f);
  ExpectCells(grid, {{19, 26, 1076, 0, 69}}, "wobble 0.5");
}

TEST(TubeGrid, RayThatMissesTheTubeIsWhite) {
  MapGrid grid;
  // From outside the tube, looking up and down misses it entirely.
  TubeGrid(grid, 5000, 0, 0, 0, 0, 0, 0, 0);
  ExpectCells(grid, {{0, 25, 256, 256, 255}, {37, 25, 256, 256, 255}}, "outside");
}

TEST(TubeGrid, AngleFieldStaysWithin0To256) {
  struct Camera {
    float x, y, z, a1, a2, a3, wobble;
  };
  for (const Camera& cam : {Camera{0, 0, 0, 0, 0, 0, 0}, Camera{0, 0, 110000, 10.2f, 0.4f, 140, 0},
                            Camera{300, -700, 5000, -45, 30, 90, 0.02f},
                            Camera{-1100, 1100, 1e6f, 180, -90, 270, 1}}) {
    MapGrid grid;
    TubeGrid(grid, cam.x, cam.y, cam.z, cam.a1, cam.a2, cam.a3, 0, cam.wobble);
    for (const MapRecord& r : grid.records) {
      ASSERT_GE(r.v, 0);
      ASSERT_LE(r.v, 256);
      ASSERT_EQ(r.v % 2, 0);
      ASSERT_GE(r.shade, 0);
      ASSERT_LE(r.shade, 255);
    }
  }
}

TEST(TruncateToInt32, TruncatesTowardZeroAndFlagsOutOfRange) {
  EXPECT_EQ(TruncateToInt32(-2.9), -2);
  EXPECT_EQ(TruncateToInt32(2.9), 2);
  EXPECT_EQ(TruncateToInt32(2147483647.5), 2147483647);
  EXPECT_EQ(TruncateToInt32(2147483648.0), INT32_MIN);
  EXPECT_EQ(TruncateToInt32(-1e12), INT32_MIN);
  EXPECT_EQ(TruncateToInt32(std::numeric_limits<double>::quiet_NaN()), INT32_MIN);
}

}  // namespace
}  // namespace effects
