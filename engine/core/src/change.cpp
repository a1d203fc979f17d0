/*
 * Saves the files of several stores as one change: their contents go first into a single record in
 * the data folder, then into the files, and the record is removed once every file is written.
 * While a Change is open, saveStore only queues the store, and the outermost Change hands the
 * queue to writeTogether when it commits or is destroyed. After a failure the stores stay bound in
 * gBound, and the next joint write takes them along. finishInterruptedChange applies a record that
 * an earlier run left behind.
 */
#include "tc/change.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "tc/base64.h"
#include "tc/files.h"
#include "tc/json.h"
#include "tc/log.h"

namespace tc {
namespace fs = std::filesystem;

namespace {

// The record holds whole files (the data file, the settings, the account): room for a few.
constexpr size_t kMaxRecordBytes = 8 * kMaxDataFileBytes;

// Main thread only, as every store is.
int gDepth = 0;
std::string gWhat;
// Stores saved while a change is open, each once. The pointers are not owned, so a store must be
// taken out before it dies.
std::vector<SavedStore*> gWaiting;

// A change that could not be written whole: the stores it binds, and the last content of those
// that went away since.
struct Bound {
  std::string what;
  std::vector<SavedStore*> stores;
  std::vector<FileContent> orphans;
  bool empty() const { return stores.empty() && orphans.empty(); }
};
Bound gBound;

bool contains(const std::vector<SavedStore*>& list, const SavedStore* s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

void addOnce(std::vector<SavedStore*>& list, SavedStore* s) {
  if (!contains(list, s)) list.push_back(s);
}

// Names read from a record are joined to the data folder, so anything that could lead out of it is
// refused. The record's own name is refused too, as applying it would overwrite the record in use.
bool plainName(const std::string& name) {
  return !name.empty() && name.size() <= 255 && name != "." && name != ".." && name != kPendingChangeFile &&
         name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

// A removed name is lasting only once its folder is flushed. This is best effort: a failure is not
// reported.
void syncDir(const fs::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

bool writeContent(const FileContent& c) {
  if (c.bytes) return writeFileAtomic(c.path, *c.bytes, c.mode);
  std::error_code ec;
  // Removing a file that is already gone sets no error, so a record can be applied twice.
  fs::remove(c.path, ec);
  if (ec) {
    logError("Can not remove " + c.path.string() + ": " + ec.message());
    return false;
  }
  syncDir(c.path.parent_path());
  return true;
}

std::string recordText(const std::string& what, const std::vector<FileContent>& files) {
  nlohmann::ordered_json j;
  j["change"] = what;
  j["files"] = nlohmann::ordered_json::array();
  for (const FileContent& c : files) {
    nlohmann::ordered_json f;
    f["name"] = c.path.filename().string();
    if (c.bytes) {
      f["mode"] = c.mode;
      // Base64, because a JSON string must be UTF-8 and a file may hold any bytes. The mode above
      // is written in decimal: 0644 appears as 420.
      f["data"] = base64Encode(*c.bytes);
    } else {
      f["remove"] = true;
    }
    j["files"].push_back(std::move(f));
  }
  return j.dump();
}

void removeRecord(const fs::path& dir) {
  std::error_code ec;
  if (fs::remove(dir / kPendingChangeFile, ec)) syncDir(dir);
}

// Writes the stores' files together. A change still bound from before always comes along, as
// the record on disk is one for the folder.
bool writeTogether(const std::string& what, std::vector<SavedStore*> stores) {
  std::vector<FileContent> files;
  std::vector<SavedStore*> owners;  // null for an orphan
  auto add = [&](FileContent c, SavedStore* owner) {
    for (size_t i = 0; i < files.size(); ++i)
      if (files[i].path == c.path) {  // the same file twice: the newest content wins
        files[i] = std::move(c);
        if (owner) owners[i] = owner;
        return;
      }
    files.push_back(std::move(c));
    owners.push_back(owner);
  };
  const bool alone = stores.size() == 1 && gBound.empty();
  if (!alone) {
    // Orphans go in before the stores, so a living store's content replaces what a departed store
    // left for the same path.
    for (const FileContent& c : gBound.orphans) add(c, nullptr);
    for (SavedStore* s : gBound.stores) addOnce(stores, s);
  }
  for (SavedStore* s : stores) add(s->currentContent(), s);
  if (files.empty()) return true;

  const fs::path dir = files.front().path.parent_path();
  bool ok = true;
  std::vector<bool> written(files.size(), false);
  if (!alone) {
    for (size_t i = 1; i < files.size(); ++i)
      if (files[i].path.parent_path() != dir)
        logWarning("A change writes " + files[i].path.string() + " outside " + dir.string() + "; not with the others");
    // The record must be written before the first file changes. If it fails, no file is touched
    // and every owner is told false.
    ok = writeFileAtomic(dir / kPendingChangeFile, recordText(what, files), 0600);
  }
  if (ok) {
    for (size_t i = 0; i < files.size(); ++i) {
      written[i] = writeContent(files[i]);
      ok = ok && written[i];
    }
  }
  // Each owner hears about its own file: if the second of three fails, they get true, false, true,
  // yet all three are bound below.
  for (size_t i = 0; i < files.size(); ++i)
    if (owners[i]) owners[i]->contentWritten(written[i]);
  if (ok) {
    if (!alone) removeRecord(dir);
    gBound = {};
    return true;
  }
  if (alone) return false;  // one file: the old one is whole, nothing to bind
  // On disk, the record (if it got there) still holds all of it; in memory the stores stay
  // bound until a save writes them whole.
  Bound bound{what, {}, {}};
  // Files that were written are bound as well: the record still holds them, and a later save of
  // one alone would be undone when that record is applied at the next start.
  for (size_t i = 0; i < files.size(); ++i) {
    if (owners[i])
      bound.stores.push_back(owners[i]);
    else
      bound.orphans.push_back(files[i]);
  }
  gBound = std::move(bound);
  logWarning("The change \"" + what + "\" is not on disk yet; its files are written together at the next save");
  return false;
}

}  // namespace

// Copies the content while the store can still give it, so a joint write can include it after the
// store is gone.
void SavedStore::leavingStore() {
  if (contains(gWaiting, this) || contains(gBound.stores, this)) {
    gBound.orphans.push_back(currentContent());
    if (gBound.what.empty()) gBound.what = gWhat;
  }
  std::erase(gWaiting, this);
  std::erase(gBound.stores, this);
}

// Only drops the pointers; pending content survives only if leavingStore ran before.
SavedStore::~SavedStore() {
  std::erase(gWaiting, this);
  std::erase(gBound.stores, this);
}

// Inside a change, true means queued, not written. The content is read at commit, so later edits
// are included and repeated saves cost one write.
bool saveStore(SavedStore& store) {
  if (gDepth > 0) {
    addOnce(gWaiting, &store);
    return true;
  }
  if (contains(gBound.stores, &store)) return writeTogether(gBound.what, {&store});
  const bool ok = writeContent(store.currentContent());
  store.contentWritten(ok);
  return ok;
}

Change::Change(std::string what) {
  // Only the Change that finds depth 0 is outermost; a nested one loses its name, and its commit
  // does nothing.
  outermost_ = gDepth++ == 0;
  if (outermost_) gWhat = std::move(what);
}

Change::~Change() {
  // Also writes stores saved after an explicit commit. The result is dropped here, so a caller who
  // needs it calls commit itself.
  if (outermost_ && (!committed_ || !gWaiting.empty())) commit();
  --gDepth;
}

bool Change::commit() {
  if (!outermost_) return true;
  committed_ = true;
  std::vector<SavedStore*> stores = std::exchange(gWaiting, {});
  if (stores.empty()) return true;
  return writeTogether(gWhat, std::move(stores));
}

bool changeOpen() { return gDepth > 0; }

std::string finishInterruptedChange(const fs::path& dataDir) {
  if (dataDir.empty() || !writesRefused().empty()) return "";
  const fs::path path = dataDir / kPendingChangeFile;
  DataFile f = readDataFile(path, kMaxRecordBytes);
  if (f.state == DataFile::State::Missing) return "";

  std::string problem = f.why;
  std::string what;
  std::vector<FileContent> files;
  if (f.state == DataFile::State::Read) {
    std::string why;
    const nlohmann::json j = parseJson(f.bytes, &why);
    if (j.is_discarded()) {
      problem = why;
    } else if (!j.is_object() || !j.contains("files") || !j["files"].is_array()) {
      problem = "no list of files";
    } else {
      if (j.contains("change") && j["change"].is_string()) what = j["change"].get<std::string>();
      // Every entry is checked before any file is written, so one bad entry means nothing is
      // applied.
      for (const auto& e : j["files"]) {
        const bool named = e.is_object() && e.contains("name") && e["name"].is_string();
        const std::string name = named ? e["name"].get<std::string>() : "";
        if (!named || !plainName(name)) {
          problem = "a file without a plain name";
          break;
        }
        FileContent c{dataDir / name, std::nullopt, 0644};
        if (e.contains("remove")) {
          if (!e["remove"].is_boolean() || !e["remove"].get<bool>() || e.contains("data")) {
            problem = "\"" + name + "\" is neither removed nor written";
            break;
          }
        } else {
          // Only permission bits pass: 420 (0644) is accepted, 512 (01000) is not.
          const bool hasMode =
              e.contains("mode") && e["mode"].is_number_unsigned() && e["mode"].get<uint64_t>() <= 0777;
          std::optional<std::string> bytes;
          if (e.contains("data") && e["data"].is_string()) bytes = base64Decode(e["data"].get<std::string>());
          if (!hasMode || !bytes) {
            problem = "\"" + name + "\" has no mode or no data";
            break;
          }
          c.bytes = std::move(bytes);
          c.mode = static_cast<unsigned>(e["mode"].get<uint64_t>());
        }
        files.push_back(std::move(c));
      }
      if (problem.empty() && files.empty()) problem = "no files";
    }
  }
  if (f.state != DataFile::State::Read || !problem.empty()) {
    const auto aside = keepAside(path);
    std::string said = "The record of an unfinished change (" + path.string() + ") is damaged (" + problem +
                       "); kept as " + (aside ? aside->string() : std::string("it was")) + ", nothing applied";
    logError(said);
    return said;
  }
  bool ok = true;
  std::string names;
  for (const FileContent& c : files) {
    // The write stands before "&& ok" so that the remaining files are still tried after one fails.
    ok = writeContent(c) && ok;
    names += (names.empty() ? "" : ", ") + c.path.filename().string();
  }
  if (ok) removeRecord(dataDir);
  std::string said = "Finished the change \"" + what + "\" that the last run left unwritten (" + names + ")" +
                     (ok ? "" : "; not all of it could be written, the record stays for the next start");
  (ok ? logLine(said) : logError(said));
  return said;
}

}  // namespace tc
