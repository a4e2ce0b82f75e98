// The seam between the parts and the music: parts ask music::SyncReached for
// their sync codes; whoever plays the music answers through a SyncSource.
//
// The shell plugs the music player in when the music starts; tests plug in a
// scripted source. With no source plugged in every answer is false. The shell
// also plugs in the listener that writes each answered code to the run log.
#pragma once

namespace music {

class SyncSource {
 public:
  virtual ~SyncSource() = default;
  // True once for each occurrence of the code that has been heard and not yet
  // answered (each true answer consumes one occurrence).
  virtual bool SyncReached(int code) = 0;
};

// Plugs in the process-wide source (nullptr unplugs it). The source is not
// owned and must outlive its use.
void SetSyncSource(SyncSource* source);
SyncSource* CurrentSyncSource();

// Called with the code of every true answer of SyncReached (nullptr: none).
using SyncListener = void (*)(int code);
void SetSyncListener(SyncListener listener);

// Asks the current source; each true answer is passed to the listener.
bool SyncReached(int code);

// Answers SyncReached until it says false, so occurrences that piled up before
// a part began cannot end it at once.
void DrainSync(int code);

}  // namespace music
