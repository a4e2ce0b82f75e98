// kavlan-xm: looks into, renders and plays XM modules with the program's own
// loader, replay engine, mixer and output device.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/pcm_buffer.h"
#include "audio/sound_device.h"
#include "music/xm_player.h"
#include "platform/platform.h"

namespace {

// Sample rate shared by the WAV header, frame counts and the virtual clock: the default 600 s
// render limit is 600 × 44100 = 26,460,000 frames.
constexpr int kRate = 44100;
constexpr int kVoices = 60;
constexpr int kOutputFrames = 33000;
constexpr int kOutputBuffers = 6;
// 33000 / 6 = 5500 frames per buffer, about 0.125 s at 44100 Hz; the full 33000 frames are about
// 0.75 s, the lead that Play waits out after the song wraps.
constexpr int kBufferFrames = kOutputFrames / kOutputBuffers;
// Limit for render, ticks and play when no --seconds or --ticks is given, so a song that never
// wraps still ends.
constexpr double kLongestSong = 600.0;  // seconds
// A WAV file counts its bytes in 32 bits: 4 GiB of 16-bit stereo at 44100 Hz
// is about 6.7 hours. Renders are limited to 6 hours.
constexpr double kLongestRender = 21600.0;  // seconds
constexpr int kMasterVolume = 10;

const char kUsage[] =
    "usage: kavlan-xm COMMAND SONG.xm [options]\n"
    "\n"
    "  info SONG.xm                       name, channels, patterns, instruments,\n"
    "                                     orders, speed, BPM, frequency mode\n"
    "  render SONG.xm OUT.wav [--seconds S]\n"
    "                                     44100 Hz 16-bit stereo WAV; without\n"
    "                                     --seconds until the song first comes back\n"
    "                                     round (at most 10 minutes)\n"
    "  ticks SONG.xm [--ticks N] [--channels]\n"
    "                                     one line per tick: tick, order, pattern,\n"
    "                                     row, tick in row, speed, BPM; with\n"
    "                                     --channels also each channel's frequency,\n"
    "                                     volume (0..256 at master volume 32) and\n"
    "                                     panning\n"
    "  play SONG.xm [--seconds S]         plays through the sound output until the\n"
    "                                     song comes back round (Ctrl-C stops)\n"
    "  --help                             this text\n"
    "\n"
    "A module that cannot be loaded gives a one-line reason and exit status 1.\n";

// A negative seconds or ticks means the option was not given; output is filled only by a second
// positional argument.
struct Options {
  std::string command;
  std::string song;
  std::string output;
  double seconds = -1.0;
  long ticks = -1;
  bool channels = false;
};

// Accepts only a whole, non-negative number: "5s" fails because end stops at 's', "-1" fails the
// range test and NaN fails the comparison.
bool ParseNumber(const char* text, double& value) {
  char* end = nullptr;
  value = strtod(text, &end);
  return end != text && *end == '\0' && value >= 0.0;
}

// Returns 0 to go on, otherwise the exit status.
int ParseOptions(int argc, char** argv, Options& options) {
  if (argc < 2) {
    fputs(kUsage, stderr);
    return 2;
  }
  // -1 means help was printed; main turns it into exit status 0.
  if (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0) {
    fputs(kUsage, stdout);
    return -1;
  }
  options.command = argv[1];
  int positional = 0;
  // Options and positional arguments may come in any order after the command.
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    double value = 0.0;
    if (arg == "--help") {
      fputs(kUsage, stdout);
      return -1;
    } else if (arg == "--channels") {
      options.channels = true;
    } else if (arg == "--seconds" || arg == "--ticks") {
      if (i + 1 >= argc || !ParseNumber(argv[i + 1], value)) {
        fprintf(stderr, "kavlan-xm: %s needs a number\n", arg.c_str());
        return 2;
      }
      ++i;
      if (arg == "--seconds") options.seconds = value;
      else options.ticks = long(value);
    } else if (!arg.empty() && arg[0] == '-') {
      fprintf(stderr, "kavlan-xm: unknown option %s\n", arg.c_str());
      return 2;
    } else if (positional == 0) {
      options.song = arg, ++positional;
    } else if (positional == 1) {
      options.output = arg, ++positional;
    } else {
      fprintf(stderr, "kavlan-xm: unexpected argument %s\n", arg.c_str());
      return 2;
    }
  }
  // An output path is required for render and refused for every other command.
  const bool needs_output = options.command == "render";
  // Checked before the command is validated, and only for render; the default render stays at 600
  // s.
  if (options.command == "render" && options.seconds > kLongestRender) {
    fprintf(stderr,
            "kavlan-xm: --seconds %.0f is too long: a render is at most %.0f seconds (6 hours; "
            "a WAV file cannot hold much more)\n",
            options.seconds, kLongestRender);
    return 2;
  }
  if (options.command != "info" && options.command != "render" && options.command != "ticks" &&
      options.command != "play") {
    fprintf(stderr, "kavlan-xm: unknown command %s (see --help)\n", options.command.c_str());
    return 2;
  }
  if (options.song.empty() || (needs_output && options.output.empty()) ||
      (!needs_output && !options.output.empty())) {
    fputs(kUsage, stderr);
    return 2;
  }
  return 0;
}

