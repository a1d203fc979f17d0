/*
 * Saves files by writing a temporary neighbour and renaming it over the target, so a reader sees
 * either the old content or the new. Reads are bounded by size and limited to regular files,
 * except in readFile. Damaged files can be moved or copied to a free numbered name, and a folder
 * can be locked against a second process. Failed and finished writes are counted in one
 * mutex-guarded record, and a refusal reason, once set, stops writes and set-asides alike.
 */
#include "tc/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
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
// Both change only writeFileAtomic: the first ends a save after that many bytes, the second makes
// a completed write report this errno.
std::optional<size_t> gCrashAfter;
std::optional<int> gWriteError;

std::mutex gRecordMutex;
WriteRecord gRecord;
std::string gWritesRefused;

// Returns false in every case, so a caller can log, count and leave in one return statement.
// Logging comes before the lock, which keeps the mutex out of the logger.
bool failed(std::string why) {
  logError(why);
  std::lock_guard lock(gRecordMutex);
  ++gRecord.failures;
  gRecord.lastFailure = std::move(why);
  return false;
}

// write() may take fewer bytes than asked, so the rest is offered again. On false, errno still
// tells the caller why.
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

// A rename is durable only once its directory is synced too. Errors are ignored because the new
// file is already in place by then.
void syncDir(const fs::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}
// "<name>.tmp<pid>-<n>": a temporary file of ours for `name`; the pid that wrote it in `pid`.
bool isOurTemporary(const std::string& file, const std::string& name, long& pid) {
  // For the name "a.json", the file "a.json.tmp412-3" matches with pid 412, while "a.json.tmp412"
  // fails for want of a dash.
  const std::string prefix = name + ".tmp";
  if (file.size() <= prefix.size() || file.compare(0, prefix.size(), prefix) != 0) return false;
  size_t dash = file.find('-', prefix.size());
  auto digits = [](std::string_view t) {
    // At most 18 digits, so std::stol can not overflow a 64-bit long.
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
    // The first caller for a path claims the sweep; the lock is released before the slower
    // directory scan.
    if (!swept.insert(path).second) return;
  }
  std::error_code ec;
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string name = path.filename().string();
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    long pid = 0;
    if (!isOurTemporary(it->path().filename().string(), name, pid)) continue;
    // Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone proves it
    // gone: EPERM means it lives under another user, so its file stays. Pid 0 must be ruled out
    // before the call, since kill would take it as our own process group.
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

void refuseWrites(std::string reason) { gWritesRefused = std::move(reason); }
const std::string& writesRefused() { return gWritesRefused; }

bool writeFileAtomic(const fs::path& path, std::string_view bytes, unsigned mode) {
  // Tested before the disk is touched, so a refused write leaves neither a folder nor a temporary.
  if (!gWritesRefused.empty()) return failed("Can not write " + path.string() + ": " + gWritesRefused);
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  removeStaleTemporaries(path);
  // The counter keeps two threads saving the same file on separate temporaries. The name has to
  // keep the form isOurTemporary parses, or leftovers would never be swept.
  static std::atomic<unsigned> counter{0};
  fs::path tmp = path;
  tmp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  // A stale temporary of a crashed run would keep its old permissions: start from none.
  ::unlink(tmp.c_str());
  // The rename carries this file's permissions along, so the target ends up with `mode` less the
  // umask, whatever the old file had.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return failed("Can not write " + path.string() + ": " + std::strerror(errno));
  if (gCrashAfter) {
    // Simulated crash: part of the data reaches the temporary file, the rename never happens.
    writeAll(fd, bytes.data(), std::min(*gCrashAfter, bytes.size()));
    ::close(fd);
    return failed("Can not write " + path.string() + ": the program stopped in the middle of the save");
  }
  // The data must reach the disk before the rename; otherwise a power cut could leave the real
  // name pointing at incomplete content.
  bool ok = writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && gWriteError) {
    ok = false;
    errno = *gWriteError;
  }
  if (!ok) {
    // Saved first because removing the temporary may change errno.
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

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  // An empty file sets the fail bit on `ss`, not on `in`, so it comes back as an empty string
  // rather than nullopt.
  if (in.bad()) return std::nullopt;
  return ss.str();
}

namespace {
// Opened without blocking so a FIFO can not hang us; the type is judged on the open file.
DataFile readBounded(const fs::path& path, size_t maxBytes) {
  DataFile out;
  auto fail = [&](std::string why) {
    out.state = DataFile::State::Unusable;
    out.why = std::move(why);
    out.bytes.clear();
    return out;
  };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    struct stat link {};
    // A dangling link also gives ENOENT, but lstat finds the link itself, so it counts as Unusable
    // and not as Missing.
    if (errno == ENOENT && ::lstat(path.c_str(), &link) != 0) return out;  // Missing
    return fail(std::string("can not read the file: ") + std::strerror(errno));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail("not a regular file");
  }
  // A file of exactly maxBytes passes; one byte more is refused before anything is read.
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
    ::close(fd);
    return fail("larger than " + std::to_string(maxBytes) + " bytes");
  }
  char buf[65536];
  while (true) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return fail("can not read the file");
    }
    if (n == 0) break;
    out.bytes.append(buf, static_cast<size_t>(n));
    if (out.bytes.size() > maxBytes) {  // it grew while we read
      ::close(fd);
      return fail("larger than " + std::to_string(maxBytes) + " bytes");
    }
  }
  ::close(fd);
  out.state = DataFile::State::Read;
  return out;
}
}  // namespace

