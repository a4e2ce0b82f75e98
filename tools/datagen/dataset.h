// The whole data set: every file that the program names, with the name it
// asks for ("data\..." with backslashes), in the order the pack stores them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

struct DataFile {
  std::string name;            // as the program asks for it: "data\qbild.tga"
  std::vector<uint8_t> bytes;
};

std::vector<DataFile> MakeDataSet();

// The relative path a file is written to on disk: lower case, '/' for '\'.
std::string DiskPath(const std::string& name);

// Writes every file under `out_dir` and packs them into out_dir/ruvkorg.dat.
// False with a reason in `error`.
bool WriteDataSet(const std::vector<DataFile>& files, const std::string& out_dir,
                  std::string* error);

}  // namespace datagen
