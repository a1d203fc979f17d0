#pragma once
// File helpers. Every save goes through writeFileAtomic: the previous file stays whole
// until the new one is complete on disk.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tc {

// Writes to a temporary file beside `path`, flushes it to disk, then renames it over `path`.
// Returns false (and logs why) on any failure; the old file is untouched then.
// `mode` is the new file's permissions from the moment it exists (0600 for secrets).
bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes, unsigned mode = 0644);
// For files we ship (levels, sounds): read whole. Files of the player's folder go through
// readDataFile instead.
std::optional<std::string> readFile(const std::filesystem::path& path);
// For files named from outside (a driver's "load", a level's tileset): only a regular file of at
// most `maxBytes`, so a device or a huge file is refused at once. `why` says why not.
std::optional<std::string> readRegularFile(const std::filesystem::path& path, size_t maxBytes,
                                           std::string* why = nullptr);
// Moves a file that could not be read aside ("<name>.broken-<n>") so it is never overwritten.
// Nothing is moved (and nothing is answered) while writes are refused.
std::optional<std::filesystem::path> keepAside(const std::filesystem::path& path);
// Keeps a copy aside under the same names, the file itself staying where it is.
std::optional<std::filesystem::path> copyAside(const std::filesystem::path& path);

// Every file of the player's data folder is at most this long; the game's own are a few kB.
inline constexpr size_t kMaxDataFileBytes = 1 << 20;

// A file of the player's data folder as the start found it. Only a regular file of at most
// `maxBytes` is read, opened without blocking: a FIFO, a device, a directory or a huge file in
// its place is Unusable at once (`why` says why), and the caller keeps it aside.
struct DataFile {
  enum class State { Missing, Read, Unusable };
  State state = State::Missing;
  std::string bytes;
  std::string why;
};
DataFile readDataFile(const std::filesystem::path& path, size_t maxBytes = kMaxDataFileBytes);

// While set, this process writes nothing to disk: every writeFileAtomic fails with `reason`
// and nothing is moved aside (a second copy of the game on a folder that another one uses).
// An empty reason allows writes again.
void refuseWrites(std::string reason);
const std::string& writesRefused();

// One game per data folder: the first start holds this lock for as long as it runs (the kernel
// lets go when the process ends, however it ends); a second start finds it taken.
class FolderLock {
 public:
  static constexpr const char* kFileName = "running.lock";
  // Tries once, never waits.
  explicit FolderLock(const std::filesystem::path& dir);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool held() const { return fd_ >= 0; }
  // Another process holds it (rather than the lock file being unusable).
  bool busy() const { return busy_; }
  // Why the lock is not held ("" when it is).
  const std::string& why() const { return why_; }

 private:
  int fd_ = -1;
  bool busy_ = false;
  std::string why_;
};

// Test hook: when set, writeFileAtomic stops after writing this many bytes of the temporary
// file and reports failure, as a crash in the middle of a save would.
void setAtomicWriteCrashAfter(std::optional<size_t> bytes);
// Test hook: when set, every writeFileAtomic fails with this errno (ENOSPC: a full disk) once
// its temporary file is written, and leaves the old file as it is.
void setAtomicWriteError(std::optional<int> error);

// The saves of this process that failed, so the game can tell the player and the driver can
// answer the command that saved: how many failed and how many succeeded so far, and why the
// latest failure failed ("Can not write PATH: REASON").
struct WriteRecord {
  uint64_t failures = 0;
  uint64_t successes = 0;
  std::string lastFailure;
};
WriteRecord writeRecord();

}  // namespace tc
