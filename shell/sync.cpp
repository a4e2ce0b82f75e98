/*
 * Keeps one process-wide sync source: SyncReached asks it for a code and logs each hit, and
 * DrainSync repeats that until it answers false.
 */
#include "shell/sync.h"

#include "shell/event_log.h"

namespace shell {
namespace {
SyncSource* g_source = nullptr;
}  // namespace

void SetSyncSource(SyncSource* source) { g_source = source; }
SyncSource* CurrentSyncSource() { return g_source; }

bool SyncReached(int code) {
  if (g_source == nullptr || !g_source->SyncReached(code)) return false;
  LogSync(code);
  return true;
}

void DrainSync(int code) {
  while (SyncReached(code)) {
  }
}

}  // namespace shell
