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
std::optional<std::string> readFile(const std::filesystem::path& path);
// For files named from outside (a driver's "load", a level's tileset): only a regular file of at
// most `maxBytes`, so a device or a huge file is refused at once. `why` says why not.
std::optional<std::string> readRegularFile(const std::filesystem::path& path, size_t maxBytes,
                                           std::string* why = nullptr);
// Moves a file that could not be read aside ("<name>.broken-<n>") so it is never overwritten.
std::optional<std::filesystem::path> keepAside(const std::filesystem::path& path);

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
