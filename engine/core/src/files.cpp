#include "tc/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tc/log.h"

namespace tc {
namespace fs = std::filesystem;

namespace {
std::optional<size_t> gCrashAfter;

bool writeAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

void syncDir(const fs::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}
}  // namespace

void setAtomicWriteCrashAfter(std::optional<size_t> bytes) { gCrashAfter = bytes; }

bool writeFileAtomic(const fs::path& path, std::string_view bytes, unsigned mode) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  static std::atomic<unsigned> counter{0};
  fs::path tmp = path;
  tmp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  // A stale temporary of a crashed run would keep its old permissions: start from none.
  ::unlink(tmp.c_str());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) {
    logError("Can not write " + path.string() + ": " + std::strerror(errno));
    return false;
  }
  if (gCrashAfter) {
    // Simulated crash: part of the data reaches the temporary file, the rename never happens.
    writeAll(fd, bytes.data(), std::min(*gCrashAfter, bytes.size()));
    ::close(fd);
    return false;
  }
  bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    logError("Can not write " + path.string() + ": " + std::strerror(errno));
    fs::remove(tmp, ec);
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    logError("Can not replace " + path.string() + ": " + std::strerror(errno));
    fs::remove(tmp, ec);
    return false;
  }
  syncDir(path.parent_path());
  return true;
}

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

std::optional<fs::path> keepAside(const fs::path& path) {
  std::error_code ec;
  for (int n = 1; n < 1000; ++n) {
    fs::path aside = path;
    aside += ".broken-" + std::to_string(n);
    if (fs::exists(aside, ec)) continue;
    fs::rename(path, aside, ec);
    if (ec) return std::nullopt;
    return aside;
  }
  return std::nullopt;
}

}  // namespace tc
