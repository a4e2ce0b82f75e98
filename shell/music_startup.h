// The music's start-up and shutdown: the audio objects created during
// StartUp with the module loaded into the player, the device opened and the
// player attached after all loading, and both undone at shutdown.
#pragma once

#include <cstdint>

namespace audio {
class MmxMixer;
class WaveOutDevice;
}  // namespace audio

namespace music {
class XmPlayer;
}

namespace shell {

// The module the presentation plays.
inline constexpr char kSongFileName[] = "data\\tonvek.xm";
// The module is read into a buffer of this size; a larger file is cut there.
inline constexpr int32_t kSongBufferBytes = 1048576;

// The process-wide audio objects; null until CreateMusicAudio.
extern audio::MmxMixer* g_mixer;
extern audio::WaveOutDevice* g_sound_device;
extern music::XmPlayer* g_music_player;

// Creates the mixer (ramping and interpolation on), the device (60 voices,
// 33000 frames of output in 6 buffers) and the player, and loads the song
// through the file reader. Shows "Song load error! (1)" / "Bad You!" when the
// file cannot be opened and "Song load error! (2)" with the caption
// "bytes read N" when the player refuses it; false then. Called again after
// the music was stopped, it replaces the earlier objects.
bool CreateMusicAudio(const char* song_name = kSongFileName);

// Opens the device, sets the master volume to 10 and attaches the player:
// the music plays from here, and the parts' SyncReached asks the player.
// When the device cannot be opened the display is closed first, then
// "Please close any other audio program and try again" / "Error!" is shown;
// false then.
bool StartMusicPlayback();

// Detaches the player (the music stops), closes and destroys the device. The
// player and the mixer stay until the process ends.
void StopMusicPlayback();

}  // namespace shell
