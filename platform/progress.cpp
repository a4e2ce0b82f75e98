/*
 * Keeps one global report that a headless run feeds. BeginProgressOn resets it. SetProgressPart
 * and CountProgressFrame record the part and the frames, and when the report is live they rewrite
 * one terminal line, starting it with a carriage return. EndProgress prints the final figures and
 * a summary, then clears the report. Show time is read from platform::TimeMs at each update, and
 * wall time from a steady clock started at begin. While out is null, before a begin or after an
 * end, every call returns at once.
 */
#include "platform/progress.h"

#include <unistd.h>

#include <chrono>

#include "platform/platform.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// The live line is rewritten at most this often, so a fast run does not
// spend its time on the terminal.
constexpr auto kRedrawInterval = std::chrono::milliseconds(200);

struct Report {
  FILE* out = nullptr;  // null = no report
  bool live = false;
  bool line_shown = false;  // a live line is on the terminal
  size_t line_length = 0;   // of the last live line, to blank what is left
  ProgressState state;
  Clock::time_point started;
  Clock::time_point last_redraw;
};

Report g_report;

// Minutes, then seconds with one decimal, zero-padded to four characters: 75300 ms gives "1:15.3",
// and 5300 ms gives "0:05.3".
std::string ShowTime(uint32_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%u:%04.1f", ms / 60000, double(ms % 60000) / 1000.0);
  return text;
}

// Show seconds per wall second: 12300 ms shown in 0.5 s gives 24.6. A zero wall time gives 0
// instead of dividing by zero.
double Speed(const ProgressState& state) {
  return state.wall_seconds > 0.0 ? state.show_ms / 1000.0 / state.wall_seconds : 0.0;
}

void Update() {
  g_report.state.show_ms = TimeMs();
  g_report.state.wall_seconds =
      std::chrono::duration<double>(Clock::now() - g_report.started).count();
}

void Redraw() {
  Update();
  const std::string line = FormatProgress(g_report.state);
  // Spaces over the rest of a longer previous line.
  const size_t pad = line.size() < g_report.line_length ? g_report.line_length - line.size() : 0;
  std::fprintf(g_report.out, "\r%s%*s", line.c_str(), int(pad), "");
  std::fflush(g_report.out);
  g_report.line_length = line.size();
  g_report.line_shown = true;
  // Restarts the 200 ms throttle that CountProgressFrame checks.
  g_report.last_redraw = Clock::now();
}

}  // namespace

std::string FormatProgress(const ProgressState& state) {
  char text[160];
  std::snprintf(text, sizeof text, "%s  %s shown  %u frames  %.1f x real time",
                state.part.empty() ? "starting" : state.part.c_str(),
                ShowTime(state.show_ms).c_str(), state.frames, Speed(state));
  return text;
}

std::string FormatProgressSummary(const ProgressState& state) {
  char text[160];
  std::snprintf(text, sizeof text, "kavlan: %u frames, %s of show in %.1f s (%.1f x real time)",
                state.frames, ShowTime(state.show_ms).c_str(), state.wall_seconds, Speed(state));
  return text;
}

void BeginProgress() { BeginProgressOn(stderr, isatty(fileno(stderr)) == 1); }

void BeginProgressOn(FILE* out, bool live) {
  // A fresh Report also drops the frame count and line state left by an earlier report.
  g_report = Report{};
  g_report.out = out;
  g_report.live = live;
  g_report.started = Clock::now();
  g_report.last_redraw = g_report.started;
}

void SetProgressPart(const char* name) {
  if (g_report.out == nullptr) return;
  // A null name becomes empty, which FormatProgress shows as "starting".
  g_report.state.part = name != nullptr ? name : "";
  if (g_report.live) Redraw();
}

void CountProgressFrame() {
  if (g_report.out == nullptr) return;
  ++g_report.state.frames;
  // Counting is done on every frame, but redrawing happens at most once per kRedrawInterval.
  if (g_report.live && Clock::now() - g_report.last_redraw >= kRedrawInterval) Redraw();
}

void EndProgress() {
  if (g_report.out == nullptr) return;
  if (g_report.live) Redraw();  // the final figures
  // Without a live line nothing has updated the figures yet, so the summary needs this call.
  Update();
  // Ends the live line so the summary starts on a line of its own.
  if (g_report.line_shown) std::fputc('\n', g_report.out);
  std::fprintf(g_report.out, "%s\n", FormatProgressSummary(g_report.state).c_str());
  std::fflush(g_report.out);
  // Resetting out to null turns every later call into a no-op until the next begin.
  g_report = Report{};
}

}  // namespace platform
