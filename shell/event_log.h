// The run log of --log FILE: one JSON object a line, stamped with the clock of
// the platform layer (virtual in a headless run, so two runs give the same
// file):
//   {"ms":M,"event":"part_begin","part":"OpeningPart"}
//   {"ms":M,"event":"sync","code":C}
//   {"ms":M,"event":"part_end","part":"OpeningPart","frames":F}
//   {"ms":M,"event":"underrun"} (the sound output ran dry: a buffer was not
//                               refilled in time)
//   {"ms":M,"event":"exit","status":S}
// Every call does nothing while no log is open.
#pragma once

#include <cstdint>
#include <string>

namespace shell {

// Opens (truncates) the log file and plugs LogSync into the sync seam; false
// when the file cannot be created.
bool OpenEventLog(const std::string& path);
void CloseEventLog();

void LogPartBegin(const char* part);
void LogPartEnd(const char* part, uint32_t frames);
void LogSync(int code);
void LogExit(int status);
// Writes one underrun event for each dry spell of the sound output since the
// last call (or since the log was opened).
void LogUnderruns();

}  // namespace shell
