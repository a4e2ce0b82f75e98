// The progress report of long headless runs: the live line on a terminal,
// nothing but the summary elsewhere.
#include "platform/progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "platform/video.h"

namespace {

std::string ReadBack(FILE* file) {
  std::string text;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(char(c));
  return text;
}

TEST(Progress, LinesShowPartShowTimeFramesAndSpeed) {
  platform::ProgressState state;
  state.part = "OpeningPart";
  state.show_ms = 72345;
  state.frames = 2170;
  state.wall_seconds = 2.0;
  EXPECT_EQ(platform::FormatProgress(state),
            "OpeningPart  1:12.3 shown  2170 frames  36.2 x real time");
  EXPECT_EQ(platform::FormatProgressSummary(state),
            "kavlan: 2170 frames, 1:12.3 of show in 2.0 s (36.2 x real time)");
  state = {};
  EXPECT_EQ(platform::FormatProgress(state), "starting  0:00.0 shown  0 frames  0.0 x real time");
}

// Presented frames are counted through the headless backend; the live line
// is rewritten in place (carriage returns) and closed by a line break before
// the summary.
TEST(Progress, LiveOnATerminalOnlySummaryElsewhere) {
  platform::SelectBackend(platform::Backend::Headless);
  ASSERT_TRUE(platform::OpenWindow(4, 2));
  const uint8_t pixels[4 * 2 * 4] = {};
  for (const bool live : {true, false}) {
    SCOPED_TRACE(live);
    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    platform::BeginProgressOn(out, live);
    platform::SetProgressPart("OpeningPart");
    for (int i = 0; i < 3; ++i) platform::PresentWindowed(pixels, 4, 2);
    platform::SetProgressPart("EndPart");
    platform::PresentWindowed(pixels, 4, 2);
    platform::EndProgress();
    // After the end, nothing is reported any more.
    platform::SetProgressPart("Later");
    platform::EndProgress();
    const std::string text = ReadBack(out);
    std::fclose(out);

    const size_t summary = text.find("kavlan: 4 frames, ");
    ASSERT_NE(summary, std::string::npos) << text;
    EXPECT_EQ(text.find('\n', summary), text.size() - 1) << "the summary is the last line";
    EXPECT_EQ(text.find("Later"), std::string::npos);
    if (live) {
      EXPECT_EQ(text[0], '\r');
      EXPECT_NE(text.find("\rOpeningPart  "), std::string::npos) << text;
      EXPECT_NE(text.find("\rEndPart  "), std::string::npos) << text;
      EXPECT_NE(text.find("4 frames  "), std::string::npos) << text;  // the final line
      EXPECT_EQ(text[summary - 1], '\n');
    } else {
      EXPECT_EQ(summary, 0u) << text;
      EXPECT_EQ(text.find('\r'), std::string::npos);
    }
  }
  platform::CloseWindow();
}

}  // namespace
