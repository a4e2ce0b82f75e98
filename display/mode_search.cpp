/*
 * Tries a full-screen mode and, if it fails, retries other modes as the choice bits say. Each
 * attempt reports 0 on success; the first success ends the search, and otherwise the last
 * attempt's error is returned.
 */
#include "display/mode_search.h"

namespace display {

int ModeSearch(int32_t width, int32_t height, int32_t bpp, int32_t choice,
               const ModeAttempt& attempt) {
  int result = attempt(width, height, bpp);
  if (result == 0) return 0;

  // Bit 0 wins when both bits are set; kWindowed has neither bit, so only the first attempt is
  // made.
  if (choice & 1) {
    for (int32_t depth : kBitDepths) {
      result = attempt(width, height, depth);
      if (result == 0) return 0;
    }
  } else if (choice & 2) {
    for (const auto& resolution : kResolutions) {
      // Table resolutions smaller than the request in either dimension are skipped.
      if (resolution.width < width || resolution.height < height) continue;
      result = attempt(resolution.width, resolution.height, bpp);
      if (result != 0 && bpp == 32) result = attempt(resolution.width, resolution.height, 24);
      if (result != 0 && bpp == 24) result = attempt(resolution.width, resolution.height, 32);
      if (result == 0) return 0;
    }
  }
  return result;
}

}  // namespace display
