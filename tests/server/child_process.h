#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tc::server::test {

struct ChildOptions {
  enum class Stderr { Keep, Merge, Discard };
  std::string cwd;               // empty: the test's own
  std::vector<std::string> env;  // "NAME=value" added to the test's environment
  Stderr stderrTo = Stderr::Keep;
  std::string stderrFile;  // when set: stderr appended to this file instead
};

// A program started by a test, its standard output read through a pipe.
// One still running when the object goes is killed.
class ChildProcess {
 public:
  explicit ChildProcess(std::vector<std::string> argv, ChildOptions options = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  std::string readLine();  // "" at the end of the output
  std::string readAll();
  void signal(int sig);
  pid_t pid() const { return pid_; }
  // The exit status, or 128 + the signal that ended it.
  int wait();

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

}  // namespace tc::server::test
