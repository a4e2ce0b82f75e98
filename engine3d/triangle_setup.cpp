#include "engine3d/triangle_setup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "engine3d/raster_target.h"
#include "engine3d/span_fillers.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine3d {

namespace {

// Edge component arrays are padded to two whole groups of four: the padding
// stays 0 and is stepped harmlessly with the rest.
constexpr int kPaddedComponents = 8;

// Rows and columns are computed far outside any raster target only for
// triangles that reach far off screen; holding them within this range keeps
// every conversion to an integer defined.
constexpr double kCoordinateLimit = 1073741824.0;  // 2^30

// Rows skipped above the first drawable row are stepped through one by one
// (as the edges would be on screen) up to this many; a longer run is jumped
// by a multiplication so that a triangle reaching far above the screen costs
// no more than one on it.
constexpr int32_t kMaxSteppedRows = 65536;

// Rows are set up a few at a time before their spans are filled: the set-up
// of one row does not wait for the previous row's filling, so the long chain
// of division and conversions of each row overlaps with the others. The
// spans are still filled top to bottom, one after the other.
constexpr int kBatchedRows = 8;

// Number of values per vertex, x included.
int CountValues(uint32_t flags) {
  if (flags == 0x1002u) return 3;
  int n = 1;
  if (flags & kRasterTexture) n += 2;
  if (flags & kRasterSecondTexture) n += 2;
  if (flags & kRasterShade) n += (flags & kRasterFill) ? 3 : 1;
  if ((flags & kRasterPerspective) && !(flags & kRasterDepth)) n += 1;
  if (flags & kRasterDepth) n += 1;
  return n;
}

// The values of a vertex as one array: x, then the components.
float& Value(TriangleVertex& vertex, int k) {
  return k == 0 ? vertex.x : vertex.component[k - 1];
}
float Value(const TriangleVertex& vertex, int k) {
  return k == 0 ? vertex.x : vertex.component[k - 1];
}

// Round to nearest, ties to even (the floating-point default), for |x| below
// 2^51: adding and taking away 1.5 x 2^52 leaves no fraction bits, so the
// addition itself rounds. This avoids a library call per span end.
inline double RoundHalfEven(double x) {
  constexpr double kShift = 6755399441055744.0;
  return (x + kShift) - kShift;
}

// round(c + 0.5) to nearest, ties to even, the way rows and columns are
// chosen. The sum is formed in double precision, where it is exact for any
// float c of the screen's range.
int32_t RoundUpHalfPlain(float c) {
  const double sum = std::clamp(static_cast<double>(c) + 0.5, -kCoordinateLimit, kCoordinateLimit);
  return static_cast<int32_t>(RoundHalfEven(sum));
}

// value x 65536 rounded to nearest, held within the 32-bit range (a value
// beyond it comes only from a degenerate span); not-a-number gives 0.
uint32_t ToFixed(float value) {
  double fixed = static_cast<double>(value) * 65536.0;
  if (!(fixed == fixed)) return 0;
  fixed = RoundHalfEven(std::clamp(fixed, -2147483648.0, 2147483647.0));
  return static_cast<uint32_t>(static_cast<int32_t>(fixed));
}

// Appends the depth span of a drawn row; `depth_index` is the depth
// component's place among the span's values.
void AppendDepthSpan(DepthSpanLog& log, const Span& span, int32_t row, int depth_index) {
  if (log.count >= log.spans.size() || span.depth == nullptr) {
    log.complete = false;
    return;
  }
  log.spans[log.count++] = {span.depth, span.count, row, span.value[depth_index],
                            span.step[depth_index]};
}

// An edge of the plain row set-up: x apart from the components, which are
// padded to two groups of four and stepped together.
struct Edge {
  float x = 0.0f;
  float x_step = 0.0f;
  alignas(16) float value[kPaddedComponents] = {};  // component k - 1 of value k
  alignas(16) float step[kPaddedComponents] = {};
};

// Value k of an edge: x, then the components.
float& Value(Edge& edge, int k) { return k == 0 ? edge.x : edge.value[k - 1]; }
float& Step(Edge& edge, int k) { return k == 0 ? edge.x_step : edge.step[k - 1]; }

// An edge from `start` to `end` whose values are stepped to the first row
// centre below start, `prestep` rows down.
Edge MakeEdge(const TriangleVertex& start, const TriangleVertex& end,
              float prestep, int n) {
  Edge edge;
  const float dy = end.y - start.y;
  for (int k = 0; k < n; ++k) {
    Step(edge, k) = (Value(end, k) - Value(start, k)) / dy;
    Value(edge, k) = Value(start, k) + Step(edge, k) * prestep;
  }
  return edge;
}

// Steps every value one row down. The unused components are 0 with step 0,
// so stepping all eight (which the compiler turns into two vector
// additions) leaves them 0 and the used ones exactly as stepping each alone
// would.
void Advance(Edge& edge, int) {
  edge.x += edge.x_step;
  for (int k = 0; k < kPaddedComponents; ++k) edge.value[k] += edge.step[k];
}

void AdvanceRows(Edge& edge, int n, int32_t rows) {
  if (rows <= kMaxSteppedRows) {
    for (int32_t r = 0; r < rows; ++r) Advance(edge, n);
    return;
  }
  for (int k = 0; k < n; ++k) {
    Value(edge, k) += Step(edge, k) * static_cast<float>(rows);
  }
}

// Everything a row needs from the triangle.
struct RowContext {
  const RasterTarget* target;
  const TriangleSetup* setup;
  SpanFiller filler;
  int n;                // values per vertex, x included
  int depth_component;  // index of the depth value among the values, or -1
  DepthSpanLog* log;    // where the depth spans go, or null
};

#if defined(__SSE2__)
// ToFixed on four lanes: value x 65536 (exact in single precision short of
// an overflow to infinity) rounded to nearest, ties to even, by the
// conversion under the default rounding mode; lanes at or beyond 2^31
// become the largest value, not-a-number becomes 0, and lanes below -2^31
// already convert to the smallest.
inline __m128i ToFixed4(__m128 value) {
  const __m128 fixed = _mm_mul_ps(value, _mm_set1_ps(65536.0f));
  __m128i result = _mm_cvtps_epi32(fixed);
  const __m128 too_large = _mm_cmpge_ps(fixed, _mm_set1_ps(2147483648.0f));
  result = _mm_xor_si128(result, _mm_castps_si128(too_large));
  const __m128 is_number = _mm_cmpord_ps(fixed, fixed);
  return _mm_and_si128(result, _mm_castps_si128(is_number));
}

// round(c + 0.5) as RoundUpHalfPlain: short of 2^29 either way the sum is
// far inside the bounds, and one conversion rounds it to nearest, ties to
// even, under the default rounding mode (not-a-number and the far values
// take the plain steps).
inline int32_t RoundUpHalfVector(float c) {
  if (std::fabs(c) < 536870912.0f) return _mm_cvtsd_si32(_mm_set_sd(static_cast<double>(c) + 0.5));
  return RoundUpHalfPlain(c);
}

// An edge of the vector set-up: x alone and the components in `kGroups`
// groups of four lanes, held in registers while the rows are stepped.
// Components from n - 1 on are 0 with step 0, and stay so.
template <int kGroups>
struct EdgeLanes {
  float x = 0.0f;
  float x_step = 0.0f;
  __m128 value[kGroups] = {};
  __m128 step[kGroups] = {};
};

// MakeEdge with the plain loop's operations per value; `used` has all bits
// set in the lanes of the components that are used.
template <int kGroups>
inline EdgeLanes<kGroups> MakeEdgeLanes(const TriangleVertex& start, const TriangleVertex& end,
                                        float prestep, const __m128 (&used)[kGroups]) {
  EdgeLanes<kGroups> edge;
  const float dy = end.y - start.y;
  edge.x_step = (end.x - start.x) / dy;
  edge.x = start.x + edge.x_step * prestep;
  const __m128 dy4 = _mm_set1_ps(dy);
  const __m128 prestep4 = _mm_set1_ps(prestep);
  const __m128 zero = _mm_setzero_ps();
  // Components 0 to 3, then 4 and 5 with two zero lanes.
  const __m128 a[2] = {_mm_loadu_ps(&start.component[0]),
                       _mm_movehl_ps(zero, _mm_loadu_ps(&start.component[2]))};
  const __m128 b[2] = {_mm_loadu_ps(&end.component[0]),
                       _mm_movehl_ps(zero, _mm_loadu_ps(&end.component[2]))};
  for (int group = 0; group < kGroups; ++group) {
    const __m128 step = _mm_div_ps(_mm_sub_ps(b[group], a[group]), dy4);
    const __m128 value = _mm_add_ps(a[group], _mm_mul_ps(step, prestep4));
    edge.step[group] = _mm_and_ps(used[group], step);
    edge.value[group] = _mm_and_ps(used[group], value);
  }
  return edge;
}

template <int kGroups>
inline void AdvanceLanes(EdgeLanes<kGroups>& edge) {
  edge.x += edge.x_step;
  for (int group = 0; group < kGroups; ++group) {
    edge.value[group] = _mm_add_ps(edge.value[group], edge.step[group]);
  }
}

// AdvanceRows on the lanes: stepped one by one up to kMaxSteppedRows,
// further by one multiplication (which leaves the unused lanes 0).
template <int kGroups>
inline void AdvanceRowsLanes(EdgeLanes<kGroups>& edge, int32_t rows) {
  if (rows <= kMaxSteppedRows) {
    for (int32_t r = 0; r < rows; ++r) AdvanceLanes(edge);
    return;
  }
  const float times = static_cast<float>(rows);
  edge.x += edge.x_step * times;
  for (int group = 0; group < kGroups; ++group) {
    edge.value[group] =
        _mm_add_ps(edge.value[group], _mm_mul_ps(edge.step[group], _mm_set1_ps(times)));
  }
}

// What the vector set-up of a row needs from the triangle, read once.
template <int kGroups>
struct RowLanes {
  const uint32_t* row_offsets;
  int32_t width;
  uint32_t* frame_buffer;
  uint32_t* depth_buffer;
  // Per lane: 32000 for the depth value, 1 for the others.
  __m128 scale[kGroups];
};

// SetUpRow with `left` and `right` chosen: the span start values and steps
// of the components four at a time, with the same single-precision
// operations per component as the plain loop (difference, quotient,
// product, sum, then the depth scale, by which the other lanes are
// multiplied as 1). Writes every field a filler of these components reads;
// false when the row draws nothing.
template <int kGroups>
inline bool SetUpRowLanes(const RowLanes<kGroups>& context, int32_t row,
                          const EdgeLanes<kGroups>& left, const EdgeLanes<kGroups>& right,
                          Span& span) {
  const int32_t width = context.width;
  int32_t left_pixel = RoundUpHalfVector(left.x);
  int32_t right_limit = RoundUpHalfVector(right.x);
  float prestep = static_cast<float>(left_pixel) - left.x;
  if (left_pixel >= width || right_limit <= 0) return false;
  if (left_pixel < 0) {
    prestep += static_cast<float>(-left_pixel);
    left_pixel = 0;
  }
  // The last column is never drawn.
  if (right_limit >= width - 1) right_limit = width - 1;
  if (left_pixel >= right_limit) return false;

  const uint32_t offset = context.row_offsets[row] + static_cast<uint32_t>(left_pixel);
  span.pixels = context.frame_buffer != nullptr ? context.frame_buffer + offset : nullptr;
  span.depth = context.depth_buffer != nullptr ? context.depth_buffer + offset : nullptr;
  span.count = right_limit - left_pixel;

  const __m128 dx4 = _mm_set1_ps(right.x - left.x);
  const __m128 prestep4 = _mm_set1_ps(prestep);
  for (int group = 0; group < kGroups; ++group) {
    const __m128 l = left.value[group];
    __m128 gradient = _mm_div_ps(_mm_sub_ps(right.value[group], l), dx4);
    __m128 start = _mm_add_ps(l, _mm_mul_ps(gradient, prestep4));
    gradient = _mm_mul_ps(gradient, context.scale[group]);
    start = _mm_mul_ps(start, context.scale[group]);
    const __m128i start_fixed = ToFixed4(start);
    const __m128i step_fixed = ToFixed4(gradient);
    if (group == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&span.value[0]), start_fixed);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&span.step[0]), step_fixed);
    } else {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(&span.value[4]), start_fixed);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(&span.step[4]), step_fixed);
    }
  }
  return true;
}

