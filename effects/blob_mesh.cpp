/*
 * Builds the metaball mesh each frame in three passes that must run in order. ComputeField samples
 * the blobs' field on the grid. BuildEdgeVertices places one vertex on every grid edge the iso
 * surface crosses, records it in the EdgeVertexGrid, and writes its point and normal to the
 * output. EmitCubes classifies each cube by its eight corners, looks up its triangles in the
 * marching tables, and gets their vertex indices from the grid records of the edges.
 */
#include "effects/blob_mesh.h"

#include <cmath>

#include "effects/marching_tables.h"

namespace effects {
namespace {

// Edges run from a position to its +1 neighbour, so only positions 0..18 have all three edges
// inside the 20-sample grid.
constexpr int kCells = kFieldSize - 1;  // positions 0..18 own edges
// A cube's far edges belong to the positions one step along each axis, so cube corners must stop
// at 17 for those positions to stay within 0..18.
constexpr int kCubes = kFieldSize - 2;  // cube corners 0..17

// Slot of an edge-vertex record.
enum Slot { kSlotX = 0, kSlotY = 1, kSlotZ = 2 };

// The grid position (offset from the cube corner) and slot of each cube edge.
struct EdgeSource {
  int di, dj, dk;
  Slot slot;
};
// Maps each of a cube's twelve edges to the grid position that owns it and to the slot holding its
// vertex; slot Y is the +y edge.
constexpr EdgeSource kEdgeSources[12] = {
    {0, 0, 0, kSlotX}, {1, 0, 0, kSlotZ}, {0, 0, 1, kSlotX}, {0, 0, 0, kSlotZ},
    {0, 1, 0, kSlotX}, {1, 1, 0, kSlotZ}, {0, 1, 1, kSlotX}, {0, 1, 0, kSlotZ},
    {0, 0, 0, kSlotY}, {1, 0, 0, kSlotY}, {1, 0, 1, kSlotY}, {0, 0, 1, kSlotY},
};

// Adds the vertex between position (i, j, k) with sample f0 and the next
// position along `axis` with sample f1; returns its index or kNoVertex when
// the points are full.
uint32_t AddVertex(int i, int j, int k, int axis, float f0, float f1,
                   std::span<const Blob> blobs, BlobMeshOutput& out) {
  if (out.point_count >= out.point_capacity) return kNoVertex;
  // The two samples lie on opposite sides of the iso level, so f1 differs from f0 and r lies in
  // 0..1. Example: f0 = 0.5, f1 = 1.3 gives r of about 0.513.
  const float r = (kIsoLevel - f0) / (f1 - f0);
  float p[3] = {float(i), float(j), float(k)};
  p[axis] += r;

  // The normal points towards the blobs: each pulls with 320 / d^4 along
  // (centre - p), and the sum is scaled by 4 over the summed 320 / d^2.
  float weight_sum = 0.0f;
  engine3d::Vector3 pull;
  for (const Blob& blob : blobs) {
    const float dx = blob.x - p[0];
    const float dy = blob.y - p[1];
    const float dz = blob.z - p[2];
    const float d2 = dx * dx + dy * dy + dz * dz;
    const float near = 320.0f / d2;
    weight_sum += near;
    const float pull_weight = near / d2;  // 320 / d^4
    pull.x += pull_weight * dx;
    pull.y += pull_weight * dy;
    pull.z += pull_weight * dz;
  }
  // Dividing by the summed weights makes the normal's size depend on direction more than on the
  // distance to the blobs.
  const float scale = 4.0f / weight_sum;

  const uint32_t index = out.point_count++;
  engine3d::Point& point = out.points[index];
  // The grid is centred on the origin, and one grid step becomes 10 units. Example: p = 12.5
  // becomes 25.
  point.x = (p[0] - 10.0f) * 10.0f;
  point.y = (p[1] - 10.0f) * 10.0f;
  point.z = (p[2] - 10.0f) * 10.0f;
  out.normals[index] = {scale * pull.x, scale * pull.y, scale * pull.z};
  return index;
}

}  // namespace

std::array<Blob, kBlobCount> PlaceBlobs(float t) {
  // At t = 0 the first blob sits at (6.4, 10, 10), with divisor 0.17 and strength 1.
  const double s = double(t) * 0.017;
  std::array<Blob, kBlobCount> blobs;
  blobs[0] = {float(10.0 - 3.6 * std::cos(2.5 * s)),
              float(10.0 - 3.6 * std::sin(1.25 * s)),
              float(10.0 - 3.6 * std::sin(1.4285714285714286 * s)), 0.17f, 1.0f};
  blobs[1] = {float(10.0 + 4.95 * std::sin(0.7142857142857143 * s) * std::sin(s + 0.4)),
              float(10.0 + 4.05 * std::sin(0.2 + 1.2 * s) * std::cos(0.9090909090909091 * s)),
              float(10.0 + 5.85 * std::sin(s + 0.3) * std::sin(s / 3.0)), 0.13f, 1.0f};
  blobs[2] = {float(10.0 - 3.15 * std::cos(2.2 * s) * std::cos(2.5 * s)),
              float(10.0 - 4.05 * std::cos(1.2 * s) * std::sin(1.25 * s)),
              float(10.0 - 5.85 * std::cos(4.0 * s) * std::sin(1.4285714285714286 * s)), 0.21f,
              1.0f};
  return blobs;
}

void ComputeField(BlobField& field, std::span<const Blob> blobs) {
  float* sample = field.sample;
  for (int k = 0; k < kFieldSize; ++k) {
    for (int j = 0; j < kFieldSize; ++j) {
      for (int i = 0; i < kFieldSize; ++i) {
        float sum = 0.0f;
        for (const Blob& blob : blobs) {
          const float dx = float(i) - blob.x;
          const float dy = float(j) - blob.y;
          const float dz = float(k) - blob.z;
          // Example: with squared distance 4, divisor 0.17 and strength 1, the term is 1 / 0.68,
          // about 1.47, which is above the iso level, so that point is inside the surface.
          sum += blob.strength / ((dx * dx + dy * dy + dz * dz) * blob.divisor);
        }
        *sample++ = sum;
      }
    }
  }
}

void BuildEdgeVertices(const BlobField& field, std::span<const Blob> blobs,
                       EdgeVertexGrid& grid, BlobMeshOutput& out) {
  // i is the outermost loop, and each position adds its x, y, z edge vertices in that order, so
  // point indices follow this order.
  for (int i = 0; i < kCells; ++i) {
    for (int j = 0; j < kCells; ++j) {
      for (int k = 0; k < kCells; ++k) {
        const float f0 = field.At(i, j, k);
        const float fx = field.At(i + 1, j, k);
        const float fy = field.At(i, j + 1, k);
        const float fz = field.At(i, j, k + 1);
        const bool below = f0 < kIsoLevel;
        const bool below_x = fx < kIsoLevel;
        const bool below_y = fy < kIsoLevel;
        const bool below_z = fz < kIsoLevel;

        EdgeVertices& cell = grid.At(i, j, k);
        // The same neighbour bits as CubeCase, so the code matches the cube case's low bits for
        // corners 0, 1, 3 and 4.
        cell.code = uint8_t((below ? kCornerHere : 0) | (below_x ? kCornerPlusX : 0) |
                            (below_y ? kCornerPlusY : 0) | (below_z ? kCornerPlusZ : 0));
        // A vertex is made only where the edge's two ends lie on different sides of the iso level.
        cell.vertex[kSlotX] = below != below_x ? AddVertex(i, j, k, 0, f0, fx, blobs, out) : kNoVertex;
        cell.vertex[kSlotY] = below != below_y ? AddVertex(i, j, k, 1, f0, fy, blobs, out) : kNoVertex;
        cell.vertex[kSlotZ] = below != below_z ? AddVertex(i, j, k, 2, f0, fz, blobs, out) : kNoVertex;
      }
    }
  }
}

uint8_t CubeCase(const BlobField& field, int i, int j, int k) {
  uint8_t cube_case = 0;
  // Bits 1, 2, 4 and 8 are the cube's face at j, going round x then z; bits 16 to 128 are the same
  // four corners at j + 1.
  if (field.At(i, j, k) < kIsoLevel) cube_case |= 1;
  if (field.At(i + 1, j, k) < kIsoLevel) cube_case |= 2;
  if (field.At(i + 1, j, k + 1) < kIsoLevel) cube_case |= 4;
  if (field.At(i, j, k + 1) < kIsoLevel) cube_case |= 8;
  if (field.At(i, j + 1, k) < kIsoLevel) cube_case |= 16;
  if (field.At(i + 1, j + 1, k) < kIsoLevel) cube_case |= 32;
  if (field.At(i + 1, j + 1, k + 1) < kIsoLevel) cube_case |= 64;
  if (field.At(i, j + 1, k + 1) < kIsoLevel) cube_case |= 128;
  return cube_case;
}

void EmitCase(uint8_t cube_case, const uint32_t (&edge_vertex)[12], BlobMeshOutput& out) {
  const int8_t* list = kMarchingTriangleTable[cube_case];
  // Each case's list is read in triples up to its first negative entry.
  for (int n = 0; list[n] >= 0; n += 3) {
    if (out.triangle_count >= out.triangle_capacity) return;
    const uint32_t a = edge_vertex[list[n]];
    const uint32_t b = edge_vertex[list[n + 1]];
    const uint32_t c = edge_vertex[list[n + 2]];
    // A vertex left out because the points were full takes its triangles
    // with it.
    if (a == kNoVertex || b == kNoVertex || c == kNoVertex) continue;
    // The vertex order is reversed from the table's order, which sets the triangle's winding.
    out.triangles[out.triangle_count++] = {{c, b, a}};
  }
}

void EmitCubes(const BlobField& field, const EdgeVertexGrid& grid, BlobMeshOutput& out) {
  for (int i = 0; i < kCubes; ++i) {
    for (int j = 0; j < kCubes; ++j) {
      for (int k = 0; k < kCubes; ++k) {
        const uint8_t cube_case = CubeCase(field, i, j, k);
        // A case with no crossed edges produces no triangles, so its edge lookups are skipped.
        if (kMarchingEdgeTable[cube_case] == 0) continue;
        uint32_t edge_vertex[12];
        for (int e = 0; e < 12; ++e) {
          const EdgeSource& source = kEdgeSources[e];
          // The looked-up positions run up to 18 on each axis, and BuildEdgeVertices has rewritten
          // all of them for this frame.
          edge_vertex[e] = grid.At(i + source.di, j + source.dj, k + source.dk).vertex[source.slot];
        }
        EmitCase(cube_case, edge_vertex, out);
      }
    }
  }
}

void BuildBlobMesh(std::span<const Blob> blobs, BlobField& field, EdgeVertexGrid& grid,
                   BlobMeshOutput& out) {
  // The counts are reset here, so the mesh is rebuilt from nothing each frame; vertex indices from
  // the last frame are not kept.
  out.point_count = 0;
  out.triangle_count = 0;
  ComputeField(field, blobs);
  BuildEdgeVertices(field, blobs, grid, out);
  EmitCubes(field, grid, out);
}

}  // namespace effects
