// The generated data set, built once per test program and shared.
#pragma once

#include <string>
#include <vector>

#include "tools/datagen/dataset.h"

namespace datagen_test {

const std::vector<datagen::DataFile>& DataSet();
// The bytes of the named file ("data\..."); fails the test when missing.
const std::vector<uint8_t>& FileBytes(const std::string& name);
std::string FileText(const std::string& name);

}  // namespace datagen_test
