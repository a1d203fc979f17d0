#pragma once
// Reminders kept in a file in the data folder ("reminders.json"): what stands in where no user
// service manager can deliver them, and the record the desktop scheduler keeps of its timers.
// Without a file (no data folder) they live in memory.
#include <filesystem>

#include "reminder_scheduler.h"

namespace reminders {

class FileReminderScheduler : public ReminderScheduler {
 public:
  static constexpr const char* kFileName = "reminders.json";
  explicit FileReminderScheduler(std::filesystem::path file);

  std::string name() const override { return "file"; }
  void schedule(const Reminder& reminder) override;
  void cancel(int id) override;
  std::vector<Reminder> scheduled() const override { return list_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  void save() const;
  std::filesystem::path file_;
  std::vector<Reminder> list_;
};

}  // namespace reminders