DataFile readDataFile(const fs::path& path, size_t maxBytes) { return readBounded(path, maxBytes); }

std::optional<std::string> readRegularFile(const fs::path& path, size_t maxBytes, std::string* why) {
  DataFile f = readBounded(path, maxBytes);
  if (f.state == DataFile::State::Read) return std::move(f.bytes);
  // A missing file carries no reason of its own, so it gets a general one. `why` is left untouched
  // on success.
  if (why) *why = f.state == DataFile::State::Missing ? "can not read the file" : f.why;
  return std::nullopt;
}

namespace {
// The first free "<name>.broken-<n>".
std::optional<fs::path> freeAsideName(const fs::path& path) {
  std::error_code ec;
  for (int n = 1; n < 1000; ++n) {
    fs::path aside = path;
    aside += ".broken-" + std::to_string(n);
    // symlink_status does not follow links, so a dangling link still counts as a taken name.
    if (!fs::exists(fs::symlink_status(aside, ec))) return aside;
  }
  return std::nullopt;
}
}  // namespace

std::optional<fs::path> keepAside(const fs::path& path) {
  if (!gWritesRefused.empty()) return std::nullopt;
  auto aside = freeAsideName(path);
  if (!aside) return std::nullopt;
  std::error_code ec;
  // The name itself moves: a link to a device stays a link, a FIFO is never opened.
  fs::rename(path, *aside, ec);
  if (ec) return std::nullopt;
  return aside;
}

// Unlike keepAside, this leaves the original in place and copies its content, readable by the
// owner only. The copy goes through writeFileAtomic and so shows in the write record.
std::optional<fs::path> copyAside(const fs::path& path) {
  if (!gWritesRefused.empty()) return std::nullopt;
  DataFile f = readBounded(path, kMaxDataFileBytes);
  if (f.state != DataFile::State::Read) return std::nullopt;
  auto aside = freeAsideName(path);
  if (!aside || !writeFileAtomic(*aside, f.bytes, 0600)) return std::nullopt;
  return aside;
}

FolderLock::FolderLock(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  const fs::path file = dir / kFileName;
  // O_CLOEXEC keeps a program started from here from inheriting the descriptor, and the lock with
  // it.
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd_ < 0) {
    why_ = "can not open " + file.string() + ": " + std::strerror(errno);
    return;
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    why_ = file.string() + " is not a regular file";
  } else if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    // EWOULDBLOCK means the lock is held through another open of the file; other errors are real
    // failures and leave busy_ false.
    busy_ = errno == EWOULDBLOCK;
    why_ = busy_ ? "another copy of the game is using " + dir.string()
                 : "can not lock " + file.string() + ": " + std::strerror(errno);
  } else {
    // Success keeps the descriptor open, as the lock lasts only as long as it does.
    return;
  }
  ::close(fd_);
  fd_ = -1;
}

FolderLock::~FolderLock() {
  // Closing drops the lock. The file stays behind harmlessly, since its existence alone locks
  // nothing.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace tc