// The rows of a prepared triangle with the vector set-up: the same rows,
// spans and values as the plain row loop of RasteriseTriangle, with the
// edges in registers. The spans of a batch are made once per triangle and
// rewritten row by row: a row writes every field its filler reads (the
// second group's values stay 0 when there is only one group).
template <int kGroups>
void RasteriseRowsLanes(const TriangleSetup& setup, const RasterTarget& target, SpanFiller filler,
                        int n, const TriangleVertex& top, const TriangleVertex& middle,
                        const TriangleVertex& bottom, int32_t top_row, int32_t middle_row,
                        int32_t bottom_row, DepthSpanLog* log) {
  RowLanes<kGroups> context;
  context.row_offsets = target.row_offsets;
  context.width = target.width;
  context.frame_buffer = setup.frame_buffer;
  context.depth_buffer = setup.depth_buffer;
  __m128 used[kGroups];
  const int depth_component = (setup.flags & kRasterDepth) ? n - 1 : -1;
  for (int group = 0; group < kGroups; ++group) {
    const int first = 1 + group * 4;
    const __m128i lanes = _mm_setr_epi32(first, first + 1, first + 2, first + 3);
    const __m128 is_depth =
        _mm_castsi128_ps(_mm_cmpeq_epi32(lanes, _mm_set1_epi32(depth_component)));
    context.scale[group] = _mm_or_ps(_mm_and_ps(is_depth, _mm_set1_ps(32000.0f)),
                                     _mm_andnot_ps(is_depth, _mm_set1_ps(1.0f)));
    used[group] = _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_set1_epi32(n), lanes));
  }

  const float top_prestep = static_cast<float>(top_row) - top.y;
  EdgeLanes<kGroups> long_edge = MakeEdgeLanes(top, bottom, top_prestep, used);
  EdgeLanes<kGroups> short_edge;
  if (middle_row != top_row) short_edge = MakeEdgeLanes(top, middle, top_prestep, used);

  // Room for the batch's spans, each made (zeroed) when first used: a
  // triangle of few rows does not clear them all.
  alignas(Span) unsigned char room[kBatchedRows][sizeof(Span)];
  const auto at = [&](int i) -> Span& { return *std::launder(reinterpret_cast<Span*>(room[i])); };
  int made = 0;
  int batched = 0;
  const auto add = [&](int32_t row) {
    if (batched == made) {
      new (room[made]) Span{};
      ++made;
    }
    Span& span = at(batched);
    const bool drawn = long_edge.x <= short_edge.x
                           ? SetUpRowLanes(context, row, long_edge, short_edge, span)
                           : SetUpRowLanes(context, row, short_edge, long_edge, span);
    if (drawn && log != nullptr) AppendDepthSpan(*log, span, row, depth_component - 1);
    if (drawn && ++batched == kBatchedRows) {
      for (int i = 0; i < kBatchedRows; ++i) filler(at(i), setup);
      batched = 0;
    }
  };

  const int32_t first_drawn = target.first_clip_row + 1;
  const int32_t end_row = std::min(bottom_row, target.last_clip_row);
  int32_t row = top_row;
  while (row < end_row) {
    if (row == middle_row) {
      const float middle_prestep = static_cast<float>(middle_row) - middle.y;
      short_edge = MakeEdgeLanes(middle, bottom, middle_prestep, used);
    }
    if (row < first_drawn) {
      // Step through the rows above the clip row, stopping at the middle
      // row where the second short edge begins.
      int32_t next = std::min(first_drawn, end_row);
      if (row < middle_row) next = std::min(next, middle_row);
      AdvanceRowsLanes(long_edge, next - row);
      AdvanceRowsLanes(short_edge, next - row);
      row = next;
      continue;
    }
    // The drawn rows up to the middle row (where the short edge changes) or
    // the end.
    const int32_t stop = row < middle_row ? std::min(middle_row, end_row) : end_row;
    for (; row < stop; ++row) {
      add(row);
      AdvanceLanes(long_edge);
      AdvanceLanes(short_edge);
    }
  }
  for (int i = 0; i < batched; ++i) filler(at(i), setup);
}
#endif

