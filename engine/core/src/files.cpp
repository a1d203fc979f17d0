/*
 * Writes files so that a reader finds either the old content or the new one, and reads files back
 * whole. A save fills a temporary file beside the target, syncs it, renames it over the target,
 * then syncs the directory. Its outcome is counted in a mutex-guarded record, failures passing
 * through one helper that also logs them. Reads report trouble by returning nothing.
 */
#include "tc/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include "tc/log.h"

namespace tc {
namespace fs = std::filesystem;

namespace {
std::optional<size_t> gCrashAfter;
std::optional<int> gWriteError;

std::mutex gRecordMutex;
WriteRecord gRecord;

// Logs before taking the record lock, so a log sink may call writeRecord() without deadlocking.
// The constant false lets callers end with "return failed(...)".
bool failed(std::string why) {
  logError(why);
  std::lock_guard lock(gRecordMutex);
  ++gRecord.failures;
  gRecord.lastFailure = std::move(why);
  return false;
}

// write() may take only part of the data: of 10 bytes it may accept 6, and the next round offers
// the remaining 4. A call interrupted by a signal is repeated.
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

// A rename survives a power cut only once the directory holding the name is synced too. Errors are
// ignored because the new file is already in place.
void syncDir(const fs::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}
// "<name>.tmp<pid>-<n>": a temporary file of ours for `name`; the pid that wrote it in `pid`.
bool isOurTemporary(const std::string& file, const std::string& name, long& pid) {
  // For the name "a.json", "a.json.tmp812-3" matches with pid 812, while "a.json.tmp812" has no
  // dash and is refused.
  const std::string prefix = name + ".tmp";
  if (file.size() <= prefix.size() || file.compare(0, prefix.size(), prefix) != 0) return false;
  size_t dash = file.find('-', prefix.size());
  auto digits = [](std::string_view t) {
    // At most 18 digits fit a 64-bit long, so stol below does not throw there.
    return !t.empty() && t.size() < 19 && t.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (dash == std::string::npos) return false;
  std::string_view pidText = std::string_view(file).substr(prefix.size(), dash - prefix.size());
  if (!digits(pidText) || !digits(std::string_view(file).substr(dash + 1))) return false;
  pid = std::stol(std::string(pidText));
  return true;
}

// A save cut short by a crash leaves its temporary file behind. Once per file and process, the
// ones whose writer is gone are removed; a live writer's (another thread's, another copy of the
// program's) are left alone.
void removeStaleTemporaries(const fs::path& path) {
  static std::mutex mutex;
  static std::set<fs::path> swept;
  {
    std::lock_guard lock(mutex);
    // The path is marked before the sweep, so the lock is not held during the directory walk.
    if (!swept.insert(path).second) return;
  }
  std::error_code ec;
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string name = path.filename().string();
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    long pid = 0;
    if (!isOurTemporary(it->path().filename().string(), name, pid)) continue;
    // Signal 0 only asks whether the process exists. ESRCH alone proves it is gone; a permission
    // error means it lives under another user. Pid 0 would address our own process group, so it is
    // ruled out before the call.
    if (pid == ::getpid() || pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code removeError;
    if (it->is_regular_file(removeError)) fs::remove(it->path(), removeError);
  }
}
}  // namespace

void setAtomicWriteCrashAfter(std::optional<size_t> bytes) { gCrashAfter = bytes; }
void setAtomicWriteError(std::optional<int> error) { gWriteError = error; }

WriteRecord writeRecord() {
  std::lock_guard lock(gRecordMutex);
  return gRecord;
}

bool writeFileAtomic(const fs::path& path, std::string_view bytes, unsigned mode) {
  std::error_code ec;
  // An error here is not checked: the open below then fails and reports it.
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  removeStaleTemporaries(path);
  static std::atomic<unsigned> counter{0};
  // The temporary shares the target's directory because rename() can not cross file systems.
  fs::path tmp = path;
  // The pid separates processes and the counter separates saves within one, so parallel saves do
  // not share a temporary.
  tmp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  // A stale temporary of a crashed run would keep its old permissions: start from none.
  ::unlink(tmp.c_str());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return failed("Can not write " + path.string() + ": " + std::strerror(errno));
  if (gCrashAfter) {
    // Simulated crash: part of the data reaches the temporary file, the rename never happens.
    writeAll(fd, bytes.data(), std::min(*gCrashAfter, bytes.size()));
    ::close(fd);
    return failed("Can not write " + path.string() + ": the program stopped in the middle of the save");
  }
  // Synced before the rename; otherwise a crash could leave the final name on data that had not
  // reached the disk.
  bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  // close() stands first so that it runs even when the write failed.
  ok = (::close(fd) == 0) && ok;
  if (ok && gWriteError) {
    ok = false;
    errno = *gWriteError;
  }
  if (!ok) {
    // Saved at once, since removing the temporary may change errno.
    const int error = errno;
    fs::remove(tmp, ec);
    return failed("Can not write " + path.string() + ": " + std::strerror(error));
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    fs::remove(tmp, ec);
    return failed("Can not replace " + path.string() + ": " + std::strerror(error));
  }
  syncDir(path.parent_path());
  std::lock_guard lock(gRecordMutex);
  ++gRecord.successes;
  return true;
}

// An empty file gives an empty string, not nullopt: copying nothing sets the fail bit of the
// string stream, while the check looks at the file stream.
std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

// The limit is inclusive: with maxBytes 100, a file of 100 bytes is returned and one of 101 is
// refused. The reason goes to `why` only on failure, and `why` may be null.
std::optional<std::string> readRegularFile(const fs::path& path, size_t maxBytes, std::string* why) {
  auto fail = [&](std::string text) -> std::optional<std::string> {
    if (why) *why = std::move(text);
    return std::nullopt;
  };
  // Opened without blocking so a FIFO can not hang us; the type is judged on the open file.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail("can not read the file");
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    return fail("larger than " + std::to_string(maxBytes) + " bytes");
  }
  std::string text;
  char buf[65536];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return fail("can not read the file");
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    if (text.size() > maxBytes) {  // it grew while we read
      ::close(fd);
      return fail("larger than " + std::to_string(maxBytes) + " bytes");
    }
  }
  ::close(fd);
  return text;
}

// Takes the first free suffix from 1 to 999: if "x.broken-1" exists, "x" becomes "x.broken-2".
// Gives nullopt when the rename fails or all suffixes are taken.
std::optional<fs::path> keepAside(const fs::path& path) {
  std::error_code ec;
  for (int n = 1; n < 1000; ++n) {
    fs::path aside = path;
    aside += ".broken-" + std::to_string(n);
    // rename() would silently replace an earlier copy, so taken names are skipped.
    if (fs::exists(aside, ec)) continue;
    fs::rename(path, aside, ec);
    if (ec) return std::nullopt;
    return aside;
  }
  return std::nullopt;
}

}  // namespace tc
