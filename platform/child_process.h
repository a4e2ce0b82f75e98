// Other programs run from the platform layer (the video encoder of --video).
// A program is always started from an argument vector, never through a
// shell, so no file name can change what runs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// Looks `name` up in the folders of PATH as the program starter does (an
// unset PATH means the system's default folders, an empty entry the current
// folder). True, with the full path in *found when given, when an executable
// file of that name is there.
bool FindOnPath(const std::string& name, std::string* found = nullptr);

// One child process, optionally fed through a pipe on its standard input.
// Its standard output and error are ours. Destroying a started child closes
// its input and waits for it.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Starts argv[0] (looked up on PATH) with argv as its arguments. False,
  // with the reason in *error, when it cannot be started.
  bool Start(const std::vector<std::string>& argv, bool pipe_input, std::string* error);

  // Writes all of data to the child's input. False once the child no longer
  // reads it (it ended or closed its input); nothing is written after that.
  bool Write(const void* data, size_t size);

  // Closes the child's input and waits for it to end. True when it exited
  // with status 0; otherwise false with how it ended in *error ("exited
  // with status 1", "was ended by signal 9").
  bool Wait(std::string* error);

  bool Running() const { return pid_ > 0; }

 private:
  void CloseInput();

  int pid_ = -1;
  int input_ = -1;  // write end of the child's standard input
};

}  // namespace platform