// Sets up the span of one row in a zeroed Span; false when the row draws
// nothing.
bool SetUpRow(const RowContext& context, int32_t row, const Edge& a, const Edge& b,
              Span& span) {
  const Edge& left = a.x <= b.x ? a : b;
  const Edge& right = a.x <= b.x ? b : a;
  const int32_t width = context.target->width;

  int32_t left_pixel = RoundUpHalfPlain(left.x);
  int32_t right_limit = RoundUpHalfPlain(right.x);
  float prestep = static_cast<float>(left_pixel) - left.x;
  if (left_pixel >= width || right_limit <= 0) return false;
  if (left_pixel < 0) {
    prestep += static_cast<float>(-left_pixel);
    left_pixel = 0;
  }
  // The last column is never drawn.
  if (right_limit >= width - 1) right_limit = width - 1;
  if (left_pixel >= right_limit) return false;

  const uint32_t offset = context.target->row_offsets[row] + static_cast<uint32_t>(left_pixel);
  const TriangleSetup& setup = *context.setup;
  if (setup.frame_buffer != nullptr) span.pixels = setup.frame_buffer + offset;
  if (setup.depth_buffer != nullptr) span.depth = setup.depth_buffer + offset;
  span.count = right_limit - left_pixel;

  const float dx = right.x - left.x;
  for (int k = 1; k < context.n; ++k) {
    float gradient = (right.value[k - 1] - left.value[k - 1]) / dx;
    float start = left.value[k - 1] + gradient * prestep;
    if (k == context.depth_component) {
      gradient *= 32000.0f;
      start *= 32000.0f;
    }
    span.value[k - 1] = ToFixed(start);
    span.step[k - 1] = ToFixed(gradient);
  }
  return true;
}

