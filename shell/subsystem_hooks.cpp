#include "shell/subsystem_hooks.h"

namespace shell {

void OpenDataPack() {}

void PrepareSceneLoader() {}

bool CreateAudio() { return true; }

bool StartMusic() { return true; }

void StopMusic() {}

}  // namespace shell
