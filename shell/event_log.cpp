#include "shell/event_log.h"

#include <cstdio>

#include "music/sync.h"
#include "platform/audio.h"
#include "platform/platform.h"

namespace shell {
namespace {

FILE* g_log = nullptr;
uint32_t g_underruns_logged = 0;  // of platform::WaveOutUnderruns()

// Part names are identifiers, but anything else is escaped rather than
// trusted to keep the line valid JSON.
void WriteString(const char* text) {
  std::fputc('"', g_log);
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '"' || *c == '\\') {
      std::fprintf(g_log, "\\%c", *c);
    } else if (static_cast<unsigned char>(*c) < 0x20) {
      std::fprintf(g_log, "\\u%04x", static_cast<unsigned char>(*c));
    } else {
      std::fputc(*c, g_log);
    }
  }
  std::fputc('"', g_log);
}

void Begin(const char* event) {
  std::fprintf(g_log, "{\"ms\":%u,\"event\":\"%s\"", platform::TimeMs(), event);
}

// Each line is flushed, so the log is complete up to the moment a run stops.
void End() {
  std::fputs("}\n", g_log);
  std::fflush(g_log);
}

}  // namespace

bool OpenEventLog(const std::string& path) {
  CloseEventLog();
  g_log = std::fopen(path.c_str(), "w");
  g_underruns_logged = platform::WaveOutUnderruns();
  // Every code a part hears goes to the log from here on.
  music::SetSyncListener(&LogSync);
  return g_log != nullptr;
}

void CloseEventLog() {
  if (g_log != nullptr) std::fclose(g_log);
  g_log = nullptr;
}

void LogPartBegin(const char* part) {
  if (g_log == nullptr) return;
  Begin("part_begin");
  std::fputs(",\"part\":", g_log);
  WriteString(part);
  End();
}

void LogPartEnd(const char* part, uint32_t frames) {
  if (g_log == nullptr) return;
  Begin("part_end");
  std::fputs(",\"part\":", g_log);
  WriteString(part);
  std::fprintf(g_log, ",\"frames\":%u", frames);
  End();
}

void LogSync(int code) {
  if (g_log == nullptr) return;
  Begin("sync");
  std::fprintf(g_log, ",\"code\":%d", code);
  End();
}

void LogUnderruns() {
  if (g_log == nullptr) return;
  const uint32_t now = platform::WaveOutUnderruns();
  for (; g_underruns_logged != now; ++g_underruns_logged) {
    Begin("underrun");
    End();
  }
}

void LogExit(int status) {
  if (g_log == nullptr) return;
  LogUnderruns();
  Begin("exit");
  std::fprintf(g_log, ",\"status\":%d", status);
  End();
}

}  // namespace shell
