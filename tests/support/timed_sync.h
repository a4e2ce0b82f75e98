// A sync source for tests: each scripted occurrence of a code is heard at its
// time on the platform clock and answered once, as the music player would.
#pragma once

#include <cstdint>
#include <map>

#include "music/sync.h"
#include "platform/platform.h"

namespace test_support {

struct TimedSync : music::SyncSource {
  std::multimap<int, uint32_t> heard_at;  // code -> platform time in ms

  bool SyncReached(int code) override {
    const auto [first, last] = heard_at.equal_range(code);
    for (auto it = first; it != last; ++it) {
      if (it->second <= platform::TimeMs()) {
        heard_at.erase(it);
        return true;
      }
    }
    return false;
  }
};

}  // namespace test_support
