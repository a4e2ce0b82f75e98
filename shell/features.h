// Which optional outputs of the command line are built. An option whose
// output is not built yet is refused with exit code 2 rather than ignored.
#pragma once

namespace shell {

// --wav FILE: the sound track written by the simulated audio device.
inline constexpr bool kWavOutputBuilt = true;
// --video FILE: pictures and sound piped to ffmpeg.
inline constexpr bool kVideoOutputBuilt = false;

}  // namespace shell
