#pragma once
// One action, one change on disk. An action that changes values kept in more than one file
// (coins in the data file and the streak in the settings, say) opens a Change: every store that
// saves inside it waits, and when it ends the files are written together. First a record of all
// of them goes to disk ("pending-change.json"), then each file, then the record is removed. A
// crash at any moment leaves all of it or none of it: the next start finds the record and
// writes its files again, which changes nothing when they were already written.
//
//   {
//     tc::Change change("daily reward");
//     data.SavePlayerCoin(data.GetPlayerCoin() + 20);  // waits for the change
//     settings.setInt("dayLogin", 3);
//     settings.save();                                // waits too
//   }                                                 // both files written here, together
//
// A change that could not be written whole (a full disk) keeps its stores bound: the next save
// of any of them writes all of them together again, so a later save of one file never puts
// half of the change on disk.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tc {

// What a store holds now, as the file it keeps it in (no bytes: the file is to be removed).
struct FileContent {
  std::filesystem::path path;
  std::optional<std::string> bytes;
  unsigned mode = 0644;
};

// A store kept in one file that saves through saveStore.
class SavedStore {
 public:
  SavedStore() = default;
  SavedStore(const SavedStore&) = delete;
  SavedStore& operator=(const SavedStore&) = delete;
  // A store that goes away leaves its last content with a change still to be written.
  virtual ~SavedStore();
  virtual FileContent currentContent() const = 0;
  // Told after each write of its file: true once it is on disk.
  virtual void contentWritten(bool ok) = 0;

 protected:
  // For the destructor of a store: its content stays with a change not yet written.
  void leavingStore();
};

// A store's save: written at once, or with the others when the open change ends. False when it
// was written at once (alone or with the stores it is bound to) and that failed.
bool saveStore(SavedStore& store);

class Change {
 public:
  // A change opened inside another joins it: the outermost one writes.
  explicit Change(std::string what);
  ~Change();
  Change(const Change&) = delete;
  Change& operator=(const Change&) = delete;
  // Writes what waits now (the outermost change only); true when it is all on disk.
  bool commit();

 private:
  bool outermost_ = false;
  bool committed_ = false;
};

// True while a change is open.
bool changeOpen();

inline constexpr const char* kPendingChangeFile = "pending-change.json";

// The start, before any store of the folder loads: a change that a crash cut short is written
// out again from its record and the record removed. A record that is not ours (damaged) is kept
// aside and nothing is applied. Returns what was done, for the log ("" when nothing waited).
std::string finishInterruptedChange(const std::filesystem::path& dataDir);

}  // namespace tc