bool LoadSong(const Options& options, music::XmPlayer& player) {
  if (player.LoadFile(options.song.c_str())) return true;
  fprintf(stderr, "kavlan-xm: %s: %s\n", options.song.c_str(), player.LoadError().c_str());
  return false;
}

int Info(const music::XmPlayer& player) {
  const music::Song& song = player.song();
  printf("name: %s\n", song.name.c_str());
  printf("tracker: %s\n", song.tracker_name.c_str());
  printf("channels: %d\n", song.channel_count);
  printf("patterns: %d\n", song.pattern_count);
  printf("instruments: %d\n", song.instrument_count);
  printf("orders: %d (restart at %d)\n", song.length, song.restart_position);
  printf("speed: %d\n", song.speed);
  printf("bpm: %d\n", song.bpm);
  printf("frequencies: %s\n", song.linear_frequencies ? "linear" : "amiga");
  return 0;
}

int Ticks(music::XmPlayer& player, const Options& options) {
  // Channel voices of our own, so that the voice values can be listed.
  std::vector<audio::Voice> voices(audio::MusicSource::kMaxChannels);
  // The player writes each channel's state into the voice it points to, so these local voices can
  // be read after every tick.
  for (int i = 0; i < audio::MusicSource::kMaxChannels; ++i) player.channel_voices[i] = &voices[i];
  player.SetMasterVolume(32);
  player.Restart();
  printf("# tick order pattern row tick-in-row speed bpm (row -1: before the first row)\n");
  double seconds = 0.0;
  int rows_read = 0, ticks_in_row = 0;  // ticks since the row was read, pattern delays included
  for (long tick = 0; options.ticks < 0 || tick < options.ticks; ++tick) {
    player.Tick();
    // Without --ticks the loop ends on the first tick that wraps the song, before that tick is
    // printed, or once 600 simulated seconds have passed.
    if (options.ticks < 0 && (player.wrap_count() > 0 || seconds >= kLongestSong)) break;
    // A changed rows_read means a new row was read on this tick; otherwise the count keeps rising,
    // through pattern delays too.
    ticks_in_row = player.rows_read() != rows_read ? 0 : ticks_in_row + 1;
    rows_read = player.rows_read();
    printf("%ld %d %d %d %d %d %d", tick, player.played_order(), player.played_pattern(),
           player.played_row(), ticks_in_row, player.speed(), player.bpm());
    if (options.channels) {
      for (int i = 0; i < player.channel_count; ++i) {
        const audio::Voice& v = voices[i];
        // A voice without a sample shows frequency 0 and volume 0; its panning is printed anyway.
        printf(" | %.3f %d %d", v.sample ? v.frequency : 0.0, v.sample ? v.volume : 0, v.panning);
      }
    }
    putchar('\n');
    const float rate = player.GetTickRate();
    // At a tick rate of 50, each tick adds 0.02 s; a zero rate adds nothing.
    if (rate > 0.0f) seconds += 1.0 / rate;
  }
  return 0;
}

// Lowest byte first: 0x1234 with 2 bytes writes 0x34 then 0x12.
void PutLittleEndian(FILE* file, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) fputc(int((value >> (8 * i)) & 0xFF), file);
}

// A 44-byte PCM header; each frame is two 16-bit samples, so 4 bytes. Six hours is 952,560,000
// frames, or 3,810,240,000 data bytes, which still fits in 32 bits.
void WriteWavHeader(FILE* file, uint32_t frames) {
  const uint32_t data_bytes = frames * 4;
  fwrite("RIFF", 1, 4, file);
  // The RIFF size is the file length minus its first 8 bytes.
  PutLittleEndian(file, 36 + data_bytes, 4);
  fwrite("WAVEfmt ", 1, 8, file);
  PutLittleEndian(file, 16, 4);
  PutLittleEndian(file, 1, 2);           // PCM
  PutLittleEndian(file, 2, 2);           // stereo
  PutLittleEndian(file, kRate, 4);
  PutLittleEndian(file, kRate * 4, 4);   // bytes per second
  PutLittleEndian(file, 4, 2);           // block align
  PutLittleEndian(file, 16, 2);          // bits
  fwrite("data", 1, 4, file);
  PutLittleEndian(file, data_bytes, 4);
}

