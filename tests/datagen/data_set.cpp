/*
 * Builds the generated data set once, on first use, and finds files in it by exact name. A missing
 * name adds a non-fatal test failure and yields empty bytes.
 */
#include "tests/datagen/data_set.h"

#include <gtest/gtest.h>

namespace datagen_test {

const std::vector<datagen::DataFile>& DataSet() {
  static const std::vector<datagen::DataFile> files = datagen::MakeDataSet();
  return files;
}

const std::vector<uint8_t>& FileBytes(const std::string& name) {
  // Static, so the reference returned for a missing name stays valid after the call.
  static const std::vector<uint8_t> none;
  for (const auto& f : DataSet())
    if (f.name == name) return f.bytes;
  ADD_FAILURE() << name << " is not in the data set";
  return none;
}

std::string FileText(const std::string& name) {
  const auto& b = FileBytes(name);
  return {b.begin(), b.end()};
}

}  // namespace datagen_test
