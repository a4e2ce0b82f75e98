// The last part of the timeline: the end picture, held until the music plays
// its final sync code, then six more seconds.
#pragma once

#include <cstdint>

namespace shell {

inline constexpr int kEndSyncCode = 255;
inline constexpr uint32_t kEndHoldMs = 6000;

// Set-up: loads "data\endpicture.tga" and converts it to 32 bits.
void EndPictureSetUp();

// Copies the end picture into the frame, presents it four times, waits for
// sync code 255 (Escape is not looked at meanwhile; a song without the code
// waits until the process ends), holds for 6000 ms and returns the Escape
// state. Closing the window ends the wait and the hold at once; so does
// reaching the run's time limit (--until).
int32_t EndPart();

}  // namespace shell
