// Runs a program as a user would, for the tests that check a whole program
// (the presentation, kavlan-xm, kavlan-pack): its exit status and everything
// it wrote to standard output and standard error, in order.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

struct ProgramRun {
  int status = -1;     // the exit status; -1 when it did not exit normally
  std::string output;  // standard output and standard error together
};

// Runs `command` through the shell, from `folder` when one is given. A
// redirection inside `command` (such as "2>errors.txt") still applies to it.
inline ProgramRun RunProgram(const std::string& command, const std::string& folder = "") {
  // Test programs run in parallel: each run gets an output file of its own.
  static int runs = 0;
  const std::string out = ::testing::TempDir() + "kavlan_run_" + std::to_string(::getpid()) +
                          "_" + std::to_string(runs++) + ".txt";
  std::string line = "(";
  if (!folder.empty()) line += "cd '" + folder + "' && ";
  line += command + ") >'" + out + "' 2>&1";
  const int raw = std::system(line.c_str());
  ProgramRun run;
  run.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream file(out, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  run.output = text.str();
  std::remove(out.c_str());
  return run;
}

}  // namespace test_support
