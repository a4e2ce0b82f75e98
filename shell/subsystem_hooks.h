// The places where the data pack, the scene loader and the music join the
// start-up and the shutdown. Each is called once, from WinMain, StartUp or
// ShutDown (winmain.cpp), at its fixed place in their order; the subsystem
// that provides the real work puts its call in the body in
// subsystem_hooks.cpp.
#pragma once

namespace shell {

// Before the dialog: opens the data pack "ruvkorg.dat". Its result is
// ignored: without the pack every file is read from disk. When there is no
// data folder either, that is said on stderr.
void OpenDataPack();

// StartUp, before the frame buffer: the scene loader's word table.
void PrepareSceneLoader();

// StartUp, before the display opens: creates the mixer, the wave output
// device and the player and loads the module. False stops the start-up (the
// message has been shown).
bool CreateAudio();

// After all set-ups and the 1000 ms pause: opens the audio device and starts
// the music. False ends the program (the display has been closed and the
// message shown).
bool StartMusic();

// ShutDown, before the display closes: stops the music, closes the device.
void StopMusic();

}  // namespace shell
