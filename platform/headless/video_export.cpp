// The video export of a headless run (--video FILE).
//
// Pictures are piped as raw RGB to an ffmpeg child that encodes them into a
// temporary file beside FILE; the sound track is recorded by the headless
// sound output meanwhile (into --wav's file, or a temporary WAV). At the end
// a second ffmpeg run copies the encoded pictures and encodes the sound into
// FILE. Every path given to ffmpeg is in its file: form, so a name that
// starts with '-' or looks like a protocol is still just a file. The virtual
// clock never waits for the encoder: a slow or failed encoder changes
// nothing in the run itself.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/child_process.h"
#include "platform/frame_sink.h"
#include "platform/headless/headless.h"
#include "platform/png_writer.h"
#include "platform/video.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr char kEncoder[] = "ffmpeg";

struct Export {
  std::string path;
  std::string video_temp;     // the encoded pictures, before muxing
  std::string sound_path;     // the WAV that the sound output records
  bool sound_is_temp = false;
  int32_t width = 0, height = 0;  // of the first picture; 0 until it came
  int32_t fps = 60;
  uint32_t written = 0;       // frames sent to the encoder
  std::vector<uint8_t> shown; // the picture on screen, as RGB at the video size
  bool pending = false;       // `shown` has not been sent yet
  std::vector<uint8_t> row;
  std::unique_ptr<ChildProcess> encoder;
  bool write_failed = false;  // the encoder stopped reading
  std::string failure;        // why the pictures could not be encoded
};

std::unique_ptr<Export> g_export;

// Containers whose usual players want 4:2:0 pictures; elsewhere ffmpeg
// chooses the pixel format for the codec.
bool WantsYuv420(std::string extension) {
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* known : {".mp4", ".m4v", ".mov", ".mkv", ".webm", ".avi"}) {
    if (extension == known) return true;
  }
  return false;
}

// Containers for which ffmpeg picks H.264 by default.
bool WantsH264Preset(std::string extension) {
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* known : {".mp4", ".m4v", ".mov", ".mkv"}) {
    if (extension == known) return true;
  }
  return false;
}

std::string FileArgument(const std::string& path) { return "file:" + path; }

bool StartEncoder(Export& e) {
  std::vector<std::string> argv = {
      kEncoder, "-hide_banner", "-nostats", "-loglevel", "error", "-y",
      "-f", "rawvideo", "-pixel_format", "rgb24",
      "-video_size", std::to_string(e.width) + "x" + std::to_string(e.height),
      "-framerate", std::to_string(e.fps), "-i", "pipe:0", "-an"};
  const std::string extension = fs::path(e.path).extension().string();
  if (WantsYuv420(extension)) {
    argv.insert(argv.end(), {"-pix_fmt", "yuv420p"});
  }
  // These containers get H.264; its "veryfast" preset encodes the show's
  // pictures in half the time of the default one, in a file of about the
  // same size, and the encoder is what a headless recording waits for.
  if (WantsH264Preset(extension)) argv.insert(argv.end(), {"-preset", "veryfast"});
  // No version strings or times in the file: two runs give the same bytes.
  argv.insert(argv.end(), {"-fflags", "+bitexact", "-flags:v", "+bitexact",
                           FileArgument(e.video_temp)});
  e.encoder = std::make_unique<ChildProcess>();
  std::string error;
  if (!e.encoder->Start(argv, true, &error)) {
    e.failure = error;
    e.encoder.reset();
    return false;
  }
  return true;
}

// Sends the shown picture (black before the first) as the next frame.
void SendShown(Export& e) {
  if (!e.encoder->Write(e.shown.data(), e.shown.size()) && !e.write_failed) {
    e.write_failed = true;
    // Said at once: the run itself goes on to its end.
    std::fprintf(stderr, "kavlan: --video: ffmpeg stopped taking pictures; %s will not be made\n",
                 e.path.c_str());
  }
  ++e.written;
  e.pending = false;
}

// Sends the shown picture for every frame that starts before time_ms.
void CatchUp(Export& e, uint32_t time_ms) {
  if (e.encoder == nullptr) return;  // it never started; the reason is kept
  const uint32_t due = FramesBefore(time_ms, e.fps);
  while (e.written < due) SendShown(e);
}

void RemoveQuietly(const std::string& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

}  // namespace

bool VideoEncoderFound() { return FindOnPath(kEncoder); }

