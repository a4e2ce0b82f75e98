// The fixed orders of the program: the set-ups (loaders share state, so their
// order matters and differs from the play order) and the parts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shell/timeline.h"

namespace {

template <typename Entries>
std::vector<std::string> Names(const Entries& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  return names;
}

TEST(Timeline, SetUpsAndPartsKeepTheirOrder) {
  EXPECT_EQ(Names(shell::SetUps()), (std::vector<std::string>{"opening set-up", "end picture"}));
  EXPECT_EQ(Names(shell::Timeline()), (std::vector<std::string>{"OpeningPart", "EndPart"}));
}

// The log and the timedemo tell parts apart by name alone.
TEST(Timeline, EveryPartAndSetUpHasANameOfItsOwn) {
  for (const std::vector<std::string>& names : {Names(shell::SetUps()), Names(shell::Timeline())}) {
    const std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size()) << ::testing::PrintToString(names);
  }
}

}  // namespace