struct RowBatch {
  // Raw room for the spans: each is made afresh (zeroed) for its row, so the
  // batch is not cleared once more for every triangle.
  alignas(Span) unsigned char room[kBatchedRows][sizeof(Span)];
  int count = 0;

  Span& At(int i) { return *std::launder(reinterpret_cast<Span*>(room[i])); }
  void Flush(const RowContext& context) {
    for (int i = 0; i < count; ++i) context.filler(At(i), *context.setup);
    count = 0;
  }
  void Add(const RowContext& context, int32_t row, const Edge& a, const Edge& b) {
    Span& span = *new (room[count]) Span{};
    if (!SetUpRow(context, row, a, b, span)) return;
    if (context.log != nullptr) {
      AppendDepthSpan(*context.log, span, row, context.depth_component - 1);
    }
    if (++count == kBatchedRows) Flush(context);
  }
};

}  // namespace

void RasteriseTriangle(TriangleSetup& setup) { RasteriseTriangle(setup, nullptr); }

bool RasteriseTriangle(TriangleSetup& setup, DepthSpanLog* log) {
  return RasteriseTriangle(setup, ChooseFiller(setup), log);
}

ChosenFiller ChooseFiller(const TriangleSetup& setup) {
  const SpanFiller filler = SelectSpanFiller(setup.flags, setup.texture_bits_per_pixel);
  if (filler == nullptr || !SpanFillerInputsPresent(setup)) return {};
  return {filler};
}

