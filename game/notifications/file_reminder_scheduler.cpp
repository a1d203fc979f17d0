/*
 * Keeps reminders in a list sorted by id and writes the whole list to a JSON file after a change.
 * Loading is all or nothing: one bad entry empties the list and has the file set aside. It
 * delivers nothing itself, and with an empty path it works in memory only.
 */
#include "file_reminder_scheduler.h"

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>

#include "tc/clock.h"
#include "tc/files.h"
#include "tc/json.h"
#include "tc/log.h"

namespace reminders {

FileReminderScheduler::FileReminderScheduler(std::filesystem::path file) : file_(std::move(file)) {
  if (file_.empty()) return;
  const tc::DataFile f = tc::readDataFile(file_);
  if (f.state == tc::DataFile::State::Missing) return;
  std::string why = f.why;
  // A file that could not be read leaves j null, which fails the array check below and keeps the
  // reader's own reason.
  const nlohmann::json j = f.state == tc::DataFile::State::Read ? tc::parseJson(f.bytes, &why) : nlohmann::json();
  bool good = j.is_array();
  if (!good && why.empty()) why = "not a list";
  // Each field of its type and range: an id an int holds, a due time the clock can read.
  auto whole = [](const nlohmann::json& r, const char* key, int64_t lo, int64_t hi) {
    if (!r.contains(key) || !r[key].is_number_integer()) return false;
    // Compared as unsigned, because a value above the int64_t range would not survive the signed
    // read. The lower bound needs no test here, as both callers pass one of 0 or less. An id of
    // 3000000000 fails against INT_MAX.
    if (r[key].is_number_unsigned()) return r[key].get<uint64_t>() <= static_cast<uint64_t>(hi);
    return r[key].get<int64_t>() >= lo && r[key].get<int64_t>() <= hi;
  };
  auto text = [](const nlohmann::json& r, const char* key) { return r.contains(key) && r[key].is_string(); };
  if (good) {
    for (const auto& r : j) {
      if (!r.is_object() || !whole(r, "id", INT_MIN, INT_MAX) || !whole(r, "due", 0, tc::WallClock::kMaxUnixMs) ||
          !text(r, "title") || !text(r, "text")) {
        good = false;
        why = "an entry that is not a reminder: " + tc::textExcerpt(r.dump(), 60);
        break;
      }
      list_.push_back(
          {r["id"].get<int>(), r["due"].get<int64_t>(), r["title"].get<std::string>(), r["text"].get<std::string>()});
    }
  }
  if (!good) {
    // Kept aside, never overwritten; the next start writes a whole schedule again.
    const auto aside = tc::keepAside(file_);
    tc::logWarning("Reminders: " + file_.string() + " is not a reminder list (" + why + "); kept as " +
                   (aside ? aside->string() : std::string("it was")) + ", starting an empty one");
    // Entries before the bad one are already in the list and must go too.
    list_.clear();
  }
  std::sort(list_.begin(), list_.end(), [](const Reminder& a, const Reminder& b) { return a.id < b.id; });
}

void FileReminderScheduler::schedule(const Reminder& reminder) {
  // Removing the old entry first keeps ids unique, so scheduling again replaces.
  std::erase_if(list_, [&](const Reminder& r) { return r.id == reminder.id; });
  list_.push_back(reminder);
  std::sort(list_.begin(), list_.end(), [](const Reminder& a, const Reminder& b) { return a.id < b.id; });
  save();
}

void FileReminderScheduler::cancel(int id) {
  // Cancelling an unknown id does not touch the disk.
  if (std::erase_if(list_, [&](const Reminder& r) { return r.id == id; }) > 0) save();
}

void FileReminderScheduler::save() const {
  if (file_.empty()) return;
  nlohmann::json j = nlohmann::json::array();
  for (const Reminder& r : list_)
    j.push_back({{"id", r.id}, {"due", r.dueUnixMs}, {"title", r.title}, {"text", r.text}});
  if (!tc::writeFileAtomic(file_, j.dump(1))) tc::logWarning("Reminders: could not write " + file_.string());
}

}  // namespace reminders
