/*
 * Keeps the process-wide sync source and listener in file-local pointers. SyncReached asks the
 * source and tells the listener only about true answers. DrainSync repeats it, so each drained
 * occurrence is logged too.
 */
#include "music/sync.h"

namespace music {
namespace {
SyncSource* g_source = nullptr;
SyncListener g_listener = nullptr;
}  // namespace

void SetSyncSource(SyncSource* source) { g_source = source; }
SyncSource* CurrentSyncSource() { return g_source; }

void SetSyncListener(SyncListener listener) { g_listener = listener; }

bool SyncReached(int code) {
  if (g_source == nullptr || !g_source->SyncReached(code)) return false;
  if (g_listener != nullptr) g_listener(code);
  return true;
}

void DrainSync(int code) {
  while (SyncReached(code)) {
  }
}

}  // namespace music
