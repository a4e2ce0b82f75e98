// The timedemo's figures and its scripted sync source.
#include "shell/timedemo.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace shell {
namespace {

// Median of the sorted costs (the mean of the middle two for an even count),
// the 95th percentile by nearest rank, the worst.
TEST(TimedemoFigures, MedianPercentileAndWorst) {
  struct Case {
    std::vector<double> costs;
    FrameCostSummary expected;
  } cases[] = {
      {{}, {0, 0.0, 0.0, 0.0}},
      {{7.0}, {1, 7.0, 7.0, 7.0}},
      {{4.0, 1.0, 3.0, 2.0}, {4, 2.5, 4.0, 4.0}},
      // 20 frames: rank 19 is the 95th percentile, below the one outlier.
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 500},
       {20, 10.5, 19.0, 500.0}},
      // 21 frames: rank 20 (ceil of 19.95).
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 500},
       {21, 11.0, 20.0, 500.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.costs.size());
    const FrameCostSummary s = SummariseFrameCosts(c.costs);
    EXPECT_EQ(s.frames, c.expected.frames);
    EXPECT_DOUBLE_EQ(s.median_us, c.expected.median_us);
    EXPECT_DOUBLE_EQ(s.p95_us, c.expected.p95_us);
    EXPECT_DOUBLE_EQ(s.worst_us, c.expected.worst_us);
  }
}

TEST(TimedemoFigures, JsonObject) {
  TimedemoReport report;
  report.frame_copy_us = 10.04;
  report.startup_ms = 31.25;
  report.parts = {{"OpeningPart", {3.0, 1.0, 2.0}}, {"EndPart", {}}};
  EXPECT_EQ(FormatTimedemoJson(report),
            "{\"frame_copy_us\":10.0,\"startup_ms\":31.2,\"parts\":["
            "{\"part\":\"OpeningPart\",\"frames\":3,\"median_us\":2.0,\"p95_us\":3.0,"
            "\"worst_us\":3.0},"
            "{\"part\":\"EndPart\",\"frames\":0,\"median_us\":0.0,\"p95_us\":0.0,"
            "\"worst_us\":0.0}]}\n");
}

// Each occurrence is answered once, when its time has come on the clock
// counted from the source's start; codes are independent of each other.
TEST(TimedemoCueSheet, AnswersEachOccurrenceOnceWhenItsTimeHasCome) {
  platform::SelectBackend(platform::Backend::Headless);
  platform::Sleep(5);
  CueSheetSync sync({{100, 7}, {50, 7}, {100, 9}, {100, 7}}, platform::TimeMs());
  EXPECT_FALSE(sync.SyncReached(7));
  platform::Sleep(50);
  EXPECT_TRUE(sync.SyncReached(7));   // the one at 50
  EXPECT_FALSE(sync.SyncReached(7));
  EXPECT_FALSE(sync.SyncReached(9));
  platform::Sleep(60);
  EXPECT_TRUE(sync.SyncReached(7));   // two at 100
  EXPECT_TRUE(sync.SyncReached(7));
  EXPECT_FALSE(sync.SyncReached(7));
  EXPECT_TRUE(sync.SyncReached(9));
  EXPECT_FALSE(sync.SyncReached(-1));
  EXPECT_FALSE(sync.SyncReached(256));
}

}  // namespace
}  // namespace shell
