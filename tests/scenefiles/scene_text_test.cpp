// Lines, words and the scene number readers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scenefiles/scene_text.h"

namespace scenefiles {
namespace {

// Collects each line LineSource returns until AtEnd. The breaks themselves are not part of the
// returned text.
std::vector<std::string> Lines(const std::string& text) {
  LineSource source({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  std::vector<std::string> lines;
  while (!source.AtEnd()) lines.emplace_back(source.Next());
  return lines;
}

TEST(SceneLines, BreaksAtCrLfAndCrLfPairs) {
  // In "c\rXd" the CR after c takes X with it, so "d" is the next line.
  EXPECT_EQ(Lines("a\nb\r\nc\rXd"), (std::vector<std::string>{"a", "b", "c", "d"}))
      << "a CR takes the next byte with it, whatever it is";
  EXPECT_EQ(Lines("last line"), (std::vector<std::string>{"last line"}));
  // Leading empty lines are kept, and the final break ends "x" without adding an empty fourth
  // line.
  EXPECT_EQ(Lines("\n\nx\n"), (std::vector<std::string>{"", "", "x"}));
}

TEST(SceneLines, LongLinesAreCutNotOverrun) {
  const std::string text = std::string(5000, 'q') + "\nnext\n";
  const auto lines = Lines(text);
  ASSERT_EQ(lines.size(), 2u);
  // kLineCapacity - 1 characters are kept, and the rest of the long line is dropped rather than
  // returned as more lines.
  EXPECT_EQ(lines[0].size(), kLineCapacity - 1);
  EXPECT_EQ(lines[1], "next");
}

TEST(SceneLines, CountsTheLinesLeft) {
  const std::string text = "a\r\nb\nc";
  LineSource source({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  // CR LF counts as one break, and the last line needs none, so "a\r\nb\nc" leaves three.
  EXPECT_EQ(source.LinesLeft(), 3u);
  source.Next();
  EXPECT_EQ(source.LinesLeft(), 2u);
}

TEST(SceneWords, SplitAtSpacesOnly) {
  auto words = std::make_unique<WordTable>();
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"LoadObject Objects\\My Cube.lwo", {"LoadObject", "Objects\\My", "Cube.lwo"}},
      {"   lead   and  runs   ", {"lead", "and", "runs"}},
      {"tab\tis\ta letter", {"tab\tis\ta", "letter"}},
      {"", {}},
      {"     ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    words->Split(c.line);
    ASSERT_EQ(words->count(), c.words.size());
    for (size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ((*words)[i], c.words[i]);
    // Indexing one past the last word gives an empty string rather than failing.
    EXPECT_EQ((*words)[c.words.size()], "") << "a missing word is empty";
  }
  words->Split("LoadObject Objects\\My Cube.lwo");
  // Join(1) rejoins the words from index 1 onward with single spaces.
  EXPECT_EQ(words->Join(1), "Objects\\My Cube.lwo");
}

TEST(SceneWords, TableHoldsAtMost512Words) {
  auto words = std::make_unique<WordTable>();
  std::string line;
  for (int i = 0; i < 600; ++i) line += "x ";
  // 600 words are split; the table keeps kWords of them and drops the rest.
  words->Split(line);
  EXPECT_EQ(words->count(), WordTable::kWords);
}

TEST(SceneNumbers, UnsignedReader) {
  struct Case {
    const char* word;
    uint32_t value;
  } cases[] = {
      {"0", 0}, {"7", 7}, {"1234", 1234}, {"", 0}, {"007", 7},
      {"4294967295", 4294967295u},
      {"-1", uint32_t(1 + 10 * uint32_t(int32_t('-' - '0')))},  // '-' counts as a digit
  };
  // An empty word gives 0, leading zeros are ignored, and 4294967295 still fits in 32 bits.
  for (const Case& c : cases) EXPECT_EQ(ReadUnsigned(c.word), c.value) << c.word;
}

TEST(SceneNumbers, FloatReader) {
  struct Case {
    const char* word;
    float value;
  } cases[] = {
      {"2.500000e+001", 25.0f}, {"1.0e-002", 0.01f},  {"-0.5", -0.5f},   {"", 0.0f},
      {"3", 3.0f},              {"-0", 0.0f},          {"1.5", 1.5f},     {"-3", -3.0f},
      {"0.015", 0.015f},        {".25", 0.25f},        {"-.25", -0.25f},  {"964.0", 964.0f},
      {"1.0e*003", 1.0f},       {"5e+2", 500.0f},      {"12e", 12.0f},
  };
  // "1.0e*003" is expected to read as 1, and a bare trailing "e" as 12 with no exponent.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ReadSceneFloat(c.word), c.value) << c.word;
}

TEST(SceneNumbers, TruncationStaysInRange) {
  // Truncation goes toward zero: 2.9 gives 2 and -2.9 gives -2.
  EXPECT_EQ(TruncateToInteger(2.9f), 2);
  EXPECT_EQ(TruncateToInteger(-2.9f), -2);
  // Values past the int range clamp to INT32_MAX or INT32_MIN instead of overflowing.
  EXPECT_EQ(TruncateToInteger(ReadSceneFloat("1.0e+999")), INT32_MAX);
  EXPECT_EQ(TruncateToInteger(ReadSceneFloat("-1.0e+999")), INT32_MIN);
  // Multiplying by 0 gives 0 for a finite value or NaN for an infinite one. Either way the result
  // truncates to 0.
  EXPECT_EQ(TruncateToInteger(ReadSceneFloat("1.0e+999") * 0.0f), 0);
}

}  // namespace
}  // namespace scenefiles
