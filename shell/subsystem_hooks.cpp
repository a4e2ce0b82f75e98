#include "shell/subsystem_hooks.h"

#include "resources/data_pack.h"
#include "shell/music_startup.h"

namespace shell {

void OpenDataPack() {
  // Decodes "ruvkorg.dat" from the current directory into memory; without it
  // (result 1) every file is read from disk.
  resources::OpenPack(resources::kPackFileName);
}

void PrepareSceneLoader() {}

bool CreateAudio() { return CreateMusicAudio(); }

bool StartMusic() { return StartMusicPlayback(); }

void StopMusic() { StopMusicPlayback(); }

}  // namespace shell
