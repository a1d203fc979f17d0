/*
 * Forks and execs a program with its standard output on a pipe that the parent reads through a
 * stdio stream. The constructor starts it, both read methods consume that one stream, and wait()
 * collects the status and forgets the pid, which is how signal() and the destructor know there is
 * no child left to kill.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace tc::server::test {

ChildProcess::ChildProcess(std::vector<std::string> argv, ChildOptions options) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(fds[1], 1);
    if (options.stderrTo == ChildOptions::Stderr::Merge) ::dup2(fds[1], 2);
    if (options.stderrTo == ChildOptions::Stderr::Discard) {
      int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) ::dup2(null, 2);
    }
    // Applied after the stderrTo choice, so a file wins over Merge and Discard, and before chdir,
    // so a relative name starts from the test's own folder.
    if (!options.stderrFile.empty()) {
      int file = ::open(options.stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (file >= 0) ::dup2(file, 2);
    }
    ::close(fds[0]);
    ::close(fds[1]);
    if (!options.cwd.empty() && ::chdir(options.cwd.c_str()) != 0) ::_exit(126);
    for (auto& e : options.env) ::putenv(e.data());
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  // With the parent's write end closed, a read meets end of file once no process holds the child's
  // end any more.
  out_ = ::fdopen(fds[0], "r");
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    wait();
  }
  if (out_) std::fclose(out_);
}

// The newline stays in the result, and a line over 511 bytes comes back in pieces over several
// calls.
std::string ChildProcess::readLine() {
  char buf[512];
  return std::fgets(buf, sizeof buf, out_) ? std::string(buf) : std::string();
}

std::string ChildProcess::readAll() {
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, out_)) > 0) text.append(buf, n);
  return text;
}

void ChildProcess::signal(int sig) {
  if (pid_ > 0) ::kill(pid_, sig);
}

int ChildProcess::wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // A reaped pid can be given to another process, so it must not be signalled again.
  pid_ = -1;
  // A child ended by SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace tc::server::test
