// The full-screen mode search: which modes are tried, in which order, for
// each choice of the setup dialog.
#pragma once

#include <cstdint>
#include <functional>

namespace display {

// Display mode choice values of the setup dialog (bit 0, bit 1, bit 5).
inline constexpr int32_t kResolutionFirst = 17;
inline constexpr int32_t kBitDepthFirst = 18;
inline constexpr int32_t kWindowed = 32;

// The tables the search walks, in order.
inline constexpr int32_t kBitDepths[3] = {32, 24, 16};
inline constexpr struct {
  int32_t width, height;
} kResolutions[3] = {{400, 300}, {640, 480}, {800, 600}};

// One mode attempt: 0 on success, else an error number 1 to 4.
using ModeAttempt = std::function<int(int32_t width, int32_t height, int32_t bits_per_pixel)>;

// Tries the requested mode, then, when that fails:
//  resolution first: the requested resolution at 32, 24 and 16 bits;
//  bit depth first: each table resolution not smaller than the request at
//    the requested depth, then 24 when 32 was requested (32 when 24 was).
// Returns 0 at the first success, else the last attempt's error.
int ModeSearch(int32_t width, int32_t height, int32_t bits_per_pixel, int32_t choice,
               const ModeAttempt& attempt);

}  // namespace display
