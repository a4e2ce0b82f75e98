// The real third-party files the loader tests read (XM modules, LightWave
// objects and scenes), in ../shared/testdata beside the checkout unless
// KAVLAN_TESTDATA_DIR says otherwise at configure time.
//
// One policy when they are missing: a test that needs them is skipped with the
// folder named, except when the environment variable CI is set, where it
// fails: a CI run must not pass by skipping them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace test_support {

inline std::filesystem::path TestDataDir() { return KAVLAN_TESTDATA_DIR; }

// The path of `relative` in the test data folder (for example "xm/song.xm").
inline std::string TestDataPath(const std::string& relative) {
  return (TestDataDir() / relative).string();
}

// Why a test cannot run without `relative`; empty when it is there.
inline std::string MissingTestData(const std::string& relative) {
  const std::filesystem::path path = TestDataDir() / relative;
  if (std::filesystem::exists(path)) return {};
  return "test data missing: " + path.string() + " (the real files live in " +
         TestDataDir().string() + "; set -DKAVLAN_TESTDATA_DIR=<folder> to use another)";
}

inline bool InContinuousIntegration() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0';
}

}  // namespace test_support

// At the start of a test that reads `relative` from the test data folder:
// skips the test when it is missing, or fails it when CI is set.
#define KAVLAN_REQUIRE_TEST_DATA(relative)                                               \
  do {                                                                                   \
    const std::string kavlan_missing_ = test_support::MissingTestData(relative);         \
    if (!kavlan_missing_.empty()) {                                                      \
      if (test_support::InContinuousIntegration()) FAIL() << kavlan_missing_;            \
      GTEST_SKIP() << kavlan_missing_;                                                   \
    }                                                                                    \
  } while (false)
