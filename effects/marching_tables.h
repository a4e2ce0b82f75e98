// The marching-cubes lookup tables of Lorensen and Cline, in the widely
// published form: for each of the 256 cases of a cube (bit c set when corner
// c is below the iso level), the mask of the twelve edges that the surface
// crosses and the triangles that join the vertices on those edges.
//
// Corner numbering (cube corner at (i, j, k), one step per axis):
//   0 (i, j, k)        1 (i+1, j, k)       2 (i+1, j, k+1)     3 (i, j, k+1)
//   4 (i, j+1, k)      5 (i+1, j+1, k)     6 (i+1, j+1, k+1)   7 (i, j+1, k+1)
// Edges: 0-3 join corners 0-1, 1-2, 2-3, 3-0 (the j face); 4-7 join 4-5,
// 5-6, 6-7, 7-4 (the j+1 face); 8-11 join 0-4, 1-5, 2-6, 3-7.
#pragma once

#include <cstdint>

namespace effects {

// Bit e set when the case's surface crosses edge e.
extern const uint16_t kMarchingEdgeTable[256];

// Up to five triangles per case as edge numbers, three at a time, ended by -1.
extern const int8_t kMarchingTriangleTable[256][16];

// The two corners that edge e joins.
inline constexpr int kMarchingEdgeCorners[12][2] = {
    {0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
    {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

}  // namespace effects
