#include "shell/subsystem_hooks.h"

#include <cstdio>
#include <filesystem>

#include "resources/data_pack.h"
#include "shell/music_startup.h"

namespace shell {

void OpenDataPack() {
  // Decodes "ruvkorg.dat" from the current directory into memory; without it
  // (result 1) every file is read from disk.
  if (resources::OpenPack(resources::kPackFileName) == 0) return;
  // With neither the pack nor the folder the disk names start with, no file
  // can load; say so once, before the first file is missed.
  std::error_code error;
  if (!std::filesystem::is_directory("data", error)) {
    const std::filesystem::path here = std::filesystem::current_path(error);
    std::fprintf(stderr, "kavlan: no data: neither %s nor a data folder is in %s\n",
                 resources::kPackFileName, error ? "the current folder" : here.c_str());
  }
}

void PrepareSceneLoader() {}

bool CreateAudio() { return CreateMusicAudio(); }

bool StartMusic() { return StartMusicPlayback(); }

void StopMusic() { StopMusicPlayback(); }

}  // namespace shell
