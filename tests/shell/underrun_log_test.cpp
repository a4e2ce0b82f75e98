// Underruns of the sound output, counted by the SDL output (on SDL's dummy
// driver, which plays to nowhere in real time) and written to the run log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/platform.h"
#include "shell/event_log.h"

namespace {

using namespace std::chrono_literals;

// Waits up to two seconds for `done`.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 200 && !done(); ++i) std::this_thread::sleep_for(10ms);
  return done();
}

TEST(Underruns, EachDrySpellWhilePlayingCountsOnceAndIsLogged) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::SelectBackend(platform::Backend::Sdl);
  const std::string log_path =
      ::testing::TempDir() + "underrun_log_" + std::to_string(getpid()) + ".jsonl";
  ASSERT_TRUE(shell::OpenEventLog(log_path));

  std::atomic<int> finished{0};
  auto output = platform::OpenWaveOut([&] { ++finished; });
  if (output == nullptr) GTEST_SKIP() << "SDL's dummy audio driver is not available";
  const uint32_t before = platform::WaveOutUnderruns();

  // Silence before the first buffer is no underrun.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(platform::WaveOutUnderruns(), before);

  // One buffer of 50 ms, then nothing: one dry spell, however many fills
  // find nothing.
  std::vector<uint8_t> sound(2205 * 4, 0);
  platform::WaveBuffer first, second, third;
  for (platform::WaveBuffer* b : {&first, &second, &third}) {
    b->data = sound.data();
    b->bytes = uint32_t(sound.size());
    b->done.store(0);
  }
  ASSERT_TRUE(output->Write(&first));
  ASSERT_TRUE(WaitFor([&] { return platform::WaveOutUnderruns() == before + 1; }));
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(platform::WaveOutUnderruns(), before + 1);
  shell::LogUnderruns();

  // Two buffers back to back, then dry again: one more.
  ASSERT_TRUE(output->Write(&second));
  ASSERT_TRUE(output->Write(&third));
  ASSERT_TRUE(WaitFor([&] { return platform::WaveOutUnderruns() == before + 2; }));
  EXPECT_EQ(third.done.load(), 1u);
  EXPECT_EQ(finished.load(), 3);

  // After a reset, silence again counts for nothing.
  ASSERT_TRUE(output->Reset());
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(platform::WaveOutUnderruns(), before + 2);
  output->Close();
  output.reset();

  shell::LogExit(0);
  shell::CloseEventLog();
  std::ifstream file(log_path);
  std::stringstream text;
  text << file.rdbuf();
  std::vector<std::string> events;
  for (std::string line; std::getline(text, line);) {
    const size_t at = line.find("\"event\":\"");
    ASSERT_NE(at, std::string::npos) << line;
    events.push_back(line.substr(at + 9, line.find('"', at + 9) - at - 9));
  }
  EXPECT_EQ(events, (std::vector<std::string>{"underrun", "underrun", "exit"}));
}

}  // namespace
