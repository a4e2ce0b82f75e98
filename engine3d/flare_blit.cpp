#include "engine3d/flare_blit.h"

#include <algorithm>

#include "engine3d/span_fillers.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine3d {

namespace {

#if defined(__SSE2__)
// Four pixels of a flare row at once: the per-byte products of the source
// texels and the tint shifted right by 8 (exact in 16-bit lanes, as no
// product of two bytes exceeds 65025), then the per-byte saturating add.
// Returns the pixel reached and moves `column` with it; the plain loop
// finishes the row.
int64_t DrawFlareRowVector(const uint32_t* source, uint32_t* pixel, int64_t x, int64_t right,
                           int64_t& column, int64_t step_x, uint32_t tint) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i tint16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int32_t>(tint)), zero);
  for (; x + 4 <= right; x += 4) {
    const uint32_t t0 = source[column >> 16];
    const uint32_t t1 = source[(column + step_x) >> 16];
    const uint32_t t2 = source[(column + 2 * step_x) >> 16];
    const uint32_t t3 = source[(column + 3 * step_x) >> 16];
    column += 4 * step_x;
    const __m128i texels = _mm_setr_epi32(static_cast<int32_t>(t0), static_cast<int32_t>(t1),
                                          static_cast<int32_t>(t2), static_cast<int32_t>(t3));
    const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(texels, zero), tint16), 8);
    const __m128i high = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(texels, zero), tint16), 8);
    const __m128i tinted = _mm_packus_epi16(low, high);
    __m128i* out = reinterpret_cast<__m128i*>(pixel + x);
    _mm_storeu_si128(out, _mm_adds_epu8(_mm_loadu_si128(out), tinted));
  }
  return x;
}
#endif

}  // namespace

bool flare_vector_kernel = true;

void DrawFlare(int32_t centre_x, int32_t centre_y, int32_t width,
               int32_t height, int32_t source_width, int32_t source_height,
               const uint32_t* source_pixels, uint32_t* frame, uint32_t tint,
               int32_t frame_width, int32_t frame_height) {
  // A zero width or height would divide by zero in the source steps below.
  if (width <= 0 || height <= 0) return;
  if (source_pixels == nullptr || frame == nullptr) return;
  if (source_width <= 0 || source_height <= 0 || frame_width <= 0 || frame_height <= 0) return;

  const int64_t left_unclipped = static_cast<int64_t>(centre_x) - width / 2;
  const int64_t top = static_cast<int64_t>(centre_y) - height / 2;
  int64_t right = left_unclipped + width;
  const int64_t bottom = top + height;
  if (left_unclipped >= frame_width || top >= frame_height || right < 0 || bottom < 0) return;

  // Source steps per destination pixel, 16.16.
  const int64_t step_x = static_cast<int64_t>(static_cast<double>(source_width) / width * 65536.0);
  const int64_t step_y = static_cast<int64_t>(static_cast<double>(source_height) / height * 65536.0);

  // Columns left of the frame are skipped, the source column moving on with
  // them; the last column of the frame is never drawn.
  int64_t skipped = 0;
  int64_t left = left_unclipped;
  if (left < 0) {
    skipped = -left;
    left = 0;
  }
  if (right >= frame_width) right = frame_width - 1;

  const int64_t first_row = std::max<int64_t>(0, -top);
  const int64_t end_row = std::min<int64_t>(height, frame_height - top);
  for (int64_t row = first_row; row < end_row; ++row) {
    const int64_t source_row = (row * step_y) >> 16;
    const uint32_t* source = source_pixels + source_row * source_width;
    uint32_t* pixel = frame + (top + row) * frame_width;
    int64_t column = skipped * step_x;
    int64_t x = left;
#if defined(__SSE2__)
    if (flare_vector_kernel) x = DrawFlareRowVector(source, pixel, x, right, column, step_x, tint);
#endif
    for (; x < right; ++x, column += step_x) {
      pixel[x] = AddSaturated(pixel[x], MultiplyBytes(source[column >> 16], tint));
    }
  }
}

}  // namespace engine3d