int Render(music::XmPlayer& player, const Options& options) {
  // The headless backend makes no sound; Refill mixes on this thread and ticks the player as it
  // goes.
  platform::SelectBackend(platform::Backend::Headless);
  audio::MmxMixer mixer(audio::MmxMixer::kRampFlag | audio::MmxMixer::kInterpolationFlag);
  audio::WaveOutDevice device(kVoices, kOutputFrames, kOutputBuffers, &mixer);
  player.SetMasterVolume(kMasterVolume);
  if (!device.Attach(&player)) {
    fprintf(stderr, "kavlan-xm: the song has more channels than the device has voices\n");
    return 1;
  }
  FILE* file = fopen(options.output.c_str(), "wb");
  if (file == nullptr) {
    fprintf(stderr, "kavlan-xm: cannot create %s\n", options.output.c_str());
    return 1;
  }
  // A zero-size header holds the place until the real frame count is known.
  WriteWavHeader(file, 0);

  const int64_t limit = int64_t((options.seconds >= 0.0 ? options.seconds : kLongestSong) * kRate);
  audio::PcmBuffer buffer(kRate, kBufferFrames, 16, 1, 0);
  int64_t written = 0;
  const auto started = std::chrono::steady_clock::now();
  while (written < limit) {
    // The device's mixed frame position before this buffer, used to place the wrap frame inside
    // it.
    const int64_t buffer_start = device.mixed_end();
    device.Refill(&buffer, kBufferFrames);
    int64_t frames = std::min<int64_t>(kBufferFrames, limit - written);
    if (options.seconds < 0.0 && player.wrap_count() > 0)
      frames = std::clamp<int64_t>(player.wrap_frame() - buffer_start, 0, frames);
    fwrite(buffer.data, 4, size_t(frames), file);
    written += frames;
    // 5500 × 1000 / 44100 gives 124 ms in integer division.
    platform::AdvanceVirtualClock(uint32_t(kBufferFrames * 1000 / kRate));
    // A short buffer means the limit or the wrap was reached.
    if (frames < kBufferFrames) break;
  }
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  fseek(file, 0, SEEK_SET);
  // Overwrites the placeholder header with the frames actually written.
  WriteWavHeader(file, uint32_t(written));
  const bool ok = fclose(file) == 0;
  if (!ok) {
    fprintf(stderr, "kavlan-xm: writing %s failed\n", options.output.c_str());
    return 1;
  }
  const double seconds = double(written) / kRate;
  fprintf(stderr, "kavlan-xm: %s: %.3f s of audio in %.3f s (%.0f x real time)\n",
          options.output.c_str(), seconds, elapsed, elapsed > 0.0 ? seconds / elapsed : 0.0);
  return 0;
}

// Set by the SIGINT handler and polled by Play's loop.
std::atomic<int> g_interrupted{0};

// Unlike Render, the audio thread ticks the player here; this loop only watches the clock and the
// player's shared position every 50 ms.
int Play(music::XmPlayer& player, const Options& options) {
  platform::SelectBackend(platform::Backend::Sdl);
  audio::MmxMixer mixer(audio::MmxMixer::kRampFlag | audio::MmxMixer::kInterpolationFlag);
  audio::WaveOutDevice device(kVoices, kOutputFrames, kOutputBuffers, &mixer);
  if (!device.Open()) {
    fprintf(stderr, "kavlan-xm: no sound output could be opened\n");
    return 1;
  }
  player.SetMasterVolume(kMasterVolume);
  if (!device.Attach(&player)) {
    fprintf(stderr, "kavlan-xm: the song has more channels than the device has voices\n");
    device.Close();
    return 1;
  }
  signal(SIGINT, [](int) { g_interrupted = 1; });
  const uint32_t start = platform::TimeMs();
  const double limit = options.seconds >= 0.0 ? options.seconds : kLongestSong;
  // -2 differs from any order reported, so the first position is always printed.
  int last_order = -2;
  while (!g_interrupted) {
    const double elapsed = (platform::TimeMs() - start) / 1000.0;
    if (elapsed >= limit) break;
    // The song is computed about 0.75 s ahead of what is heard.
    // The audio thread ticks the player: its position comes through the
    // player's hand-over.
    const music::XmPlayer::SharedPosition position = player.shared_position();
    // Waits until the wall clock passes the wrap frame plus the 33000 buffered frames, so the
    // mixed tail is heard: a wrap at frame 441000 stops playback once elapsed × 44100 exceeds
    // 474000, about 10.75 s.
    if (options.seconds < 0.0 && position.wrap_count > 0 &&
        elapsed * kRate > double(position.wrap_frame + kOutputFrames))
      break;
    if (position.played_order != last_order) {
      last_order = position.played_order;
      // The carriage return rewrites the same line on each change of order.
      fprintf(stderr, "\rorder %d/%d  ", last_order, player.song().length);
    }
    platform::Sleep(50);
  }
  // Ends the line that the carriage returns kept rewriting.
  fputc('\n', stderr);
  // The player is detached before the device closes.
  device.Detach(&player);
  device.Close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // A positive status ends with that code, -1 (help shown) ends with 0, and 0 goes on.
  if (const int status = ParseOptions(argc, argv, options)) return status < 0 ? 0 : status;
  auto player = std::make_unique<music::XmPlayer>();
  if (!LoadSong(options, *player)) return 1;
  if (options.command == "info") return Info(*player);
  if (options.command == "ticks") return Ticks(*player, options);
  if (options.command == "render") return Render(*player, options);
  // ParseOptions accepts only four commands, so the rest here are play.
  return Play(*player, options);
}