bool RasteriseTriangle(TriangleSetup& setup, ChosenFiller chosen, DepthSpanLog* log) {
  const RasterTarget& target = CurrentRasterTarget();
  if (target.width <= 0 || target.height <= 0) return true;
  const SpanFiller filler = chosen.fill;
  if (filler == nullptr) return false;
  const int n = CountValues(setup.flags);
  if (!(setup.flags & kRasterDepth)) log = nullptr;

  TriangleVertex* v = setup.vertex;
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(v[i].y) || !std::isfinite(v[i].x)) return true;
  }

  // Top: the smallest y, bottom: the largest (a later vertex replaces an
  // earlier one only when strictly beyond it); the middle is the third.
  int top = 0;
  int bottom = 0;
  for (int i = 1; i < 3; ++i) {
    if (v[i].y < v[top].y) top = i;
    if (v[i].y > v[bottom].y) bottom = i;
  }
  if (top == bottom) return true;  // all three y equal
  const int middle = 3 - top - bottom;

  // Perspective and depth: with 0x10 the components between x and the last
  // one are divided by the last (w); the last becomes its reciprocal, so the
  // depth buffer holds 1 / D, larger for nearer points.
  const uint32_t flags = setup.flags;
  if (flags & (kRasterDepth | kRasterPerspective)) {
    for (int i = 0; i < 3; ++i) {
      float& last = Value(v[i], n - 1);
      if (flags & kRasterPerspective) {
        for (int k = 1; k < n - 1; ++k) Value(v[i], k) /= last;
      }
      last = 1.0f / last;
    }
  }

