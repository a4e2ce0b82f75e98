/*
 * Finds programs on PATH and runs one child process through posix_spawnp, optionally feeding its
 * standard input through a pipe. Start creates the pipe and spawns the child, Write pushes bytes
 * until the child stops reading, and Wait closes the input first so the child sees end of file,
 * then reaps it and turns its status into a message. pid_ and input_ are the shared state, and
 * Start refuses while a child is still running.
 */
#include "platform/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace platform {
namespace {

// True only for a regular file this process may execute; a directory with its execute bit set
// fails S_ISREG.
bool IsExecutableFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::string DefaultPath() {
  // The size confstr returns counts the terminating null, and zero means there is no value, so the
  // fallback is used.
  const size_t size = ::confstr(_CS_PATH, nullptr, 0);
  if (size == 0) return "/bin:/usr/bin";
  std::string path(size, '\0');
  ::confstr(_CS_PATH, path.data(), size);
  // Drops the terminating null that confstr wrote: a size of 14 for a 13-character path leaves 13
  // characters.
  path.resize(size - 1);
  return path;
}

}  // namespace

bool FindOnPath(const std::string& name, std::string* found) {
  if (name.empty()) return false;
  // A name containing a slash is checked as given and never searched for, as posix_spawnp treats
  // it.
  if (name.find('/') != std::string::npos) {
    if (!IsExecutableFile(name)) return false;
    if (found != nullptr) *found = name;
    return true;
  }
  const char* env = std::getenv("PATH");
  const std::string path = env != nullptr ? env : DefaultPath();
  size_t start = 0;
  // Using <= lets a trailing colon give one last empty entry: for PATH "/bin:", start reaches 5,
  // the size, that entry becomes ".", and start 6 ends the loop.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + name;
    if (IsExecutableFile(candidate)) {
      if (found != nullptr) *found = candidate;
      return true;
    }
    start = end + 1;
  }
  return false;
}

ChildProcess::~ChildProcess() {
  if (Running()) {
    std::string ignored;
    // Wait closes the pipe before reaping, so a child that reads to the end of its input can
    // finish instead of blocking the destructor forever.
    Wait(&ignored);
  }
}

bool ChildProcess::Start(const std::vector<std::string>& argv, bool pipe_input,
                         std::string* error) {
  if (Running() || argv.empty()) {
    *error = "nothing to start";
    return false;
  }
  int pipe_fds[2] = {-1, -1};
  if (pipe_input) {
    // O_CLOEXEC keeps the write end out of the child; if the child held it, its own input would
    // never reach end of file.
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
      *error = std::string("cannot make a pipe: ") + std::strerror(errno);
      return false;
    }
    // A child that stops reading must show up as a failed write here, not
    // end this process.
    ::signal(SIGPIPE, SIG_IGN);
  }

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // dup2 onto 0 drops close-on-exec there; every other descriptor of the
  // pipe stays ours.
  if (pipe_input) posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Files this process has open (log, sound track) are none of the child's.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
  // The child gets the usual SIGPIPE behaviour back.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  // The pointers point into argv's strings, which stay alive for the whole spawn call.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawnp returns an error number instead of setting errno, hence strerror(result) below.
  const int result = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // From here on the read end lives only in the child as descriptor 0, so a child that exits makes
  // later writes fail.
  if (pipe_input) ::close(pipe_fds[0]);
  if (result != 0) {
    if (pipe_input) ::close(pipe_fds[1]);
    *error = "cannot start " + argv[0] + ": " + std::strerror(result);
    return false;
  }
  pid_ = pid;
  input_ = pipe_input ? pipe_fds[1] : -1;
  return true;
}

bool ChildProcess::Write(const void* data, size_t size) {
  if (input_ < 0) return false;
  const char* at = static_cast<const char*>(data);
  while (size > 0) {
    // write may take fewer bytes than asked for, and the loop resumes right after what it took.
    const ssize_t written = ::write(input_, at, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      // With SIGPIPE ignored, a child that closed its input shows up as an error here; closing
      // input_ makes every later Write return false at once.
      CloseInput();
      return false;
    }
    at += written;
    size -= size_t(written);
  }
  return true;
}

void ChildProcess::CloseInput() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

bool ChildProcess::Wait(std::string* error) {
  CloseInput();
  if (!Running()) {
    *error = "was not running";
    return false;
  }
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(pid_, &status, 0);
  } while (waited < 0 && errno == EINTR);
  // pid_ is cleared before the result is checked, so the child counts as not running even when
  // waitpid failed.
  pid_ = -1;
  if (waited < 0) {
    *error = std::string("could not be waited for: ") + std::strerror(errno);
    return false;
  }
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 0) return true;
    *error = "exited with status " + std::to_string(WEXITSTATUS(status));
  } else if (WIFSIGNALED(status)) {
    *error = "was ended by signal " + std::to_string(WTERMSIG(status));
  } else {
    *error = "ended abnormally";
  }
  return false;
}

}  // namespace platform
