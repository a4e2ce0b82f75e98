// The metaballs' mesh: three blobs make a scalar field on a 20 x 20 x 20
// grid, and marching cubes turns the surface where the field equals the iso
// level into triangles, rebuilt from nothing every frame.
//
// Grid position (i, j, k) is the point (i, j, k) in grid units; the mesh's
// points are ((p - 10) x 10) for each axis, so the grid's centre is the origin
// and one grid step is 10 units. A corner is "below" when its sample is less
// than the iso level; the surface keeps the blobs (the high values) inside.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine3d/point.h"
#include "engine3d/vector3.h"

namespace effects {

// One blob: its centre in grid units; its field at squared distance d2 is
// strength / (d2 x divisor).
struct Blob {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float divisor = 1.0f;   // a: larger gives a smaller blob
  float strength = 1.0f;  // b
};

inline constexpr int kBlobCount = 3;
inline constexpr int kFieldSize = 20;  // samples per axis
inline constexpr int kFieldSamples = kFieldSize * kFieldSize * kFieldSize;
inline constexpr float kIsoLevel = 0.9101f;
inline constexpr uint32_t kNoVertex = 0xFFFFFFFFu;

// The blobs at demo time t (their paths are sums of sines of s = 0.017 t).
std::array<Blob, kBlobCount> PlaceBlobs(float t);

// Samples with i varying fastest, then j, then k.
struct BlobField {
  float sample[kFieldSamples] = {};
  float At(int i, int j, int k) const { return sample[(k * kFieldSize + j) * kFieldSize + i]; }
};

// Each sample = sum over the blobs of strength / (d2 x divisor).
void ComputeField(BlobField& field, std::span<const Blob> blobs);

// Corner-code bits of a grid position: the position itself and its three
// neighbours along +x, +y and +z (the same bits as the cube case).
enum CornerBit : uint8_t {
  kCornerHere = 1,
  kCornerPlusX = 2,
  kCornerPlusZ = 8,
  kCornerPlusY = 16,
};

// The vertices on the +x, +y and +z edges of one grid position (kNoVertex
// where the surface does not cross the edge) and its corner code.
struct EdgeVertices {
  uint32_t vertex[3] = {kNoVertex, kNoVertex, kNoVertex};  // +x, +y, +z
  uint8_t code = 0;
};

struct EdgeVertexGrid {
  EdgeVertices cell[kFieldSamples];
  EdgeVertices& At(int i, int j, int k) { return cell[(k * kFieldSize + j) * kFieldSize + i]; }
  const EdgeVertices& At(int i, int j, int k) const {
    return cell[(k * kFieldSize + j) * kFieldSize + i];
  }
};

struct MeshTriangle {
  uint32_t point[3] = {};
};

// Where the builder writes. Nothing is written past a capacity: a vertex that
// finds the points full is left out, and so is every triangle that would use
// it; triangles stop when their array is full.
struct BlobMeshOutput {
  engine3d::Point* points = nullptr;
  engine3d::Vector3* normals = nullptr;  // one per point, towards the blobs
  uint32_t point_capacity = 0;
  MeshTriangle* triangles = nullptr;
  uint32_t triangle_capacity = 0;
  uint32_t point_count = 0;
  uint32_t triangle_count = 0;
};

// The vertex on every edge of positions 0..18 whose two ends differ, with its
// point and normal, numbered in creation order (i outermost, k innermost;
// +x, +y, +z per position). Every position's record is rewritten.
void BuildEdgeVertices(const BlobField& field, std::span<const Blob> blobs,
                       EdgeVertexGrid& grid, BlobMeshOutput& out);

// The case of the cube with corner (i, j, k): bit c set when cube corner c
// is below (corner numbering of marching_tables.h).
uint8_t CubeCase(const BlobField& field, int i, int j, int k);

// Emits the triangles of one case from the vertices on its twelve edges:
// one per entry triple (e0, e1, e2) of the case's list, with its points in
// reversed order (e2, e1, e0).
void EmitCase(uint8_t cube_case, const uint32_t (&edge_vertex)[12], BlobMeshOutput& out);

// The triangles of every cube with corner 0..17 on each axis.
void EmitCubes(const BlobField& field, const EdgeVertexGrid& grid, BlobMeshOutput& out);

// The whole mesh for the blobs: the field, the vertices, the triangles.
// Resets the output's counts first.
void BuildBlobMesh(std::span<const Blob> blobs, BlobField& field, EdgeVertexGrid& grid,
                   BlobMeshOutput& out);

}  // namespace effects
