// A contact sheet: every picture of the data set on one PNG, each labelled
// with its name, followed by frames of the presentation (PNG files).
#pragma once

#include <string>
#include <vector>

namespace datagen {

// Throws when the sheet cannot be written; frames that cannot be read are
// shown as empty labelled cells.
void WriteContactSheet(const std::string& out_png, const std::vector<std::string>& frame_pngs);

}  // namespace datagen