bool BeginVideoExport(const std::string& path, const std::string& sound_path,
                      std::string* error) {
  if (CurrentBackend() != Backend::Headless) {
    *error = "--video applies to --headless runs only";
    return false;
  }
  const fs::path file(path);
  if (file.extension().empty() || file.extension() == ".") {
    *error = "--video " + path + ": the name needs an extension that names the container";
    return false;
  }
  if (!VideoEncoderFound()) {
    *error = "--video needs ffmpeg, which is not on PATH";
    return false;
  }
  auto e = std::make_unique<Export>();
  e->path = path;
  // Beside the file, and with its extension, so that ffmpeg picks the same
  // container and codec for the pictures as for the final file.
  e->video_temp = path + ".pictures" + file.extension().string();
  e->sound_path = sound_path;
  if (sound_path.empty()) {
    e->sound_path = path + ".sound.wav";
    e->sound_is_temp = true;
    if (!RecordWaveOutput(e->sound_path.c_str())) {
      *error = "--video: cannot write the temporary sound track " + e->sound_path;
      return false;
    }
  }
  e->fps = FramesPerSecond();
  g_export = std::move(e);
  return true;
}

bool VideoExportActive() { return g_export != nullptr; }

namespace headless {

void ExportFrame(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                 int32_t bpp) {
  if (g_export == nullptr || width <= 0 || height <= 0) return;
  Export& e = *g_export;
  if (e.width == 0) {
    e.width = width;
    e.height = height;
    e.shown.assign(size_t(width) * height * 3, 0);
    if (!StartEncoder(e)) return;
  }
  // The picture shown until now fills every frame up to this moment.
  CatchUp(e, TimeMs());
  // A picture of another size is scaled to the video's (nearest pixel).
  e.row.resize(size_t(width) * 3);
  for (int32_t y = 0; y < e.height; ++y) {
    const int32_t source_y = int32_t(int64_t(y) * height / e.height);
    RowToRgb(pixels + std::ptrdiff_t(source_y) * pitch, width, bpp, e.row.data());
    uint8_t* out = e.shown.data() + size_t(y) * e.width * 3;
    if (width == e.width) {
      std::copy(e.row.begin(), e.row.end(), out);
      continue;
    }
    for (int32_t x = 0; x < e.width; ++x) {
      const uint8_t* in = e.row.data() + size_t(int64_t(x) * width / e.width) * 3;
      std::copy(in, in + 3, out + size_t(x) * 3);
    }
  }
  e.pending = true;
}

}  // namespace headless

bool FinishVideoExport(std::string* error) {
  if (g_export == nullptr) return true;
  std::unique_ptr<Export> owned = std::move(g_export);
  Export& e = *owned;
  bool ok = true;
  if (e.width == 0) {
    *error = "no picture was presented, so " + e.path + " was not written";
    ok = false;
  }
  if (ok && e.encoder != nullptr) {
    CatchUp(e, TimeMs());
    if (e.pending) SendShown(e);  // the last picture is in the video at least once
    std::string how;
    if (!e.encoder->Wait(&how)) {
      e.failure = "ffmpeg " + how;
    } else if (e.write_failed) {
      e.failure = "ffmpeg stopped taking pictures";
    }
  }
  if (ok && !e.failure.empty()) {
    *error = "--video: encoding the pictures failed: " + e.failure;
    ok = false;
  }
  if (ok) {
    ChildProcess mux;
    const std::vector<std::string> argv = {
        kEncoder, "-hide_banner", "-nostats", "-loglevel", "error", "-y",
        "-i", FileArgument(e.video_temp), "-i", FileArgument(e.sound_path),
        "-map", "0:v:0", "-map", "1:a:0", "-c:v", "copy",
        "-fflags", "+bitexact", "-flags:a", "+bitexact", FileArgument(e.path)};
    std::string how;
    if (!mux.Start(argv, false, &how)) {
      *error = "--video: " + how;
      ok = false;
    } else if (!mux.Wait(&how)) {
      *error = "--video: muxing pictures and sound into " + e.path + " failed: ffmpeg " + how;
      ok = false;
    }
  }
  RemoveQuietly(e.video_temp);
  if (e.sound_is_temp) RemoveQuietly(e.sound_path);
  // No half-written file is left behind under the name asked for.
  if (!ok) RemoveQuietly(e.path);
  return ok;
}

}  // namespace platform
