/*
 * Holds the reminders as a list sorted by id and mirrors it to a JSON file. The constructor reads
 * the file once; after that the list in memory leads, and each change writes the whole list out
 * again. A reminder whose time has passed stays until it is cancelled or replaced.
 */
#include "file_reminder_scheduler.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "tc/files.h"
#include "tc/json.h"
#include "tc/log.h"

namespace reminders {

FileReminderScheduler::FileReminderScheduler(std::filesystem::path file) : file_(std::move(file)) {
  if (file_.empty()) return;
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  auto text = tc::readFile(file_);
  nlohmann::json j = text ? tc::parseJson(*text) : nlohmann::json();
  bool good = j.is_array();
  if (good) {
    for (const auto& r : j) {
      // A missing title or text yields a null here, which is not a string, so the entry fails. One
      // bad entry rejects the whole file.
      if (!r.is_object() || !r.contains("id") || !r["id"].is_number_integer() || !r.contains("due") ||
          !r["due"].is_number_integer() || !r.value("title", nlohmann::json()).is_string() ||
          !r.value("text", nlohmann::json()).is_string()) {
        good = false;
        break;
      }
      list_.push_back(
          {r["id"].get<int>(), r["due"].get<int64_t>(), r["title"].get<std::string>(), r["text"].get<std::string>()});
    }
  }
  if (!good) {
    // Kept aside, never overwritten; the next start writes a whole schedule again.
    const auto aside = tc::keepAside(file_);
    tc::logWarning("Reminders: " + file_.string() + " is not a reminder list; kept as " +
                   (aside ? aside->filename().string() : std::string("it was")) + ", starting an empty one");
    // Entries read before the bad one are already in the list and must go too.
    list_.clear();
  }
  std::sort(list_.begin(), list_.end(), [](const Reminder& a, const Reminder& b) { return a.id < b.id; });
}

void FileReminderScheduler::schedule(const Reminder& reminder) {
  std::erase_if(list_, [&](const Reminder& r) { return r.id == reminder.id; });
  list_.push_back(reminder);
  std::sort(list_.begin(), list_.end(), [](const Reminder& a, const Reminder& b) { return a.id < b.id; });
  save();
}

void FileReminderScheduler::cancel(int id) {
  // An unknown id changes nothing, so the file is not written.
  if (std::erase_if(list_, [&](const Reminder& r) { return r.id == id; }) > 0) save();
}

void FileReminderScheduler::save() const {
  if (file_.empty()) return;
  // Made an array from the start: an empty list is then saved as [], which the constructor
  // accepts, and not as null, which it would set aside.
  nlohmann::json j = nlohmann::json::array();
  for (const Reminder& r : list_)
    j.push_back({{"id", r.id}, {"due", r.dueUnixMs}, {"title", r.title}, {"text", r.text}});
  if (!tc::writeFileAtomic(file_, j.dump(1))) tc::logWarning("Reminders: could not write " + file_.string());
}

}  // namespace reminders
