/*
 * A virtual millisecond clock and a simulated Escape key for the headless backend. Advance moves
 * the clock and calls every listener with the new time on the same thread. EscapeState answers
 * from the test script first, one entry per query, and then from the held flag.
 */
#include <atomic>
#include <deque>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace platform::headless {
namespace {
std::atomic<uint32_t> g_now{0};
std::atomic<bool> g_escape{false};
std::vector<ClockListener>& Listeners() {
  static std::vector<ClockListener> listeners;
  return listeners;
}
}  // namespace

uint32_t TimeMs() { return g_now.load(std::memory_order_acquire); }

// Listeners run only after the new time is stored, so a TimeMs call inside one already returns
// now.
void Advance(uint32_t ms) {
  const uint32_t now = g_now.load(std::memory_order_relaxed) + ms;
  g_now.store(now, std::memory_order_release);
  for (auto& listener : Listeners()) listener(now);
}

void AddListener(ClockListener listener) { Listeners().push_back(std::move(listener)); }

namespace {
std::deque<bool>& EscapeScript() {
  static std::deque<bool> script;
  return script;
}
}  // namespace

int16_t EscapeState() {
  bool held = g_escape.load(std::memory_order_acquire);
  if (!EscapeScript().empty()) {
    held = EscapeScript().front();
    EscapeScript().pop_front();
  }
  return held ? kEscapeHeld : int16_t(0);
}

void ScriptEscape(std::vector<bool> answers) {
  EscapeScript().assign(answers.begin(), answers.end());
}
void SetEscapeHeld(bool held) { g_escape.store(held, std::memory_order_release); }

}  // namespace platform::headless