#if defined(__SSE2__)
  if (raster_vector_kernels) {
    const int32_t top_row = RoundUpHalfVector(v[top].y);
    const int32_t middle_row = RoundUpHalfVector(v[middle].y);
    const int32_t bottom_row = RoundUpHalfVector(v[bottom].y);
    if (top_row == bottom_row) return true;
    // The second group of components only when some component of it is used.
    if (n - 1 > 4) {
      RasteriseRowsLanes<2>(setup, target, filler, n, v[top], v[middle], v[bottom], top_row,
                            middle_row, bottom_row, log);
    } else {
      RasteriseRowsLanes<1>(setup, target, filler, n, v[top], v[middle], v[bottom], top_row,
                            middle_row, bottom_row, log);
    }
    return true;
  }
#endif

  const int32_t top_row = RoundUpHalfPlain(v[top].y);
  const int32_t middle_row = RoundUpHalfPlain(v[middle].y);
  const int32_t bottom_row = RoundUpHalfPlain(v[bottom].y);
  if (top_row == bottom_row) return true;

  const float top_prestep = static_cast<float>(top_row) - v[top].y;
  Edge long_edge = MakeEdge(v[top], v[bottom], top_prestep, n);
  Edge short_edge;
  if (middle_row != top_row) short_edge = MakeEdge(v[top], v[middle], top_prestep, n);

  RowContext context{&target, &setup, filler, n, (flags & kRasterDepth) ? n - 1 : -1, log};
  const int32_t first_drawn = target.first_clip_row + 1;
  const int32_t end_row = std::min(bottom_row, target.last_clip_row);
  int32_t row = top_row;
  RowBatch batch;
  while (row < end_row) {
    if (row == middle_row) {
      const float middle_prestep = static_cast<float>(middle_row) - v[middle].y;
      short_edge = MakeEdge(v[middle], v[bottom], middle_prestep, n);
    }
    if (row < first_drawn) {
      // Step through the rows above the clip row, stopping at the middle
      // row where the second short edge begins.
      int32_t next = std::min(first_drawn, end_row);
      if (row < middle_row) next = std::min(next, middle_row);
      AdvanceRows(long_edge, n, next - row);
      AdvanceRows(short_edge, n, next - row);
      row = next;
      continue;
    }
    batch.Add(context, row, long_edge, short_edge);
    Advance(long_edge, n);
    Advance(short_edge, n);
    ++row;
  }
  batch.Flush(context);
  return true;
}

void DepthSpanLog::Reserve(uint32_t capacity, int32_t rows) {
  spans.assign(capacity, DepthSpan{});
  previous_in_row.assign(capacity, -1);
  shared.assign(capacity, 0);
  row_last.assign(static_cast<size_t>(std::max(rows, 0)), -1);
  Clear();
}

bool OverwriteSharedDepth(DepthSpanLog& log) {
  const int32_t rows = static_cast<int32_t>(log.row_last.size());
  if (!log.complete || log.count > log.spans.size() || log.count > log.previous_in_row.size() ||
      log.count > log.shared.size()) {
    return false;
  }
  for (uint32_t i = 0; i < log.count; ++i) {
    if (log.spans[i].row < 0 || log.spans[i].row >= rows) return false;
  }
  // Only spans of one row can share pixels: each span is checked against
  // the earlier spans of its row. Only the later span of two that share
  // pixels is written again: the last span over a pixel is then the last
  // one written there, and every other pixel the written spans cover
  // already holds their value.
  for (uint32_t i = 0; i < log.count; ++i) {
    const DepthSpan& span = log.spans[i];
    int32_t& last = log.row_last[static_cast<size_t>(span.row)];
    for (int32_t j = last; j >= 0 && !log.shared[i]; j = log.previous_in_row[static_cast<size_t>(j)]) {
      const DepthSpan& other = log.spans[static_cast<size_t>(j)];
      log.shared[i] = span.depth < other.depth + other.count && other.depth < span.depth + span.count;
    }
    log.previous_in_row[i] = last;
    last = static_cast<int32_t>(i);
  }
  const SpanFiller depth_only = SelectSpanFiller(kRasterDepth | kRasterDepthOnly, 32);
  TriangleSetup unused;
  for (uint32_t i = 0; i < log.count; ++i) {
    const DepthSpan& logged = log.spans[i];
    log.row_last[static_cast<size_t>(logged.row)] = -1;
    if (!log.shared[i]) continue;
    log.shared[i] = 0;
    Span span;
    span.depth = logged.depth;
    span.count = logged.count;
    span.value[0] = logged.value;
    span.step[0] = logged.step;
    depth_only(span, unused);
  }
  return true;
}

}  // namespace engine3d
