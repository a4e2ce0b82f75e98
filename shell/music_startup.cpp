#include "shell/music_startup.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "audio/mixer.h"
#include "audio/sound_device.h"
#include "display/display.h"
#include "music/sync.h"
#include "music/xm_player.h"
#include "platform/platform.h"
#include "resources/file_reader.h"
#include "shell/event_log.h"

namespace shell {

audio::MmxMixer* g_mixer = nullptr;
audio::WaveOutDevice* g_sound_device = nullptr;
music::XmPlayer* g_music_player = nullptr;

namespace {

constexpr int kVoices = 60;
constexpr int kOutputFrames = 33000;
constexpr int kOutputBuffers = 6;
constexpr int kMasterVolume = 10;

// The parts' sync codes, answered by the player. The parts ask on every
// frame and in every wait while the music plays, so this is also where the
// main thread passes the sound output's underruns on to the run log.
class PlayerSyncSource : public music::SyncSource {
 public:
  bool SyncReached(int code) override {
    LogUnderruns();
    return g_music_player != nullptr && g_music_player->SyncReached(code) != 0;
  }
};
PlayerSyncSource g_player_sync;

}  // namespace

bool CreateMusicAudio(const char* song_name) {
  // A second call (tests make several) replaces the objects of the first; its
  // music must have been stopped.
  delete g_sound_device;
  delete g_music_player;
  delete g_mixer;
  g_mixer = new audio::MmxMixer(audio::MmxMixer::kRampFlag | audio::MmxMixer::kInterpolationFlag);
  g_sound_device = new audio::WaveOutDevice(kVoices, kOutputFrames, kOutputBuffers, g_mixer);
  g_music_player = new music::XmPlayer();

  resources::FileReader file;
  if (!file.Open(song_name)) {
    std::fprintf(stderr, "kavlan: %s: %s\n", song_name, resources::OpenFailure(song_name).c_str());
    platform::ShowMessage("Song load error! (1)", "Bad You!");
    return false;
  }
  std::vector<uint8_t> buffer(kSongBufferBytes, 0);
  const int32_t read = file.Read(buffer.data(), kSongBufferBytes);
  char caption[32];
  snprintf(caption, sizeof caption, "bytes read %d", read);
  // Read from the pack, the read that delivers the last bytes reports 0, so
  // the length handed to the loader is what the buffer really holds.
  const int64_t held = std::clamp<int64_t>(file.Size(), 0, kSongBufferBytes);
  const int32_t length = read > 0 ? read : int32_t(held);
  if (!g_music_player->Load(buffer.data(), length)) {
    std::fprintf(stderr, "kavlan: %s: %s\n", song_name, g_music_player->LoadError().c_str());
    platform::ShowMessage("Song load error! (2)", caption);
    return false;
  }
  file.Close();
  return true;
}

bool StartMusicPlayback() {
  if (!g_sound_device->Open()) {
    display::DisplayClose();
    platform::ShowMessage("Please close any other audio program and try again", "Error!");
    return false;
  }
  g_music_player->SetMasterVolume(kMasterVolume);
  g_sound_device->Attach(g_music_player);
  music::SetSyncSource(&g_player_sync);
  return true;
}

void StopMusicPlayback() {
  if (g_sound_device == nullptr) return;
  if (music::CurrentSyncSource() == &g_player_sync) music::SetSyncSource(nullptr);
  g_sound_device->Detach(g_music_player);
  g_sound_device->Close();
  delete g_sound_device;
  g_sound_device = nullptr;
}

}  // namespace shell
