#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/platform.h"

// The virtual clock moves only when told to, and every listener sees each
// advance before the call returns.
TEST(HeadlessClock, AdvancesOnlyOnSleepAndIdleAndNotifiesListeners) {
  platform::SelectBackend(platform::Backend::Headless);
  const uint32_t start = platform::TimeMs();
  // Listeners stay registered for the life of the process, so this one
  // owns what it writes to: later tests move the clock too.
  auto seen = std::make_shared<std::vector<uint32_t>>();
  platform::AddClockListener([seen, start](uint32_t now) { seen->push_back(now - start); });
  EXPECT_EQ(platform::TimeMs(), start);
  platform::Sleep(40);
  platform::Idle();
  EXPECT_EQ(platform::TimeMs() - start, 41u);
  EXPECT_EQ(*seen, (std::vector<uint32_t>{40, 41}));
}
